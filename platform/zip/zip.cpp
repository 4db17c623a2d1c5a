#include "platform/zip/zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/text/gb18030.h"
#include "platform/zip/staging.h"

namespace platform::zip {

namespace fs = std::filesystem;

namespace {

// Large reads and writes keep the per-call overhead of minizip and the
// system out of the way; a backup is mostly one big database file.
constexpr size_t kBufferSize = 1 << 20;
constexpr int kLevel = Z_DEFAULT_COMPRESSION;

constexpr uLong kEncryptedFlag = 1;
constexpr uLong kUtf8NameFlag = 1 << 11;
constexpr uLong kHostUnix = 3;
constexpr uLong kHostMac = 19;
constexpr uLong kMadeByUnix = (kHostUnix << 8) | 30;  // Unix, ZIP format 3.0
constexpr uLong kDosDirectory = 0x10;

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

std::string with_reason(std::string what, const fs::path& path) {
    return what + "：" + path.string() + "（" + std::strerror(errno) + "）";
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

struct Unzip {
    unzFile file;
    ~Unzip() {
        if (file) unzClose(file);
    }
};

// ---- packing ----

struct Source {
    std::string name;  // entry name, folders with a trailing "/"
    fs::path path;
    bool is_dir;
};

// Everything inside `folder`, in name order so that archives of the same
// content come out the same. Links are followed: the archive keeps what they
// point at. Sockets, pipes and dangling links hold nothing to keep.
std::optional<std::vector<Source>> list_folder(const fs::path& folder, std::string* error) {
    std::vector<Source> sources;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status status = it->status(ec);
        if (ec && status.type() == fs::file_type::not_found) {
            ec.clear();
            continue;
        }
        if (ec) break;
        const bool dir = fs::is_directory(status);
        if (!dir && !fs::is_regular_file(status)) continue;
        std::string name = it->path().lexically_relative(folder).generic_string();
        if (dir) name += '/';
        sources.push_back({std::move(name), it->path(), dir});
    }
    if (ec) {
        fail(error, "无法读取文件夹：" + folder.string() + "（" + ec.message() + "）");
        return std::nullopt;
    }
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });
    return sources;
}

zip_fileinfo entry_info(const struct stat& st, bool dir) {
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    // DOS dates start in 1980.
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    zip_fileinfo info{};
    info.tmz_date = {uInt(tm.tm_sec), uInt(tm.tm_min), uInt(tm.tm_hour),
                     uInt(tm.tm_mday), uInt(tm.tm_mon), uInt(tm.tm_year + 1900)};
    const uLong mode = (st.st_mode & 07777) | (dir ? S_IFDIR : S_IFREG);
    info.external_fa = (mode << 16) | (dir ? kDosDirectory : 0);
    return info;
}

bool copy_into(zipFile zip, int fd, std::vector<char>& buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || zipWriteInFileInZip(zip, buffer.data(), unsigned(n)) != ZIP_OK) return false;
    }
}

// Adds one source; `skip` is the archive being written, which may lie inside
// the folder and must not pack itself.
bool add_entry(zipFile zip, const Source& source, const struct stat& skip,
               std::vector<char>& buffer, std::string* error) {
    Fd file;
    struct stat st {};
    const bool opened = source.is_dir
        ? ::stat(source.path.c_str(), &st) == 0
        : (file.fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC)) >= 0 &&
              ::fstat(file.fd, &st) == 0;
    if (!opened) return fail(error, with_reason("无法读取文件", source.path));
    if (st.st_dev == skip.st_dev && st.st_ino == skip.st_ino) return true;

    const zip_fileinfo info = entry_info(st, source.is_dir);
    // Sizes and offsets past what 32 bits hold need the ZIP64 records; from
    // 2 GiB on, so that tools reading the 32-bit fields as signed stay right.
    const int zip64 = !source.is_dir && st.st_size >= 0x7fffffffLL;
    if (zipOpenNewFileInZip4_64(zip, source.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                source.is_dir ? 0 : Z_DEFLATED, kLevel, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix,
                                kUtf8NameFlag, zip64) != ZIP_OK)
        return fail(error, "无法写入压缩文件：" + source.name);
    const bool copied = source.is_dir || copy_into(zip, file.fd, buffer);
    if (zipCloseFileInZip(zip) != ZIP_OK || !copied)
        return fail(error, with_reason("无法压缩文件", source.path));
    return true;
}

// ---- reading archives ----

struct Item {
    std::string name;  // checked relative path, "/" separators, no trailing "/"
    bool is_dir;
    std::uint64_t size;
    tm_unz date;
};

