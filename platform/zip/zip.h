#pragma once
// ZIP archives of folders, as the backup and restore of account sets use them.
//
// Layout: an archive holds everything inside the folder it was made from,
// with entry names relative to that folder ("vnzb.vk", "sub/a.txt", and
// "sub/empty/" for a folder), never the folder's own name. Unpacking it into a
// folder therefore puts back the same tree whatever the folder is called now.
// Entries are deflated, names are UTF-8 with the UTF-8 flag set so that other
// tools show Chinese names right, and folders have entries of their own so
// that empty ones survive the round trip.
//
// Reading takes archives of other zip programs too: stored or deflated
// entries, GBK names, data descriptors, a stub before the archive, and the
// ZIP64 form (64-bit sizes and offsets in ZIP64 fields and end records) for
// entries of any size up to the bounds below.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::zip {

// What an archive may unpack to. A backup is one database and the few files
// of its year folder, so these bounds are generous for any real backup and
// keep a crafted archive ("zip bomb") from filling the disk or keeping the
// program busy for minutes: archives beyond them are refused before anything
// is written.
inline constexpr std::uint64_t kMaxEntries = 1000;
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t(64) << 30;  // 64 GiB
// An entry name (UTF-8, "/" separators) is at most this long and this deep,
// each of its steps at most a file name's 255 bytes. A year folder holds the
// database and a few folders of exported files, so this leaves ample room,
// while checking names stays cheap whatever an archive declares.
inline constexpr size_t kMaxNameBytes = 1024;
inline constexpr size_t kMaxNameDepth = 64;
inline constexpr size_t kMaxStepBytes = 255;
// What an unpacking leaves free on the disk at the least, besides a
// sixteenth of what it writes for the file system's own records: the
// program, the database's journal and the system still need room to write.
inline constexpr std::uint64_t kFreeSpaceReserve = std::uint64_t(64) << 20;  // 64 MiB

struct Entry {
    std::string name;  // relative path with "/" separators, no trailing "/"
    std::uint64_t size = 0;
    bool is_dir = false;
    // Where the entry lies in the archive file: from its local header to the
    // end of its data. No two entries' ranges overlap.
    std::uint64_t header = 0;
    std::uint64_t data_end = 0;
};

// Packs everything inside `folder` (subfolders included) into `archive`,
// replacing a file of that name. The archive is written under a temporary
// name and put in place only when complete, so a failure leaves no partial
// archive and keeps an older one. What writes of archives of the same kind
// killed part way left in the archive's folder (their hidden temporary
// files, remove_abandoned_files) is removed first; an archive another
// program is still writing keeps its own. False, with a reason in `error`,
// when the folder is missing or the archive could not be written.
bool compress_folder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                     std::string* error = nullptr);

// Packs `folder` as compress_folder does, then gives the complete, flushed
// archive the first of `name(1)`, `name(2)` … `name(count)` (names in one
// folder) that nothing has, in a step that never replaces anything
// (StagedFile::place_new): a name taken meanwhile, even by another program
// that saw it free a moment before, is passed over for the next. The name
// taken; nothing, with a reason in `error`, when the archive could not be
// written or placed, or every name was taken (`all_taken` then true). What
// stands at any of the names is never touched.
std::optional<std::filesystem::path> compress_folder_new(
    const std::filesystem::path& folder, const std::function<std::filesystem::path(int)>& name, int count,
    std::string* error = nullptr, bool* all_taken = nullptr);

// The entries of `archive`, read from its central directory without
// unpacking anything. Nothing (with a reason) when the archive cannot be read,
// holds an entry that extract_to_folder would refuse, or goes beyond
// kMaxEntries entries or kMaxUnpackedBytes declared bytes in all. The
// directory must hold exactly the entries its end record counts, and every
// entry's local header and data a range of the file of its own: entries that
// share data (one deflated stream named a thousand times) are refused, as is
// a header lying inside another entry's data. Memory stays small (a few MB)
// for any archive: names beyond the bounds above are refused as read.
std::optional<std::vector<Entry>> inspect(const std::filesystem::path& archive,
                                          std::string* error = nullptr);

// Unpacks every entry of `archive` into the existing, empty folder `folder`
// (made by create_sibling, see staging.h), with the checks of inspect() made
// first and the free space of the folder's file system checked against the
// declared sizes, with kFreeSpaceReserve and a sixteenth more to spare;
// while unpacking, an entry that yields more bytes than it declared, or a
// damaged one, stops everything. Nothing is written when the
// archive is refused. On failure `folder` may hold part of the content: the
// caller removes it.
bool unpack_into(const std::filesystem::path& archive, const std::filesystem::path& folder,
                 std::string* error = nullptr);

// Makes `folder` hold exactly the content of `archive`. Every entry is first
// unpacked into a new folder next to `folder` and checked (size and CRC);
// only when all came out whole does that folder take the place of `folder`,
// whose old content is removed after the swap. On any failure `folder` is
// left as it was. Refused outright: entries with an absolute path, a drive
// letter or a ".." step (with "/" or "\" separators), links and other special
// files, encrypted entries, names that collide or go beyond the bounds, data
// shared between entries, a directory holding other entries than its end
// record counts, and archives beyond the bounds above or the free space.
// None of these functions throws: running out of memory is a refusal too.
bool extract_to_folder(const std::filesystem::path& archive, const std::filesystem::path& folder,
                       std::string* error = nullptr);

// For tests: the free bytes of the file system that holds `folder`, in place
// of what the system reports; nothing stands for a failed query. Null (the
// default) asks the system.
using FreeSpaceProbe = std::optional<std::uint64_t> (*)(const std::filesystem::path& folder);
void set_free_space_probe(FreeSpaceProbe probe);

}  // namespace platform::zip
