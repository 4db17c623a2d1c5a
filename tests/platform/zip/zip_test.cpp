#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <algorithm>
#include <map>
#include <random>
#include <csignal>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/text/gb18030.h"
#include "platform/zip/staging.h"
#include "platform/zip/zip.h"
#include "crafted_archives.h"
#include "test_files.h"
#include "support/bounded_child.h"

namespace fs = std::filesystem;
using testfiles::read_file;
using testfiles::write_file;
using namespace platform::zip;

namespace {

// Every path under `root` with its content ("/" for folders), to compare
// trees byte for byte.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        tree[name] = entry.is_directory() ? "/" : read_file(entry.path());
    }
    return tree;
}

// An archive written entry by entry with minizip, to build what our own
// packer never writes: hostile names, links, legacy GBK names.
struct RawEntry {
    std::string name;
    std::string data;
    uLong external = 0;
    uLong made_by = 20;  // MS-DOS host
    uLong flag = 0;
};

// Names with a NUL are written with \x01 in its place, then patched in the
// local and central headers.
void write_raw_archive(const fs::path& path, const std::vector<RawEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    std::vector<std::pair<std::string, std::string>> patches;
    for (RawEntry e : entries) {
        if (e.name.find('\0') != std::string::npos) {
            std::string written = e.name;
            std::replace(written.begin(), written.end(), '\0', '\x01');
            patches.emplace_back(written, e.name);
            e.name = written;
        }
        zip_fileinfo info{};
        info.tmz_date = {0, 0, 12, 1, 11, 2015};
        info.external_fa = e.external;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                          nullptr, Z_DEFLATED, 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, e.made_by, e.flag, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size()));
        zipCloseFileInZip(zip);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    if (patches.empty()) return;
    std::string bytes = read_file(path);
    for (const auto& [from, to] : patches)
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
    write_file(path, bytes);
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    fs::path root() const { return fs::path(dir_.path().toStdString()); }

    // A year data set: Chinese names, nested and empty folders, and a file
    // larger than the copy buffer with content that does not compress away.
    fs::path make_set(const std::string& name) {
        const fs::path set = root() / name;
        std::mt19937 random(7);
        std::string big(5 * 1024 * 1024 + 123, '\0');
        for (char& c : big) c = char(random() % 64 + 32);
        write_file(set / "vnzb.vk", big);
        write_file(set / "凭证" / "2015年10月" / "5号1.xlsx", "凭证内容");
        write_file(set / "备注.txt", "");
        fs::create_directories(set / "空文件夹");
        return set;
    }

    // Names in the parent folder, to see that nothing was left behind.
    std::vector<std::string> siblings(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
};

TEST_F(ZipTest, RoundTripKeepsTheTreeAndReplacesTheTarget) {
    const fs::path set = make_set("测试公司(2015)");
    const fs::path archive = root() / "测试公司(2015)-20151106.zip";
    std::string error;
    ASSERT_TRUE(compress_folder(set, archive, &error)) << error;

    const auto entries = inspect(archive, &error);
    ASSERT_TRUE(entries) << error;
    std::map<std::string, std::pair<std::uint64_t, bool>> listed;
    for (const Entry& e : *entries) listed[e.name] = {e.size, e.is_dir};
    const std::map<std::string, std::pair<std::uint64_t, bool>> expected = {
        {"vnzb.vk", {5 * 1024 * 1024 + 123, false}},
        {"凭证", {0, true}},
        {"凭证/2015年10月", {0, true}},
        {"凭证/2015年10月/5号1.xlsx", {12, false}},
        {"备注.txt", {0, false}},
        {"空文件夹", {0, true}},
    };
    EXPECT_EQ(listed, expected);

    // Restoring replaces the folder wholesale: a file made after the backup
    // goes, a changed file comes back.
    const fs::path restored = root() / "data" / "目标";
    write_file(restored / "后来的.txt", "x");
    write_file(restored / "vnzb.vk", "changed");
    ASSERT_TRUE(extract_to_folder(archive, restored, &error)) << error;
    EXPECT_EQ(snapshot(restored), snapshot(set));
    EXPECT_EQ(siblings(root() / "data"), std::vector<std::string>{"目标"});

    // A restore into a folder that does not exist yet makes it.
    ASSERT_TRUE(extract_to_folder(archive, root() / "新" / "套账", &error)) << error;
    EXPECT_EQ(snapshot(root() / "新" / "套账"), snapshot(set));
}

