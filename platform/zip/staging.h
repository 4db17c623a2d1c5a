#pragma once
// Writing files so that a reader never sees a half-written one: the content
// goes to a temporary sibling of the final path and is renamed over it only
// once complete and flushed to disk. A failed write leaves the old file (or
// no file) in place.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::zip {

// Who may use a file or folder: its permission bits (read, write and
// execute of its owner, its group and the others) and its group.
struct Permissions {
    unsigned bits = 0;
    unsigned group = 0;
};
// Those of `path` (a link followed); nothing, with errno set, when they
// cannot be read.
std::optional<Permissions> permissions_of(const std::filesystem::path& path);
// Gives `path` the permission bits of `p` (its own set-user-ID,
// set-group-ID and sticky bits stay as they are) and, where the system lets
// this user, the group of `p`. False with errno set when the bits could not
// be given.
bool give_permissions(const std::filesystem::path& path, const Permissions& p);

// Creates a new, uniquely named sibling of `target` in target's folder
// ("<folder>/.<name>.<tag>-<random>"): an empty file, or an empty folder when
// `folder` is true. A file's permissions follow the umask like any newly made
// file's. A folder takes the permissions of `target` where it exists, else
// those of the folder it is made in: a folder that takes another's place, or
// a year made in a data folder that several OS users share, is as open to
// the others as what it replaces or where it stands, whatever this user's
// umask; its owner, this user, may always read, write and enter it. Returns
// the empty path when it cannot be created.
std::filesystem::path create_sibling(const std::filesystem::path& target, const char* tag,
                                     bool folder);

// Durability. What the program reports as done must survive a power cut
// right after it: a file's data is flushed (fsync) before anything relies on
// it, and so is every folder whose entries changed (a file made, renamed or
// removed in it), since a rename or a new name reaches the disk only with its
// folder. These are the program's one way to do that.

// Flushes a file's data, or a folder's entries, to disk.
bool sync_to_disk(const std::filesystem::path& path);

// Flushes a folder's entries. A file system that offers no flush of folders
// (it answers EINVAL, as some network and FUSE file systems do, or ENOTSUP
// or ENOSYS) has nothing more to give: that counts as done. False with
// errno set otherwise.
bool sync_folder(const std::filesystem::path& folder);

// Flushes the entry of `path` in the folder it stands in (sync_folder).
bool sync_entry(const std::filesystem::path& path);

// Flushes a whole tree where it stands: every file in `folder` and below,
// every folder from the deepest up, `folder` itself and its entry in its
// parent. False with errno set when a file or folder could not be flushed.
bool sync_tree(const std::filesystem::path& folder);

// Makes `folder` and whatever folders above it are missing, each new
// folder's entry flushed in its parent. False with errno set otherwise
// (EEXIST: a file stands in the way).
bool make_folders(const std::filesystem::path& folder);

