#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <random>
#include <sys/stat.h>

#include "platform/text/gb18030.h"
#include "platform/zip/zip.h"
#include "test_files.h"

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