TEST_F(ZipTest, EntriesCarryTheUtf8FlagAndOtherToolsReadThem) {
    const fs::path set = make_set("abc(2015)");
    const fs::path archive = root() / "a.zip";
    ASSERT_TRUE(compress_folder(set, archive));

    unzFile zip = unzOpen64(archive.c_str());
    ASSERT_NE(zip, nullptr);
    int count = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip), ++count) {
        unz_file_info64 info{};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        EXPECT_TRUE(info.flag & (1 << 11)) << name;
        EXPECT_EQ(info.compression_method, name[strlen(name) - 1] == '/' ? 0u : uLong(Z_DEFLATED))
            << name;
    }
    unzClose(zip);
    EXPECT_EQ(count, 6);

    if (run("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(run("unzip -Z1 '" + archive.string() + "'"),
              "vnzb.vk\n凭证/\n凭证/2015年10月/\n凭证/2015年10月/5号1.xlsx\n备注.txt\n空文件夹/\n");
    const fs::path out = root() / "by-unzip";
    run("unzip -q '" + archive.string() + "' -d '" + out.string() + "'");
    EXPECT_EQ(snapshot(out), snapshot(set));
}

TEST_F(ZipTest, FailedPackingKeepsTheOldArchiveAndLeavesNothing) {
    const fs::path backups = root() / "bak";
    fs::create_directories(backups);
    const fs::path archive = backups / "abc(2015)-20151106.zip";
    write_file(archive, "older backup");
    std::string error;
    EXPECT_FALSE(compress_folder(root() / "missing", archive, &error));
    EXPECT_FALSE(error.empty());

    // An unreadable file inside the folder fails the backup as a whole.
    const fs::path set = make_set("abc(2015)");
    fs::permissions(set / "备注.txt", fs::perms::none);
    if (::access((set / "备注.txt").c_str(), R_OK) != 0) {  // root reads anything
        EXPECT_FALSE(compress_folder(set, archive, &error));
    }
    fs::permissions(set / "备注.txt", fs::perms::owner_all);

    EXPECT_EQ(read_file(archive), "older backup");
    EXPECT_EQ(siblings(backups), std::vector<std::string>{"abc(2015)-20151106.zip"});
    EXPECT_FALSE(compress_folder(set, root() / "no-such-folder" / "x.zip", &error));

    // Success replaces the day's archive.
    ASSERT_TRUE(compress_folder(set, archive, &error)) << error;
    EXPECT_EQ(inspect(archive)->size(), 6u);
    EXPECT_EQ(siblings(backups), std::vector<std::string>{"abc(2015)-20151106.zip"});
}

// An archive kept under a numbered name takes the first name nothing has
// when it is complete, by a step that never replaces: names taken before,
// and one taken while it was being written (as another installation
// sharing the folder would), are passed over and stay as they were; with
// every name taken it is refused and leaves nothing behind.
fs::path g_planted_name;
void plant_at_placing(const char* step) {
    if (std::string(step) == "placing" && !g_planted_name.empty()) write_file(g_planted_name, "taken meanwhile");
}

TEST_F(ZipTest, ANewArchiveTakesTheFirstFreeNameAndReplacesNothing) {
    const fs::path set = make_set("abc(2015)");
    // Every way of naming: renameat2's flag, and where a file system refuses
    // it (a network share), hard links, symbolic links, an empty file.
    struct Plain {
        ~Plain() { set_naming_limits(0); }
    } plain_again;
    for (const int limits : {0, 1, 2, 3}) {
        SCOPED_TRACE("naming limits " + std::to_string(limits));
        set_naming_limits(limits);
        const fs::path backups = root() / ("bak" + std::to_string(limits));
        fs::create_directories(backups);
        const auto name = [&](int n) { return backups / ("abc(2015)[已删除]-" + std::to_string(n) + ".zip"); };
        write_file(name(1), "kept before");
        write_file(name(2), "kept before");
        g_planted_name = name(3);
        set_step_hook(plant_at_placing);
        std::string error;
        bool all_taken = true;
        const auto placed = compress_folder_new(set, name, 5, &error, &all_taken);
        set_step_hook(nullptr);
        g_planted_name.clear();
        ASSERT_TRUE(placed.has_value()) << error;
        EXPECT_EQ(*placed, name(4));
        EXPECT_FALSE(all_taken);
        EXPECT_TRUE(read_file(name(1)) == "kept before") << "name 1 replaced";
        EXPECT_TRUE(read_file(name(2)) == "kept before") << "name 2 replaced";
        EXPECT_TRUE(read_file(name(3)) == "taken meanwhile") << "name 3 replaced";
        const fs::path out = root() / ("out" + std::to_string(limits));
        ASSERT_TRUE(extract_to_folder(name(4), out, &error)) << error;
        EXPECT_EQ(snapshot(out), snapshot(set));

        write_file(name(5), "kept before");
        const auto before = snapshot(backups);
        EXPECT_FALSE(compress_folder_new(set, name, 5, &error, &all_taken).has_value());
        EXPECT_TRUE(all_taken);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(snapshot(backups), before);
    }
}