bool is_utf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        if (text::next_code_point(text, pos) == 0xFFFD &&
            text.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// A path that stays inside the folder it is unpacked into: not absolute, no
// drive letter, and only plain steps (no empty, "." or ".." ones). A NUL would
// cut the name short where the system reads it ("a\0b" makes "a", "x/..\0"
// names x's parent), so no name holds one.
bool is_safe_relative(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string_view step = name.substr(start, slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Every path an archive makes, files and folders (including the folders
// that only appear as parents), to refuse an entry that would land on a path
// already made: a file twice, or a file where a folder is.
class PathsMade {
public:
    bool add(const std::string& name, bool dir) {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            if (!mark(name.substr(0, slash), true)) return false;
        return mark(name, dir);
    }

private:
    bool mark(std::string path, bool dir) {
        const auto [it, inserted] = is_dir_.emplace(std::move(path), dir);
        return inserted || (dir && it->second);
    }
    std::unordered_map<std::string, bool> is_dir_;
};

// The current entry's header, checked; nothing when it is refused.
std::optional<Item> read_item(unzFile zip, PathsMade& made, std::string* error) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        fail(error, "压缩文件的目录已损坏");
        return std::nullopt;
    }
    std::string raw(info.size_filename, '\0');
    unzGetCurrentFileInfo64(zip, &info, raw.data(), raw.size(), nullptr, 0, nullptr, 0);
    // Archives made on Chinese Windows carry GBK names without the UTF-8 flag.
    std::string name = (info.flag & kUtf8NameFlag) || is_utf8(raw) ? raw : text::from_gb18030(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    bool dir = !name.empty() && name.back() == '/';
    if (dir) name.pop_back();

    const char* refused = nullptr;
    const uLong host = info.version >> 8;
    const uLong type = (info.external_fa >> 16) & S_IFMT;
    if ((host == kHostUnix || host == kHostMac) && type != 0 && type != S_IFREG) {
        if (type == S_IFDIR)
            dir = true;
        else
            refused = "链接或特殊文件";
    }
    if (!refused && (info.flag & kEncryptedFlag)) refused = "加密的条目";
    if (!refused && !is_safe_relative(name)) refused = "不安全的路径";
    if (!refused && !made.add(name, dir)) refused = "重复的名称";
    if (!refused && info.uncompressed_size > kMaxUnpackedBytes) refused = "过大的条目";
    if (refused) {
        fail(error, std::string("压缩文件含有") + refused + "：" + raw);
        return std::nullopt;
    }
    return Item{std::move(name), dir, info.uncompressed_size, info.tmu_date};
}

// Every entry of an open archive, checked, in archive order.
std::optional<std::vector<Item>> read_items(unzFile zip, std::string* error) {
    std::vector<Item> items;
    PathsMade made;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        fail(error, "压缩文件的目录已损坏");
        return std::nullopt;
    }
    const std::string bounds = "（账套备份至多 " + std::to_string(kMaxEntries) + " 个条目、解压后至多 " +
                               std::to_string(kMaxUnpackedBytes >> 30) + " GiB）";
    if (global.number_entry > kMaxEntries) {
        fail(error, "压缩文件的条目过多：" + std::to_string(global.number_entry) + " 个" + bounds);
        return std::nullopt;
    }
    std::uint64_t total = 0;
    int rc = unzGoToFirstFile(zip);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // The count in the directory's end record may lie; the walk counts too.
        if (items.size() >= kMaxEntries) {
            fail(error, "压缩文件的条目过多" + bounds);
            return std::nullopt;
        }
        auto item = read_item(zip, made, error);
        if (!item) return std::nullopt;
        total += item->size;  // each at most kMaxUnpackedBytes: no overflow
        if (total > kMaxUnpackedBytes) {
            fail(error, "压缩文件解压后过大" + bounds);
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        fail(error, "压缩文件的目录已损坏");
        return std::nullopt;
    }
    return items;
}

std::optional<std::vector<Item>> open_items(const fs::path& archive, Unzip& zip,
                                            std::string* error) {
    zip.file = unzOpen64(archive.c_str());
    if (!zip.file) {
        fail(error, "不是完整的ZIP压缩文件：" + archive.string());
        return std::nullopt;
    }
    return read_items(zip.file, error);
}

// ---- unpacking ----

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void set_times(int fd, const tm_unz& date) {
    std::tm tm{};
    tm.tm_year = int(date.tm_year) - 1900;
    tm.tm_mon = int(date.tm_mon);
    tm.tm_mday = int(date.tm_mday);
    tm.tm_hour = int(date.tm_hour);
    tm.tm_min = int(date.tm_min);
    tm.tm_sec = int(date.tm_sec);
    tm.tm_isdst = -1;
    const timespec when{std::mktime(&tm), 0};
    const timespec times[2] = {when, when};
    ::futimens(fd, times);
}

// Unpacks the current entry into the new file `out`: every byte, the CRC
// checked, and flushed to disk before the folder swap relies on it.
bool unpack_file(unzFile zip, const Item& item, const fs::path& out, std::vector<char>& buffer,
                 std::string* error) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail(error, "无法读取条目：" + item.name);
    Fd file{::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
    std::uint64_t written = 0;
    int n = 0;
    bool ok = file.fd >= 0;
    bool overflow = false;
    while (ok && (n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        // Never more than the entry declared: the free space was checked
        // against the declared sizes.
        if (written + unsigned(n) > item.size) {
            overflow = true;
            break;
        }
        ok = write_all(file.fd, buffer.data(), size_t(n));
        written += unsigned(n);
    }
    if (overflow) {
        unzCloseCurrentFile(zip);
        return fail(error, "条目解压后超过其声明的大小：" + item.name);
    }
    if (!ok) {
        const std::string reason = with_reason("无法写入文件", out);
        unzCloseCurrentFile(zip);
        return fail(error, reason);
    }
    const bool whole = unzCloseCurrentFile(zip) == UNZ_OK && n == 0 && written == item.size;
    if (!whole) return fail(error, "条目已损坏：" + item.name);
    set_times(file.fd, item.date);
    const int fd = file.fd;
    file.fd = -1;
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fail(error, with_reason("无法写入文件", out));
    return true;
}

std::string gib(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(1ULL << 30));
    return text;
}

// The declared sizes fit in the free space of the folder's file system.
bool room_for(const std::vector<Item>& items, const fs::path& folder, std::string* error) {
    std::uint64_t total = 0;
    for (const Item& item : items) total += item.size;
    struct statvfs fs_info {};
    if (::statvfs(folder.c_str(), &fs_info) != 0) return fail(error, with_reason("无法读取磁盘空间", folder));
    const std::uint64_t free_bytes = std::uint64_t(fs_info.f_bavail) * fs_info.f_frsize;
    if (total > free_bytes)
        return fail(error, "磁盘空间不足：解压需要 " + gib(total) + "，" + folder.parent_path().string() +
                               " 所在磁盘只剩 " + gib(free_bytes));
    return true;
}

bool unpack_all(unzFile zip, const std::vector<Item>& items, const fs::path& staging,
                std::string* error) {
    std::vector<char> buffer(kBufferSize);
    std::error_code ec;
    int rc = unzGoToFirstFile(zip);
    for (const Item& item : items) {
        if (rc != UNZ_OK) return fail(error, "压缩文件的目录已损坏");
        const fs::path out = staging / item.name;
        fs::create_directories(item.is_dir ? out : out.parent_path(), ec);
        if (ec) return fail(error, "无法建立文件夹：" + out.string() + "（" + ec.message() + "）");
        if (!item.is_dir && !unpack_file(zip, item, out, buffer, error)) return false;
        rc = unzGoToNextFile(zip);
    }
    return true;
}

}  // namespace

bool compress_folder(const fs::path& folder, const fs::path& archive, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(error, "文件夹不存在：" + folder.string());
    StagedFile staged(archive);
    struct stat staged_st {};
    if (!staged.ready(error)) return false;
    if (::stat(staged.path().c_str(), &staged_st) != 0)
        return fail(error, with_reason("无法建立压缩文件", archive));
    const auto sources = list_folder(folder, error);
    if (!sources) return false;

    zipFile zip = zipOpen64(staged.path().c_str(), APPEND_STATUS_CREATE);
    if (!zip) return fail(error, with_reason("无法建立压缩文件", archive));
    std::vector<char> buffer(kBufferSize);
    bool ok = true;
    for (const Source& source : *sources)
        if (!(ok = add_entry(zip, source, staged_st, buffer, error))) break;
    if (zipClose(zip, nullptr) != ZIP_OK && ok)
        ok = fail(error, with_reason("无法写入压缩文件", archive));
    return ok && staged.commit(error);
}

std::optional<std::vector<Entry>> inspect(const fs::path& archive, std::string* error) {
    Unzip zip{nullptr};
    const auto items = open_items(archive, zip, error);
    if (!items) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(items->size());
    for (const Item& item : *items) entries.push_back({item.name, item.size, item.is_dir});
    return entries;
}

bool unpack_into(const fs::path& archive, const fs::path& folder, std::string* error) {
    Unzip zip{nullptr};
    const auto items = open_items(archive, zip, error);
    return items && room_for(*items, folder, error) && unpack_all(zip.file, *items, folder, error);
}

bool extract_to_folder(const fs::path& archive, const fs::path& folder, std::string* error) {
    // Refused archives never get as far as a staging folder.
    if (!inspect(archive, error)) return false;

    // A folder reached through a link is restored where the link points.
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec) return fail(error, "无法使用文件夹：" + folder.string() + "（" + ec.message() + "）");
    if (!target.has_filename()) target = target.parent_path();
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        return fail(error, "不是文件夹：" + folder.string());
    fs::create_directories(target.parent_path(), ec);
    const fs::path staging = create_sibling(target, "restore", true);
    if (staging.empty()) return fail(error, with_reason("无法建立临时文件夹", target));
    if (unpack_into(archive, staging, error) && replace_folder(staging, target, error)) return true;
    fs::remove_all(staging, ec);
    return false;
}

}  // namespace platform::zip
