#include "platform/zip/zip.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <new>
#include <numeric>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/text/gb18030.h"
#include "platform/text/system_words.h"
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
    return what + "：" + path.string() + "（" + platform::text::system_words_utf8(errno) + "）";
}

// A name as messages show it: a long one cut short (at a character's start
// when it is UTF-8).
std::string shown(const std::string& name) {
    constexpr size_t kShown = 160;
    if (name.size() <= kShown) return name;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "…";
}

// A name within the bounds of zip.h: not too long, not too deep, no step
// longer than a file name may be.
const char* beyond_name_bounds(std::string_view name) {
    if (name.size() > kMaxNameBytes) return "过长的名称";
    size_t depth = 1;
    for (size_t start = 0;; ++depth) {
        const size_t slash = name.find('/', start);
        if ((slash == std::string_view::npos ? name.size() : slash) - start > kMaxStepBytes) return "过长的名称";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return depth > kMaxNameDepth ? "层次过深的名称" : nullptr;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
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
        fail(error, "无法读取文件夹：" + folder.string() + "（" + platform::text::system_words_utf8(ec.value()) + "）");
        return std::nullopt;
    }
    // A name the restore would refuse is not packed: a backup that cannot be
    // restored is no backup.
    for (const Source& source : sources) {
        const std::string name = source.is_dir ? source.name.substr(0, source.name.size() - 1) : source.name;
        if (const char* beyond = beyond_name_bounds(name)) {
            fail(error, std::string("文件夹中有") + beyond + "，无法备份：" + shown(name));
            return std::nullopt;
        }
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
//
// Archives are read by a reader of our own over the central directory. The
// system's minizip never takes the 64-bit sizes and offsets of an entry's
// ZIP64 field on 64-bit builds, so an entry another program wrote in ZIP64
// form (0xFFFFFFFF in its 32-bit fields) read as 4 GiB long and failed.

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64Size = 56;
constexpr size_t kEnd64LocatorSize = 20;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

std::uint64_t le(const unsigned char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

struct Item {
    std::string name;  // checked relative path, "/" separators, no trailing "/"
    bool is_dir;
    std::uint64_t size;
    std::uint64_t compressed;
    std::uint64_t local_header;  // offset from the start of the archive proper
    std::uint64_t data;  // where the data starts in the file, after the local header
    std::uint32_t crc;
    std::uint16_t method;
    std::uint16_t dos_date, dos_time;
};

// An archive file opened for reading, and where its central directory lies.
struct Archive {
    Fd file;
    std::uint64_t size = 0;
    std::uint64_t base = 0;  // bytes before the archive proper (a self-extractor's stub)
    std::uint64_t directory = 0;  // offset of the central directory in the file
    std::uint64_t directory_size = 0;
    std::uint64_t entries = 0;

    bool read(std::uint64_t at, void* into, size_t bytes) const {
        if (at > size || bytes > size - at) return false;
        auto* out = static_cast<char*>(into);
        while (bytes > 0) {
            const ssize_t n = ::pread(file.fd, out, bytes, off_t(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out += n;
            at += std::uint64_t(n);
            bytes -= size_t(n);
        }
        return true;
    }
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
// already made: a file twice, or a file where a folder is. Paths are kept as
// a tree, one node per step under its parent's number, so the memory taken
// grows with the length of the names, not with the square of their depth.
class PathsMade {
public:
    bool add(std::string_view name, bool dir) {
        std::uint32_t parent = 0;  // the folder unpacked into
        for (size_t start = 0;;) {
            const size_t slash = name.find('/', start);
            const bool last = slash == std::string_view::npos;
            std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
            key += name.substr(start, last ? std::string_view::npos : slash - start);
            const bool as_dir = !last || dir;
            const std::uint32_t next = std::uint32_t(nodes_.size() + 1);
            const auto [it, inserted] = nodes_.try_emplace(std::move(key), Node{next, as_dir});
            if (!inserted && !(as_dir && it->second.is_dir)) return false;
            if (last) return true;
            parent = it->second.number;
            start = slash + 1;
        }
    }

private:
    struct Node {
        std::uint32_t number;
        bool is_dir;
    };
    std::unordered_map<std::string, Node> nodes_;  // parent's number and step name
};

const char* const kDamagedDirectory = "压缩文件的目录已损坏";

// Finds the end record (the last one in the final 64 KiB, as a comment may
// follow it) and, when a ZIP64 locator stands before it, the ZIP64 end
// record, whose counts and offsets then hold.
bool find_directory(Archive& archive, std::string* error) {
    const std::uint64_t tail = std::min<std::uint64_t>(archive.size, kEndSize + 0xffff);
    std::vector<unsigned char> bytes(tail);
    if (tail < kEndSize || !archive.read(archive.size - tail, bytes.data(), tail))
        return fail(error, "不是完整的ZIP压缩文件");
    size_t at = tail - kEndSize;
    while (le(&bytes[at], 4) != kEndSignature) {
        if (at == 0) return fail(error, "不是完整的ZIP压缩文件");
        --at;
    }
    const unsigned char* end = &bytes[at];
    std::uint64_t end_at = archive.size - tail + at;
    std::uint64_t disk = le(end + 4, 2), directory_disk = le(end + 6, 2);
    std::uint64_t on_disk = le(end + 8, 2);
    archive.entries = le(end + 10, 2);
    const std::uint64_t plain_entries = archive.entries;
    archive.directory_size = le(end + 12, 4);
    std::uint64_t offset = le(end + 16, 4);

    unsigned char locator[kEnd64LocatorSize];
    if (end_at >= kEnd64LocatorSize &&
        archive.read(end_at - kEnd64LocatorSize, locator, sizeof locator) &&
        le(locator, 4) == kEnd64LocatorSignature) {
        // The locator's offset counts from the start of the archive proper,
        // which is not known yet when something precedes it; the record
        // stands right before the locator unless it carries extensible data,
        // so look there first.
        unsigned char record[kEnd64Size];
        std::uint64_t record_at = end_at - kEnd64LocatorSize;
        record_at -= std::min<std::uint64_t>(record_at, kEnd64Size);
        if (!archive.read(record_at, record, sizeof record) || le(record, 4) != kEnd64Signature) {
            record_at = le(locator + 8, 8);
            if (!archive.read(record_at, record, sizeof record) || le(record, 4) != kEnd64Signature)
                return fail(error, kDamagedDirectory);
        }
        if (le(locator + 4, 4) != 0 || le(locator + 16, 4) > 1) return fail(error, kDamagedDirectory);
        end_at = record_at;
        disk = le(record + 16, 4);
        directory_disk = le(record + 20, 4);
        on_disk = le(record + 24, 8);
        archive.entries = le(record + 32, 8);
        archive.directory_size = le(record + 40, 8);
        offset = le(record + 48, 8);
        // The plain record says "see the ZIP64 record" or the same count.
        if (plain_entries != 0xffff && plain_entries != archive.entries) return fail(error, kDamagedDirectory);
    }
    // Archives split over several files are not backups of ours.
    if (disk != 0 || directory_disk != 0 || on_disk != archive.entries) return fail(error, kDamagedDirectory);
    if (offset > end_at || archive.directory_size > end_at - offset) return fail(error, kDamagedDirectory);
    archive.base = end_at - offset - archive.directory_size;
    archive.directory = end_at - archive.directory_size;
    return true;
}

// The entry whose central header starts at `at` (advanced past it), checked;
// nothing when it is refused.
std::optional<Item> read_item(const Archive& archive, std::uint64_t& at, PathsMade& made,
                              std::string* error) {
    unsigned char h[kCentralHeaderSize];
    const std::uint64_t directory_end = archive.directory + archive.directory_size;
    if (at > directory_end || directory_end - at < kCentralHeaderSize || !archive.read(at, h, sizeof h) ||
        le(h, 4) != kCentralSignature) {
        fail(error, kDamagedDirectory);
        return std::nullopt;
    }
    const size_t name_size = le(h + 28, 2), extra_size = le(h + 30, 2), comment_size = le(h + 32, 2);
    std::string raw(name_size, '\0');
    std::vector<unsigned char> extra(extra_size);
    if (directory_end - at - kCentralHeaderSize < name_size + extra_size + comment_size ||
        !archive.read(at + kCentralHeaderSize, raw.data(), name_size) ||
        !archive.read(at + kCentralHeaderSize + name_size, extra.data(), extra_size)) {
        fail(error, kDamagedDirectory);
        return std::nullopt;
    }
    at += kCentralHeaderSize + name_size + extra_size + comment_size;

    const std::uint16_t made_by = std::uint16_t(le(h + 4, 2));
    const std::uint16_t flag = std::uint16_t(le(h + 8, 2));
    Item item{};
    item.method = std::uint16_t(le(h + 10, 2));
    item.dos_time = std::uint16_t(le(h + 12, 2));
    item.dos_date = std::uint16_t(le(h + 14, 2));
    item.crc = std::uint32_t(le(h + 16, 4));
    item.compressed = le(h + 20, 4);
    item.size = le(h + 24, 4);
    item.local_header = le(h + 42, 4);
    const std::uint64_t external = le(h + 38, 4);

    // The ZIP64 field holds, in this order, each of the three values whose
    // 32-bit field reads 0xFFFFFFFF.
    bool zip64_whole = true;
    for (size_t pos = 0; pos + 4 <= extra.size();) {
        const std::uint16_t id = std::uint16_t(le(&extra[pos], 2));
        const size_t bytes = le(&extra[pos + 2], 2);
        pos += 4;
        if (bytes > extra.size() - pos) break;
        if (id == kZip64ExtraId) {
            size_t field = pos;
            for (std::uint64_t* value : {&item.size, &item.compressed, &item.local_header}) {
                if (*value != 0xffffffffu) continue;
                if (field + 8 > pos + bytes) {
                    zip64_whole = false;
                    break;
                }
                *value = le(&extra[field], 8);
                field += 8;
            }
        }
        pos += bytes;
    }
    if (!zip64_whole) {
        fail(error, kDamagedDirectory);
        return std::nullopt;
    }

    // Beyond the bounds before anything else is made of it (a GBK name only
    // grows as UTF-8).
    if (raw.size() > kMaxNameBytes + 1) {
        fail(error, "压缩文件含有过长的名称：" + shown(raw));
        return std::nullopt;
    }
    // Archives made on Chinese Windows carry GBK names without the UTF-8 flag.
    std::string name = (flag & kUtf8NameFlag) || is_utf8(raw) ? raw : text::from_gb18030(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    bool dir = !name.empty() && name.back() == '/';
    if (dir) name.pop_back();

    const char* refused = nullptr;
    const uLong host = made_by >> 8;
    const uLong type = (external >> 16) & S_IFMT;
    if ((host == kHostUnix || host == kHostMac) && type != 0 && type != S_IFREG) {
        if (type == S_IFDIR)
            dir = true;
        else
            refused = "链接或特殊文件";
    }
    if (!refused && (flag & kEncryptedFlag)) refused = "加密的条目";
    if (!refused && !is_safe_relative(name)) refused = "不安全的路径";
    if (!refused) refused = beyond_name_bounds(name);
    if (!refused && !made.add(name, dir)) refused = "重复的名称";
    if (!refused && item.size > kMaxUnpackedBytes) refused = "过大的条目";
    if (!refused && !dir && item.method != kStored && item.method != kDeflated) refused = "不支持的压缩方式";
    if (refused) {
        fail(error, std::string("压缩文件含有") + refused + "：" + shown(raw));
        return std::nullopt;
    }
    item.name = std::move(name);
    item.is_dir = dir;
    return item;
}

// Where the entry's data starts: after its local header, whose name and extra
// field may differ in length from the central directory's.
std::optional<std::uint64_t> data_start(const Archive& archive, const Item& item) {
    unsigned char h[kLocalHeaderSize];
    if (item.local_header > archive.directory - archive.base) return std::nullopt;
    const std::uint64_t at = archive.base + item.local_header;
    if (!archive.read(at, h, sizeof h) || le(h, 4) != kLocalSignature || le(h + 8, 2) != item.method)
        return std::nullopt;
    const std::uint64_t start = at + kLocalHeaderSize + le(h + 26, 2) + le(h + 28, 2);
    if (start > archive.directory || item.compressed > archive.directory - start) return std::nullopt;
    return start;
}

// A central header in the bytes from `from` up to the directory: a
// directory whose end record counts (and sizes) fewer entries than it holds
// leaves its first ones there.
bool central_header_before_directory(const Archive& archive, std::uint64_t from) {
    if (from >= archive.directory || archive.directory - from < kCentralHeaderSize) return false;
    std::vector<unsigned char> bytes(64 * 1024);
    for (std::uint64_t at = from;;) {
        const size_t n = size_t(std::min<std::uint64_t>(bytes.size(), archive.directory - at));
        if (!archive.read(at, bytes.data(), n)) return true;
        for (size_t i = 0; i + 4 <= n; ++i)
            if (le(&bytes[i], 4) == kCentralSignature) return true;
        if (at + n >= archive.directory) return false;
        at += n - 3;  // a signature across two reads
    }
}

// Each entry's local header and data are a range of the file of their own:
// several central headers naming one range would unpack its data again and
// again, a header inside another entry's data would unpack that data twice.
// Also finds where each entry's data starts.
bool check_data_ranges(const Archive& archive, std::vector<Item>& items, std::string* error) {
    for (Item& item : items) {
        const auto start = data_start(archive, item);
        if (!start) return fail(error, "条目已损坏：" + shown(item.name));
        item.data = *start;
    }
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return items[a].local_header < items[b].local_header; });
    std::uint64_t end = archive.base;
    const Item* previous = nullptr;
    for (const size_t i : order) {
        const Item& item = items[i];
        if (previous && archive.base + item.local_header < end)
            return fail(error, "压缩文件的条目数据相互重叠：" + shown(previous->name) + " 与 " + shown(item.name));
        end = item.data + item.compressed;
        previous = &item;
    }
    return !central_header_before_directory(archive, end) || fail(error, kDamagedDirectory);
}

// Every entry of an open archive, checked, in archive order.
std::optional<std::vector<Item>> read_items(const Archive& archive, std::string* error) {
    const std::string bounds = "（账套备份至多 " + std::to_string(kMaxEntries) + " 个条目、解压后至多 " +
                               std::to_string(kMaxUnpackedBytes >> 30) + " GiB）";
    if (archive.entries > kMaxEntries) {
        fail(error, "压缩文件的条目过多：" + std::to_string(archive.entries) + " 个" + bounds);
        return std::nullopt;
    }
    std::vector<Item> items;
    PathsMade made;
    std::uint64_t total = 0;
    std::uint64_t at = archive.directory;
    for (std::uint64_t i = 0; i < archive.entries; ++i) {
        auto item = read_item(archive, at, made, error);
        if (!item) return std::nullopt;
        total += item->size;  // each at most kMaxUnpackedBytes: no overflow
        if (total > kMaxUnpackedBytes) {
            fail(error, "压缩文件解压后过大" + bounds);
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }
    // Entries beyond the count would be left out: a restore is whole or nothing.
    if (at != archive.directory + archive.directory_size) {
        fail(error, kDamagedDirectory);
        return std::nullopt;
    }
    if (!check_data_ranges(archive, items, error)) return std::nullopt;
    return items;
}

std::optional<std::vector<Item>> open_items(const fs::path& path, Archive& archive, std::string* error) {
    struct stat st {};
    // Opened without waiting: a FIFO or a terminal chosen as the archive
    // would otherwise hold the restore until someone wrote to it.
    archive.file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (archive.file.fd < 0 || ::fstat(archive.file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, "不是完整的ZIP压缩文件：" + path.string());
        return std::nullopt;
    }
    archive.size = std::uint64_t(st.st_size);
    if (!find_directory(archive, error)) {
        if (error) *error += "：" + path.string();
        return std::nullopt;
    }
    return read_items(archive, error);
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

void set_times(int fd, const Item& item) {
    std::tm tm{};
    tm.tm_year = 80 + (item.dos_date >> 9);
    tm.tm_mon = ((item.dos_date >> 5) & 0xf) - 1;
    tm.tm_mday = item.dos_date & 0x1f;
    tm.tm_hour = item.dos_time >> 11;
    tm.tm_min = (item.dos_time >> 5) & 0x3f;
    tm.tm_sec = 2 * (item.dos_time & 0x1f);
    tm.tm_isdst = -1;
    const timespec when{std::mktime(&tm), 0};
    const timespec times[2] = {when, when};
    ::futimens(fd, times);
}

// Feeds the entry's bytes, inflated when deflated, to `put` in pieces; false
// when the data is damaged or `put` refuses a piece.
template <typename Put>
bool read_entry(const Archive& archive, const Item& item, std::uint64_t start, std::vector<char>& buffer,
                Put put) {
    std::uint64_t left = item.compressed;
    if (item.method == kStored) {
        while (left > 0) {
            const size_t n = size_t(std::min<std::uint64_t>(left, buffer.size()));
            if (!archive.read(start, buffer.data(), n) || !put(buffer.data(), n)) return false;
            start += n;
            left -= n;
        }
        return true;
    }
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};
    std::vector<unsigned char> input(kBufferSize);
    for (;;) {
        if (stream.avail_in == 0 && left > 0) {
            const size_t n = size_t(std::min<std::uint64_t>(left, input.size()));
            if (!archive.read(start, input.data(), n)) return false;
            start += n;
            left -= n;
            stream.next_in = input.data();
            stream.avail_in = uInt(n);
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        // Z_OK is progress; anything else but the end is damaged data, or
        // data that ends before the stream does (Z_BUF_ERROR).
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = buffer.size() - stream.avail_out;
        if (produced > 0 && !put(buffer.data(), produced)) return false;
        if (rc == Z_STREAM_END) return true;
        if (rc != Z_OK) return false;
    }
}

// Unpacks the entry into the new file `out`: every byte, the CRC checked, and
// flushed to disk before the folder swap relies on it.
bool unpack_file(const Archive& archive, const Item& item, const fs::path& out, std::vector<char>& buffer,
                 std::string* error) {
    Fd file{::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
    if (file.fd < 0) return fail(error, with_reason("无法写入文件", out));
    std::uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool overflow = false, write_failed = false;
    const bool read = read_entry(archive, item, item.data, buffer, [&](const char* data, size_t n) {
        // Never more than the entry declared: the free space was checked
        // against the declared sizes.
        overflow = n > item.size - written;
        write_failed = !overflow && !write_all(file.fd, data, n);
        if (overflow || write_failed) return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
        written += n;
        return true;
    });
    if (overflow) return fail(error, "条目解压后超过其声明的大小：" + item.name);
    if (write_failed) return fail(error, with_reason("无法写入文件", out));
    if (!read || written != item.size || crc != item.crc) return fail(error, "条目已损坏：" + item.name);
    set_times(file.fd, item);
    const int fd = file.fd;
    file.fd = -1;
    if (::fsync(fd) != 0 || ::close(fd) != 0) return fail(error, with_reason("无法写入文件", out));
    return true;
}

std::string size_text(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (1ULL << 30))
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(1ULL << 30));
    else
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / double(1ULL << 20));
    return text;
}

FreeSpaceProbe g_free_space_probe = nullptr;

std::optional<std::uint64_t> free_space(const fs::path& folder) {
    if (g_free_space_probe) return g_free_space_probe(folder);
    struct statvfs fs_info {};
    if (::statvfs(folder.c_str(), &fs_info) != 0) return std::nullopt;
    return std::uint64_t(fs_info.f_bavail) * fs_info.f_frsize;
}

// The declared sizes fit in the free space of the folder's file system with
// room to spare: the reserve, a sixteenth for the file system's own records
// and a block per entry, so that no archive fills the disk.
bool room_for(const std::vector<Item>& items, const fs::path& folder, std::string* error) {
    std::uint64_t total = 0;
    for (const Item& item : items) total += item.size;
    const std::uint64_t spare = kFreeSpaceReserve + total / 16 + 4096 * std::uint64_t(items.size());
    const auto free_bytes = free_space(folder);
    if (!free_bytes) return fail(error, with_reason("无法读取磁盘空间", folder));
    if (*free_bytes < spare || total > *free_bytes - spare)
        return fail(error, "磁盘空间不足：解压需要 " + size_text(total) + "，另需留出 " + size_text(spare) + "，" +
                               folder.parent_path().string() + " 所在磁盘只剩 " + size_text(*free_bytes));
    return true;
}

// Runs `work`; running out of memory or another exception is a failure with
// a reason, never an exception out of the archive functions.
template <typename Work>
auto guarded(std::string* error, Work work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        fail(error, "内存不足，无法处理压缩文件");
    } catch (const std::exception& e) {
        fail(error, std::string("无法处理压缩文件（") + e.what() + "）");
    }
    return {};
}

bool unpack_all(const Archive& archive, const std::vector<Item>& items, const fs::path& staging,
                std::string* error) {
    std::vector<char> buffer(kBufferSize);
    std::error_code ec;
    for (const Item& item : items) {
        const fs::path out = staging / item.name;
        fs::create_directories(item.is_dir ? out : out.parent_path(), ec);
        if (ec) return fail(error, "无法建立文件夹：" + out.string() + "（" + platform::text::system_words_utf8(ec.value()) + "）");
        if (!item.is_dir && !unpack_file(archive, item, out, buffer, error)) return false;
    }
    return true;
}

}  // namespace

namespace {

// Writes the whole archive of `folder` into `staged`'s temporary file, named
// `archive` in what it says; what writes of archives of the same kind killed
// part way left in the archive's folder goes first.
bool write_staged_archive(const fs::path& folder, const fs::path& archive, StagedFile& staged,
                          std::string* error) {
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
    if (zipClose(zip, nullptr) != ZIP_OK && ok) ok = fail(error, with_reason("无法写入压缩文件", archive));
    return ok;
}

// Backups and year deletions killed part way leave their whole copy under a
// hidden name that nothing else would ever remove.
void remove_abandoned_archives(const fs::path& archive) {
    const std::string kind = archive.extension().string();
    remove_abandoned_files(archive.parent_path().empty() ? fs::path(".") : archive.parent_path(),
                           kind.empty() ? archive.filename().string() : kind);
}

}  // namespace

bool compress_folder(const fs::path& folder, const fs::path& archive, std::string* error) {
    return guarded(error, [&] {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return fail(error, "文件夹不存在：" + folder.string());
        remove_abandoned_archives(archive);
        StagedFile staged(archive);
        return write_staged_archive(folder, archive, staged, error) && staged.commit(error);
    });
}

std::optional<fs::path> compress_folder_new(const fs::path& folder, const std::function<fs::path(int)>& name,
                                            int count, std::string* error, bool* all_taken) {
    if (all_taken) *all_taken = false;
    return guarded(error, [&]() -> std::optional<fs::path> {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            fail(error, "文件夹不存在：" + folder.string());
            return std::nullopt;
        }
        const fs::path first = name(1);
        remove_abandoned_archives(first);
        StagedFile staged(first);
        if (!write_staged_archive(folder, first, staged, error)) return std::nullopt;
        // Complete and flushed, the archive takes the first name nothing has,
        // in a step that never replaces: a name another program took after
        // an earlier look is passed over, never written over.
        for (int n = 1; n <= count; ++n) {
            const fs::path candidate = name(n);
            switch (staged.place_new(candidate, error)) {
            case StagedFile::Placed::placed: return candidate;
            case StagedFile::Placed::name_taken: continue;
            case StagedFile::Placed::failed: return std::nullopt;
            }
        }
        if (all_taken) *all_taken = true;
        fail(error, "无法建立压缩文件：" + first.string() + "（" + platform::text::system_words_utf8(EEXIST) + "）");
        return std::nullopt;
    });
}

std::optional<std::vector<Entry>> inspect(const fs::path& archive, std::string* error) {
    return guarded(error, [&]() -> std::optional<std::vector<Entry>> {
        Archive zip;
        const auto items = open_items(archive, zip, error);
        if (!items) return std::nullopt;
        std::vector<Entry> entries;
        entries.reserve(items->size());
        for (const Item& item : *items)
            entries.push_back({item.name, item.size, item.is_dir, zip.base + item.local_header,
                               item.data + item.compressed});
        return entries;
    });
}

bool unpack_into(const fs::path& archive, const fs::path& folder, std::string* error) {
    return guarded(error, [&] {
        Archive zip;
        const auto items = open_items(archive, zip, error);
        return items && room_for(*items, folder, error) && unpack_all(zip, *items, folder, error);
    });
}

void set_free_space_probe(FreeSpaceProbe probe) { g_free_space_probe = probe; }

bool extract_to_folder(const fs::path& archive, const fs::path& folder, std::string* error) {
    return guarded(error, [&] {
        // Refused archives never get as far as a staging folder.
        if (!inspect(archive, error)) return false;

        // A folder reached through a link is restored where the link points.
        std::error_code ec;
        fs::path target = fs::weakly_canonical(fs::absolute(folder), ec);
        if (ec) return fail(error, "无法使用文件夹：" + folder.string() + "（" + platform::text::system_words_utf8(ec.value()) + "）");
        if (!target.has_filename()) target = target.parent_path();
        if (fs::exists(target, ec) && !fs::is_directory(target, ec))
            return fail(error, "不是文件夹：" + folder.string());
        make_folders(target.parent_path());
        const fs::path staging = create_sibling(target, "restore", true);
        if (staging.empty()) return fail(error, with_reason("无法建立临时文件夹", target));
        if (unpack_into(archive, staging, error) && replace_folder(staging, target, error)) return true;
        fs::remove_all(staging, ec);
        return false;
    });
}

}  // namespace platform::zip