// A backup or a year's deletion killed while writing its archive leaves the
// whole copy under a hidden name; the next archive written into the folder
// removes it. An archive another program is still writing keeps its file,
// and the person's own files stay as they are. So also where locks follow
// the open mode (NFS), where the clean-up's read-only descriptor takes no
// exclusive lock. A claim by an empty file whose file is gone is removed
// with its note only under an exclusive lock on the note: a shared one may
// be another clean-up's that has just given the file the name.
TEST_F(ZipTest, TheNextArchiveClearsWhatKilledOnesLeft) {
    const fs::path set = make_set("测试(2015)");
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "locks follow the open mode" : "plain locks");
        set_locks_follow_open_mode(follow);
        const fs::path backups = root() / (follow ? "备份(NFS)" : "备份");
        fs::create_directories(backups);
        for (const char* name : {"测试(2015)-20151231.zip", "测试(2015)[已删除].zip"}) {
            const pid_t child = ::fork();
            if (child == 0) {
                StagedFile part(backups / name);
                write_file(part.path(), "half an archive");
                ::raise(SIGKILL);
                ::_exit(1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
        }
        const std::vector<std::string> left = siblings(backups);
        ASSERT_EQ(left.size(), 2u);
        write_file(backups / "测试(2015)-20151230.zip", "an older backup");
        write_file(backups / ".说明.zip.part-0123456789aB", "mine");
        write_file(backups / ".说明.txt.part-0123456789ab", "mine");
        write_file(backups / "说明.zip.part-0123456789ab", "mine");
        StagedFile living(backups / "测试(2016)-20161231.zip");
        ASSERT_TRUE(living.ready(nullptr));
        write_file(living.path(), "being written");
        const std::string claimed = "测试(2015)-20151229.zip", note = ".测试(2015)-20151229.zip.claim-0123456789ab";
        write_file(backups / claimed, "");
        struct stat claim {};
        ASSERT_EQ(::stat((backups / claimed).c_str(), &claim), 0);
        write_file(backups / note, claimed + "\n.测试(2015)-20151229.zip.part-0123456789ab\n" +
                                       std::to_string(claim.st_dev) + " " + std::to_string(claim.st_ino) + "\n");
        auto expected = snapshot(backups);
        for (const std::string& name : left) expected.erase(name);
        if (!follow) {
            expected.erase(claimed);
            expected.erase(note);
        }

        std::string error;
        const bool packed = compress_folder(set, backups / "测试(2015)-20160104.zip", &error);
        set_locks_follow_open_mode(false);
        ASSERT_TRUE(packed) << error;
        auto after = snapshot(backups);
        EXPECT_EQ(after.erase("测试(2015)-20160104.zip"), 1u);
        EXPECT_EQ(after, expected);
    }
}

TEST_F(ZipTest, AnArchiveInsideTheFolderDoesNotPackItself) {
    const fs::path set = root() / "set";
    write_file(set / "a.txt", "a");
    ASSERT_TRUE(compress_folder(set, set / "set.zip"));
    const auto first = inspect(set / "set.zip");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1u);
}

TEST_F(ZipTest, HostileArchivesAreRefusedAndTheTargetIsUntouched) {
    constexpr uLong kUnix = 3 << 8;
    const std::vector<std::pair<const char*, std::vector<RawEntry>>> cases = {
        {"parent step", {{"ok.txt", "1"}, {"../x", "evil"}}},
        {"nested parent step", {{"a/../../x", "evil"}}},
        {"absolute", {{"/etc/x", "evil"}}},
        {"backslash parent", {{"..\\x", "evil"}}},
        {"drive letter", {{"C:\\x", "evil"}}},
        {"drive letter, slash", {{"c:/x", "evil"}}},
        {"empty step", {{"a//x", "evil"}}},
        {"symlink", {{"link", "/etc/passwd", (0120777UL << 16), kUnix}}},
        {"fifo", {{"pipe", "", (010644UL << 16), kUnix}}},
        {"same name twice", {{"a.txt", "1"}, {"a.txt", "2"}}},
        {"same name, other separator", {{"d/a.txt", "1"}, {"d\\a.txt", "2"}}},
        {"file then folder", {{"a", "1"}, {"a/b", "2"}}},
        {"folder then file", {{"a/b", "1"}, {"a", "2"}}},
        {"file and folder entry", {{"a", "1"}, {"a/", ""}}},
        {"encrypted", {{"a.txt", "1", 0, 20, 1}}},
        {"NUL in a name", {{std::string("a\0b.txt", 7), "evil"}}},
        {"NUL after a parent step", {{std::string("d/..\0/x", 8), "evil"}}},
    };
    const fs::path target = root() / "data" / "abc(2015)";
    write_file(target / "vnzb.vk", "the books");
    write_file(target / "sub" / "keep.txt", "keep");
    const auto before = snapshot(target);
    for (const auto& [label, entries] : cases) {
        const fs::path archive = root() / "hostile.zip";
        write_raw_archive(archive, entries);
        std::string error;
        EXPECT_FALSE(inspect(archive, &error)) << label;
        EXPECT_FALSE(error.empty()) << label;
        EXPECT_FALSE(extract_to_folder(archive, target, &error)) << label;
        EXPECT_EQ(snapshot(target), before) << label;
        EXPECT_EQ(siblings(root() / "data"), std::vector<std::string>{"abc(2015)"}) << label;
        EXPECT_FALSE(fs::exists(root() / "x")) << label;
    }
}