// Puts the complete file `from` in the place of `to` (same folder): `from`
// given the permissions of `to` where it exists (see give_permissions), its
// data flushed, one rename, the folder flushed. False with errno set when a
// step failed (`from` is then left where it was).
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` as the whole content of `path` through a StagedFile, so a
// reader or a power cut sees the old file or the new one, never a part; the
// new file takes the old one's permissions, and a link is written through
// to the file it names; what an earlier save of it killed part way left is
// removed first. False with a reason in `error`.
bool write_file(const std::filesystem::path& path, std::string_view bytes, std::string* error);

// Puts the complete folder `staging` (a sibling made by create_sibling) in
// the place of `target`. Both folders trade places in one step
// (renameat2 with RENAME_EXCHANGE), so `target` always names one complete
// copy, old or new; the old content then lies under the staging name, is
// renamed to a "discard" sibling and removed. A target that does not exist
// yet is made by one rename that never replaces anything. Where the file
// system cannot exchange, the old target is moved to an "old" sibling first
// and moved back if the second rename fails. False with a reason in `error`
// when the swap could not be made (staging is then left in place).
//
// Every sibling is named ".<target name>.<tag>-<12 hex digits>", so a
// process that was killed half way leaves names that tell what they hold
// (see shell/interrupted_work.h for how the next start finishes the work).
bool replace_folder(const std::filesystem::path& staging, const std::filesystem::path& target,
                    std::string* error);

// Removes a folder that is no longer wanted: it is first renamed to a
// sibling tagged `tag` (one step), then its content is removed, so a kill
// part way never leaves a half-emptied folder under its own name. False with
// a reason when it could not be moved aside (it is then untouched); true
// once moved, even when some of the content could not be removed.
bool discard_folder(const std::filesystem::path& folder, const char* tag, std::string* error);

// For tests of interrupted work: called with the name of each step of a
// folder swap or discard ("staged", "aside" (the old folder moved aside, on
// a file system without the exchange), "claimed" (a free name claimed, on a
// file system without renameat2's flags, see move_to_free_name),
// "exchanged", "discarding", "discarded"),
// and of StagedFile::place_new ("placing": the file complete and flushed,
// not yet named), as it is reached. Null (the default) calls nothing.
using StepHook = void (*)(const char* step);
void set_step_hook(StepHook hook);

// A temporary file next to `target`; commit() puts it in target's place, or
// place_new() under a name that nothing has yet. Dropped without either, it
// removes the temporary file. While it lives, the temporary file is locked
// (flock), which tells remove_abandoned_files that its writer is alive; a
// kill releases the lock and leaves a file that the next clean-up removes.
class StagedFile {
public:
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // True when the temporary file exists; else false with a reason.
    bool ready(std::string* error) const;
    // Where to write the content.
    const std::filesystem::path& path() const { return temp_; }
    // Flushes the written file, renames it over the target and flushes the
    // folder. False (with a reason in `error`) when any step failed.
    bool commit(std::string* error);

    enum class Placed {
        placed,      // the file is now `name`
        name_taken,  // something is called `name` already: untouched, the file still staged
        failed,      // a reason in `error`; the file still staged, or named
                     // `name` already but its folder not flushed
    };
    // Flushes the written file and gives it `name` (in the same folder) in a
    // step that never replaces anything of that name, so that `name` only
    // ever shows a complete file and never takes another's place. One
    // move_to_free_name.
    Placed place_new(const std::filesystem::path& name, std::string* error);

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;  // holds the lock
    int create_errno_ = 0;
    bool synced_ = false;
};

// Whether the open file `fd` is the one `path` names now (not a link to it):
// a lock taken on a file counts only while no one has removed or replaced it.
bool is_named_file(int fd, const std::filesystem::path& path);

// flock as the file system answers it. Where locks follow the open mode
// (NFS, which makes them byte-range locks), an exclusive lock needs a
// descriptor open for writing and a shared one a descriptor open for
// reading; any other is refused with EBADF.
int lock_file(int fd, int operation);

// For tests: makes lock_file answer as where locks follow the open mode.
void set_locks_follow_open_mode(bool follow);

// Removes the temporary file `path` (a plain file a StagedFile made) when
// its writer is gone: its lock is taken, exclusive, or shared where locks
// follow the open mode (a living writer holds an exclusive lock, which
// refuses both). A file a living writer holds stays. True once removed.
bool remove_abandoned_file(const std::filesystem::path& path);

// Removes the temporary files (".<name>.part-<12 hex digits>", plain files)
// in `folder` whose name ends in `suffix` and whose writer is gone: killed
// part way, it never removed them (remove_abandoned_file, so also where
// locks follow the open mode). A file a living StagedFile writes is locked
// and stays. First it finishes what such a writer left half way
// through move_to_free_name: a name claimed by a link to its temporary file
// (the file, complete, takes the name; a link whose file is gone is
// removed), or by an empty file its claim's note names (the same). A note is
// read only when its own name is the sibling its claimed name gives and that
// name ends in `suffix`; the claimed empty file is finished only when the
// note names it by device and inode and names the temporary file made for
// that name. An empty file a note names but cannot prove its own (a kill
// between the claim and the note's last line, a note naming another file)
// may be anyone's: it stays, and its name is added to `kept` for the caller
// to tell the person; without `kept` the note stays for a later clean-up.
// The hidden names removed.
std::vector<std::string> remove_abandoned_files(const std::filesystem::path& folder, std::string_view suffix,
                                                std::vector<std::string>* kept = nullptr);

// Gives `from` (a file or a folder) the name `to` in the same folder, only
// when nothing stands there, and never replaces anything in the doing:
// renameat2 with RENAME_NOREPLACE; where the file system refuses the flag
// (a network share, a FUSE mount), a folder claims the name with an empty
// folder of its own and is renamed over that claim, a file is hard-linked.
// Where links are refused too, a file claims the name with a symbolic link
// to itself (so the name shows its content from the first step) and is
// renamed over it; where those are refused as well, with an empty file
// (O_EXCL) whose claim a hidden note ".<to>.claim-<12 hex digits>" records
// while the move lives. A file is moved so only once complete and flushed:
// a kill between the claim and the rename leaves a claim that
// remove_abandoned_files finishes by giving the file the name.
// False with the errno in `error` (EEXIST: the name is taken) otherwise;
// `from` then stays as it was.
bool move_to_free_name(const std::filesystem::path& from, const std::filesystem::path& to, int* error);

// For tests of file systems that lack some ways of naming: 0 none lacking;
// 1 renameat2 refuses every flag (EINVAL, as network shares and FUSE mounts
// answer); 2 that and no hard links (EPERM); 3 that and no symbolic links
// (EPERM).
void set_naming_limits(int limits);

// The longest file name, in bytes, that `folder` takes (255 where the file
// system does not say).
size_t longest_name(const std::filesystem::path& folder);

}  // namespace platform::zip