TEST_F(ZipTest, DamagedArchivesAreRefusedAndTheTargetIsUntouched) {
    const fs::path target = root() / "data" / "abc(2015)";
    write_file(target / "vnzb.vk", "the books");
    const auto before = snapshot(target);

    const fs::path good = root() / "good.zip";
    const std::string payload(300000, 'Q');
    write_raw_archive(good, {{"first.txt", "1"}, {"vnzb.vk", payload}});
    const std::string bytes = read_file(good);

    const fs::path truncated = root() / "truncated.zip";
    write_file(truncated, bytes.substr(0, bytes.size() / 2));
    // Stored blocks keep the payload verbatim: one changed byte fails the CRC.
    std::string flipped = bytes;
    flipped[flipped.find(std::string(1000, 'Q')) + 500] = 'R';
    const fs::path corrupt = root() / "corrupt.zip";
    write_file(corrupt, flipped);
    const fs::path not_zip = root() / "not.zip";
    write_file(not_zip, "PK but not really");

    for (const fs::path& archive : {truncated, corrupt, not_zip, root() / "missing.zip"}) {
        std::string error;
        EXPECT_FALSE(extract_to_folder(archive, target, &error)) << archive;
        EXPECT_FALSE(error.empty()) << archive;
        EXPECT_EQ(snapshot(target), before) << archive;
        EXPECT_EQ(siblings(root() / "data"), std::vector<std::string>{"abc(2015)"}) << archive;
    }
    EXPECT_TRUE(inspect(corrupt)) << "the directory of the corrupt archive is intact";
    EXPECT_TRUE(extract_to_folder(good, target));

    // A FIFO in the archive's place is refused at once; it never holds the
    // restore until someone writes into it.
    const fs::path fifo = root() / "fifo.zip";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] { return inspect(fifo) || extract_to_folder(fifo, target) ? 1 : 0; }, 256 << 20,
        std::chrono::seconds(20));
    EXPECT_TRUE(outcome.ok()) << outcome.what();
}

TEST_F(ZipTest, ArchivesFromWindowsToolsAreRead) {
    // No UTF-8 flag: GBK names, "\" separators, folder attribute bits.
    const fs::path archive = root() / "old.zip";
    write_raw_archive(archive, {{platform::text::to_gb18030("账套\\数据.txt"), "d"},
                                {"empty\\", "", 0x10},
                                {"plain.txt", "p"}});
    const auto entries = inspect(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "账套/数据.txt");
    EXPECT_TRUE((*entries)[1].is_dir);
    const fs::path target = root() / "t";
    ASSERT_TRUE(extract_to_folder(archive, target));
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{
                                    {"empty", "/"}, {"plain.txt", "p"}, {"账套", "/"}, {"账套/数据.txt", "d"}}));
}

}  // namespace

namespace {

// Sets the 4-byte little-endian field at `at`.
void put_u32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Makes every entry of an archive declare `size` uncompressed bytes, in the
// central directory and, when `local` is set, in the local headers too.
std::string declare_size(std::string bytes, std::uint32_t size, bool local) {
    for (size_t at = bytes.find("PK\1\2"); at != std::string::npos; at = bytes.find("PK\1\2", at + 4))
        put_u32(bytes, at + 24, size);
    if (local)
        for (size_t at = bytes.find("PK\3\4"); at != std::string::npos; at = bytes.find("PK\3\4", at + 4))
            put_u32(bytes, at + 22, size);
    return bytes;
}

}  // namespace

// Archives that would unpack to more than a backup can hold are refused
// before anything is written; an entry that inflates beyond what it declared
// stops the unpacking.
TEST_F(ZipTest, ZipBombsAreRefusedBeforeAnythingIsWritten) {
    const fs::path target = root() / "data" / "abc(2015)";
    write_file(target / "vnzb.vk", "the books");
    const auto before = snapshot(target);

    const fs::path many = root() / "many.zip";
    {
        zipFile zip = zipOpen64(many.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (int i = 0; i < 100000; ++i) {
            const std::string name = std::to_string(i);
            ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0),
                      ZIP_OK);
            zipWriteInFileInZip(zip, "x", 1);
            zipCloseFileInZip(zip);
        }
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }
    std::vector<RawEntry> entries;
    for (int i = 0; i < 17; ++i) entries.push_back({"part" + std::to_string(i), "x"});
    const fs::path small = root() / "small.zip";
    write_raw_archive(small, entries);
    const fs::path declared = root() / "declared.zip";  // 17 × 4 GiB declared
    write_file(declared, declare_size(read_file(small), 0xfffffff0u, false));

    // 20 MB of zeros that claim to be 1000 bytes, in both headers.
    const fs::path inflating_source = root() / "inflating-source.zip";
    {
        zipFile zip = zipOpen64(inflating_source.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(zipOpenNewFileInZip64(zip, "vnzb.vk", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0),
                  ZIP_OK);
        const std::string zeros(1 << 20, '\0');
        for (int i = 0; i < 20; ++i) zipWriteInFileInZip(zip, zeros.data(), unsigned(zeros.size()));
        zipCloseFileInZip(zip);
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }
    const fs::path inflating = root() / "inflating.zip";
    write_file(inflating, declare_size(read_file(inflating_source), 1000, true));
    fs::remove(inflating_source);

    const struct {
        fs::path archive;
        const char* reason;
        bool refused_by_inspect;
    } cases[] = {
        {many, "条目过多", true},
        {declared, "解压后过大", true},
        {inflating, "条目", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.filename().string());
        std::string error;
        EXPECT_EQ(bool(inspect(c.archive, &error)), !c.refused_by_inspect);
        EXPECT_FALSE(extract_to_folder(c.archive, target, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (c.refused_by_inspect) {
            EXPECT_NE(error.find("1000 个条目"), std::string::npos) << error;
        }
        EXPECT_EQ(snapshot(target), before);
        EXPECT_EQ(siblings(root() / "data"), std::vector<std::string>{"abc(2015)"});
    }
}

namespace {

// Appends fields {value, bytes} little-endian.
void put_le(std::string& out, std::initializer_list<std::pair<std::uint64_t, int>> fields) {
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
}

// An entry written in ZIP64 form, as other zip programs write large or
// streamed entries: 0xFFFFFFFF in every 32-bit size and offset field, the
// real values in the ZIP64 field of both headers, and the ZIP64 end records.
struct Zip64Entry {
    std::string name;
    std::uint16_t method;  // 0 stored, 8 deflated
    std::uint64_t size;
    std::uint32_t crc;
    std::uint64_t compressed;
    // Writes the compressed bytes to the archive being written.
    std::function<void(std::ostream&)> write_data;
};

Zip64Entry zip64_entry(std::string name, const std::string& data, bool deflated) {
    const std::string packed = deflated ? crafted::raw_deflate(data, 6) : data;
    const std::uint32_t crc = crafted::crc_of(data);
    return {std::move(name), std::uint16_t(deflated ? 8 : 0), data.size(), crc, packed.size(),
            [packed](std::ostream& out) { out.write(packed.data(), std::streamsize(packed.size())); }};
}

// `stub` goes before the archive (a self-extractor's program); with
// `descriptor` the local headers leave CRC and sizes to a data descriptor
// after the data, as streaming writers do.
void write_zip64_archive(const fs::path& path, const std::vector<Zip64Entry>& entries,
                         const std::string& stub = "", bool descriptor = false) {
    constexpr std::uint64_t kFull = 0xffffffff;  // "see the ZIP64 field"
    constexpr std::uint16_t kNoon = 0x6000, kDay = 0x4781;  // 12:00, 1 December 2015
    std::ofstream out(path, std::ios::binary);
    out << stub;
    std::string central;
    std::uint64_t offset = 0;  // from the start of the archive proper
    for (const Zip64Entry& e : entries) {
        const std::uint16_t flag = (1 << 11) | (descriptor ? 8 : 0);
        const std::uint64_t mode = (e.name.back() == '/' ? 040755 : 0100644);
        // signature, version needed, flag, method, time, date, CRC, sizes,
        // name and extra field lengths; the name; the ZIP64 field.
        std::string local;
        put_le(local, {{0x04034b50, 4}, {45, 2}, {flag, 2}, {e.method, 2}, {kNoon, 2}, {kDay, 2},
                       {descriptor ? 0 : e.crc, 4}, {kFull, 4}, {kFull, 4}, {e.name.size(), 2}, {20, 2}});
        local += e.name;
        put_le(local, {{1, 2}, {16, 2}, {descriptor ? 0 : e.size, 8}, {descriptor ? 0 : e.compressed, 8}});
        out << local;
        e.write_data(out);
        std::string trailer;  // the data descriptor
        if (descriptor) put_le(trailer, {{0x08074b50, 4}, {e.crc, 4}, {e.compressed, 8}, {e.size, 8}});
        out << trailer;
        // The same with "made by", comment length, disk, attributes and the
        // local header's offset, all three in the ZIP64 field.
        put_le(central, {{0x02014b50, 4}, {(3 << 8) | 45, 2}, {45, 2}, {flag, 2}, {e.method, 2}, {kNoon, 2},
                         {kDay, 2}, {e.crc, 4}, {kFull, 4}, {kFull, 4}, {e.name.size(), 2}, {28, 2}, {0, 2},
                         {0, 2}, {0, 2}, {mode << 16, 4}, {kFull, 4}});
        central += e.name;
        put_le(central, {{1, 2}, {24, 2}, {e.size, 8}, {e.compressed, 8}, {offset, 8}});
        offset += local.size() + e.compressed + trailer.size();
    }
    out << central;
    // The ZIP64 end record, its locator, and the end record pointing to them.
    std::string end;
    put_le(end, {{0x06064b50, 4}, {44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {entries.size(), 8},
                 {entries.size(), 8}, {central.size(), 8}, {offset, 8}});
    put_le(end, {{0x07064b50, 4}, {0, 4}, {offset + central.size(), 8}, {1, 4}});
    put_le(end, {{0x06054b50, 4}, {0, 4}, {0xffff, 2}, {0xffff, 2}, {kFull, 4}, {kFull, 4}, {0, 2}});
    out << end;
    ASSERT_TRUE(out.flush());
}

}  // namespace

// Entries another zip program wrote in ZIP64 form are read at their real
// sizes and unpacked whole, stored or deflated, after a stub or streamed.
TEST_F(ZipTest, Zip64FormEntriesAreRestored) {
    std::mt19937 random(3);
    std::string db(300000, '\0');
    for (char& c : db) c = char(random() % 16 + 'a');
    const std::vector<Zip64Entry> entries = {zip64_entry("vnzb.vk", db, true),
                                             zip64_entry("凭证/说明.txt", "凭证内容", false),
                                             zip64_entry("空文件夹/", "", false)};
    const std::map<std::string, std::string> expected = {
        {"vnzb.vk", db}, {"凭证", "/"}, {"凭证/说明.txt", "凭证内容"}, {"空文件夹", "/"}};
    const struct {
        const char* label;
        std::string stub;
        bool descriptor;
    } cases[] = {{"plain", "", false}, {"after a stub", std::string(5000, 'M'), false}, {"streamed", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path archive = root() / "zip64.zip";
        write_zip64_archive(archive, entries, c.stub, c.descriptor);
        std::string error;
        const auto listed = inspect(archive, &error);
        ASSERT_TRUE(listed) << error;
        ASSERT_EQ(listed->size(), 3u);
        EXPECT_EQ((*listed)[0].size, db.size());
        EXPECT_EQ((*listed)[1].size, std::string("凭证内容").size());
        const fs::path target = root() / "data" / "abc(2015)";
        write_file(target / "vnzb.vk", "older");
        ASSERT_TRUE(extract_to_folder(archive, target, &error)) << error;
        EXPECT_EQ(snapshot(target), expected);
    }
}

// An entry past 2 GiB in ZIP64 form, made of copies of one flushed deflate
// block so that the archive stays small. Unpacking writes 2 GiB; skipped when
// the disk has no room for it.
TEST_F(ZipTest, Zip64FormEntryPast2GiBIsRestored) {
    constexpr std::uint64_t kBlock = 1 << 20;
    constexpr std::uint64_t kBlocks = 2048 + 3;  // 2 GiB + 3 MiB
    constexpr std::uint64_t kSize = kBlock * kBlocks;
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(root().c_str(), &disk), 0);
    if (std::uint64_t(disk.f_bavail) * disk.f_frsize < kSize + (std::uint64_t(512) << 20))
        GTEST_SKIP() << "needs " << (kSize >> 20) << " MiB free in " << root();

    std::string block(kBlock, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = "varnel\n"[i % 7];
    std::string flushed(deflateBound(nullptr, uLong(kBlock)) + 64, '\0');
    std::string finish(64, '\0');
    {
        z_stream s{};
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<Bytef*>(block.data());
        s.avail_in = uInt(block.size());
        s.next_out = reinterpret_cast<Bytef*>(flushed.data());
        s.avail_out = uInt(flushed.size());
        ASSERT_EQ(deflate(&s, Z_FULL_FLUSH), Z_OK);  // byte-aligned, nothing refers back past it
        flushed.resize(s.total_out);
        s.next_out = reinterpret_cast<Bytef*>(finish.data());
        s.avail_out = uInt(finish.size());
        ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
        finish.resize(s.total_out - flushed.size());
        deflateEnd(&s);
    }
    const uLong block_crc = crc32(0, reinterpret_cast<const Bytef*>(block.data()), uInt(block.size()));
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t i = 0; i < kBlocks; ++i) crc = crc32_combine(crc, block_crc, z_off_t(kBlock));
    Zip64Entry big{"vnzb.vk", 8, kSize, std::uint32_t(crc), kBlocks * flushed.size() + finish.size(),
                   [&](std::ostream& out) {
                       for (std::uint64_t i = 0; i < kBlocks; ++i) out << flushed;
                       out << finish;
                   }};
    const fs::path archive = root() / "big.zip";
    write_zip64_archive(archive, {zip64_entry("备注.txt", "before", false), big,
                                  zip64_entry("after.txt", "after", true)});

    const fs::path target = root() / "data" / "big(2015)";
    std::string error;
    ASSERT_TRUE(extract_to_folder(archive, target, &error)) << error;
    EXPECT_EQ(fs::file_size(target / "vnzb.vk"), kSize);
    EXPECT_EQ(read_file(target / "备注.txt"), "before");
    EXPECT_EQ(read_file(target / "after.txt"), "after");
    std::ifstream in(target / "vnzb.vk", std::ios::binary);
    in.seekg(std::streamoff(kSize - 7));
    std::string tail(7, '\0');
    in.read(tail.data(), 7);
    EXPECT_EQ(tail, std::string("varnel\nvarnel\n").substr(kBlock % 7, 7));
    fs::remove_all(target);
}

namespace {

std::optional<std::uint64_t> g_free_bytes;
std::optional<std::uint64_t> fixed_free_space(const fs::path&) { return g_free_bytes; }

// Runs the archive through inspection and unpacking into a set folder and
// expects both to refuse it with `reason`, the set untouched and nothing
// left beside it.
class RefusalTest : public ZipTest {
protected:
    void SetUp() override {
        ZipTest::SetUp();
        write_file(target() / "vnzb.vk", "the books");
        before_ = snapshot(target());
    }
    fs::path target() const { return root() / "data" / "abc(2015)"; }

    void expect_refused(const std::string& bytes, const char* reason, bool by_inspection = true) {
        const fs::path archive = root() / "crafted.zip";
        write_file(archive, bytes);
        std::string error;
        if (by_inspection) {
            EXPECT_FALSE(inspect(archive, &error));
            EXPECT_NE(error.find(reason), std::string::npos) << error;
        }
        error.clear();
        EXPECT_FALSE(extract_to_folder(archive, target(), &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(snapshot(target()), before_);
        EXPECT_EQ(siblings(root() / "data"), std::vector<std::string>{"abc(2015)"});
    }

    // The archive is accepted and unpacks to `entries` entries.
    void expect_restored(const std::string& bytes, size_t entries) {
        const fs::path archive = root() / "crafted.zip";
        write_file(archive, bytes);
        std::string error;
        const auto listed = inspect(archive, &error);
        ASSERT_TRUE(listed) << error;
        EXPECT_EQ(listed->size(), entries);
        const fs::path restored = root() / "restored";
        EXPECT_TRUE(extract_to_folder(archive, restored, &error)) << error;
        fs::remove_all(restored);
    }

    std::map<std::string, std::string> before_;
};

}  // namespace

// Central headers that point into data another entry already covers would
// write that data again and again (a 100 KB archive naming one 4 MiB stream
// a thousand times writes 4 GB): refused before anything is written.
TEST_F(RefusalTest, EntriesSharingDataAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"one stream named twenty times", crafted::shared_data(20, 1 << 20)},
        {"a local header inside another entry's data", crafted::header_inside_data()},
        {"data running over the next local header", crafted::data_over_next_header()},
        {"a folder on a file's local header", crafted::folder_on_file_header()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_refused(c.bytes, "条目数据相互重叠");
    }
    // The same writer, each entry on its own data.
    expect_restored(crafted::shared_data(1, 1 << 20), 1);
    expect_restored(crafted::counted_wrong(-1, false), 3);

    // What inspection lists lies apart in the file.
    const fs::path archive = root() / "own.zip";
    ASSERT_TRUE(compress_folder(make_set("set"), archive));
    auto listed = *inspect(archive);
    std::sort(listed.begin(), listed.end(), [](const Entry& a, const Entry& b) { return a.header < b.header; });
    for (size_t i = 1; i < listed.size(); ++i) EXPECT_LE(listed[i - 1].data_end, listed[i].header);
    EXPECT_GT(listed.back().data_end, listed.back().header);
}

// The declared sizes must leave the reserve and a sixteenth free: an archive
// whose sizes are true but just fit the free space would fill the disk.
TEST_F(RefusalTest, AnUnpackingLeavesRoomOnTheDisk) {
    constexpr std::uint64_t kSize = 40 << 20;
    const std::string bytes = crafted::shared_data(1, kSize);  // 40 KB holding 40 MiB
    set_free_space_probe(fixed_free_space);
    const struct {
        std::optional<std::uint64_t> free;
        const char* refusal;  // nothing when it restores
    } cases[] = {
        {kSize + (1 << 20), "磁盘空间不足"},
        {kSize + kFreeSpaceReserve, "磁盘空间不足"},
        {std::nullopt, "无法读取磁盘空间"},
        {kSize + kFreeSpaceReserve + kSize / 16 + (1 << 20), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free ? *c.free : 0);
        g_free_bytes = c.free;
        if (c.refusal)
            expect_refused(bytes, c.refusal, false);
        else
            expect_restored(bytes, 1);
    }
    set_free_space_probe(nullptr);
}

// Names are bounded in length and depth, so that no archive makes the
// bookkeeping of paths take much memory and every name can be made.
TEST_F(RefusalTest, NamesBeyondTheBoundsAreRefused) {
    const auto with_name = [](const std::string& name) {
        crafted::Builder b;
        b.add(crafted::stored("vnzb.vk", "db"));
        b.add(crafted::stored(name, "x"));
        return b.finish();
    };
    const auto repeated = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += part;
        return out;
    };
    // 64 steps and 1024 bytes: 63 folders of 15 bytes, then a file of 16.
    const std::string longest = repeated(std::string(15, 's') + "/", kMaxNameDepth - 1) + std::string(16, 'z');
    ASSERT_EQ(longest.size(), kMaxNameBytes);
    const std::string step(kMaxStepBytes, 's');
    const struct {
        const char* label;
        std::string name;
        const char* refusal;  // nothing when it restores
    } cases[] = {
        {"longest", longest, nullptr},
        {"too long", longest + "z", "过长的名称"},
        {"longest step", step + "/" + step, nullptr},
        {"step too long", step + "s/z", "过长的名称"},
        {"deepest", repeated("a/", kMaxNameDepth - 1) + "z", nullptr},
        {"too deep", repeated("a/", kMaxNameDepth) + "z", "层次过深的名称"},
        {"too deep, Chinese", repeated("甲/", kMaxNameDepth) + "乙", "层次过深的名称"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.refusal)
            expect_refused(with_name(c.name), c.refusal);
        else
            expect_restored(with_name(c.name), 2);
    }
    // The refusal names the entry, cut short.
    const fs::path archive = root() / "long.zip";
    write_file(archive, with_name(repeated("长", 2000)));
    std::string error;
    EXPECT_FALSE(inspect(archive, &error));
    EXPECT_NE(error.find("长长长…"), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << error;

    // A backup never holds what its restore would refuse.
    const fs::path deep = root() / "deep";
    write_file(deep / repeated("a/", kMaxNameDepth - 1) / "z", "x");
    ASSERT_TRUE(compress_folder(deep, root() / "deep.zip", &error)) << error;
    write_file(deep / repeated("a/", kMaxNameDepth) / "z", "x");
    EXPECT_FALSE(compress_folder(deep, root() / "deeper.zip", &error));
    EXPECT_NE(error.find("层次过深的名称"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root() / "deeper.zip"));
}

// A directory holding more entries than its end record counts (plain or
// ZIP64) would restore without them: refused as damaged.
TEST_F(RefusalTest, DirectoriesHoldingMoreEntriesThanCountedAreRefused) {
    std::string plain_says_two = crafted::counted_wrong(-1, true);
    const size_t end = plain_says_two.rfind("PK\5\6");
    plain_says_two[end + 8] = plain_says_two[end + 10] = 2;
    plain_says_two[end + 9] = plain_says_two[end + 11] = 0;
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"plain", crafted::counted_wrong(2, false)},
        {"ZIP64", crafted::counted_wrong(2, true)},
        {"plain, none counted", crafted::counted_wrong(0, false)},
        {"plain, the first left before the directory", crafted::counted_wrong(2, false, true)},
        {"ZIP64, the first left before the directory", crafted::counted_wrong(1, true, true)},
        {"ZIP64, the plain record counting fewer", plain_says_two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_refused(c.bytes, "压缩文件的目录已损坏");
    }
    expect_restored(crafted::counted_wrong(-1, false), 3);
    expect_restored(crafted::counted_wrong(-1, true), 3);
}

// Archives of Info-ZIP's zip, in the forms it writes: deflated or stored,
// ZIP64 records, data descriptors, after a self-extractor's stub (offsets
// adjusted with -A or not). Each entry's data lies apart, the directory
// counts what it holds.
TEST_F(ZipTest, ArchivesOfInfoZipAreRestored) {
    if (run("command -v zip").empty()) GTEST_SKIP() << "zip is not installed";
    const fs::path set = make_set("set");
    const struct {
        const char* options;
        bool stub;
        bool adjust;
    } cases[] = {{"", false, false},  {"-0", false, false}, {"-fz", false, false},
                 {"-fd", false, false}, {"", true, false},    {"", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + (c.stub ? " stub" : "") + (c.adjust ? " -A" : ""));
        const fs::path archive = root() / "info-zip.zip";
        fs::remove(archive);
        run("cd '" + set.string() + "' && zip -q -r " + c.options + " '" + archive.string() + "' . 2>&1");
        ASSERT_TRUE(fs::exists(archive));
        if (c.stub) {
            write_file(archive, std::string(4000, 'M') + read_file(archive));
            if (c.adjust) run("zip -q -A '" + archive.string() + "' 2>&1");
        }
        const fs::path target = root() / "data" / "info(2015)";
        std::string error;
        ASSERT_TRUE(extract_to_folder(archive, target, &error)) << error;
        EXPECT_EQ(snapshot(target), snapshot(set));
    }
}
