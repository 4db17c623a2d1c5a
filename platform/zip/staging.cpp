#include "platform/zip/staging.h"

#include "platform/text/system_words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform::zip {

namespace fs = std::filesystem;

size_t longest_name(const fs::path& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : 255;
}

namespace {

fs::path parent_of(const fs::path& path);

// The name a file's sibling carries: the file's own name, less as many of
// its first characters (whole UTF-8 characters) as the folder's longest name
// needs, so that a name that fits never fails for its staging name's sake.
// The end of the name, its extension with it, always stays.
std::string sibling_stem(const std::string& name, size_t room) {
    if (name.size() <= room) return name;
    size_t cut = name.size() - room;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) ++cut;
    return name.substr(cut);
}

// What a file sibling of the file `name`, tagged `tag`, is called before its
// 12 hex digits in a folder whose longest name is `longest`:
// "." + stem + "." + tag + "-".
std::string file_sibling_prefix(const std::string& name, std::string_view tag, size_t longest) {
    const size_t extra = 1 + 1 + tag.size() + 13;
    return "." + (longest <= extra ? name : sibling_stem(name, longest - extra)) + "." + std::string(tag) + "-";
}

// The sibling, made as a folder, or as a file that is left open in `*fd`.
fs::path make_sibling(const fs::path& target, const char* tag, bool folder, int* fd) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // "." + stem + "." + tag + "-" + 12 hex digits. A folder's sibling keeps
    // the whole name: the next start reads the year folder from it.
    const std::string prefix = folder ? "." + target.filename().string() + "." + tag + "-"
                                      : file_sibling_prefix(target.filename().string(), tag, longest_name(dir));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        fs::path candidate = dir / (prefix + suffix);
        if (folder) {
            if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
        } else {
            *fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (*fd >= 0) return candidate;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

// A file sibling, open in `*fd` and locked (flock) for as long as it stays
// open. Where the file system takes no locks, it is left unlocked.
fs::path make_locked_sibling(const fs::path& target, const char* tag, int* fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path made = make_sibling(target, tag, false, fd);
        if (made.empty()) return made;
        if (lock_file(*fd, LOCK_EX) != 0 || is_named_file(*fd, made)) return made;
        // A clean-up took the file between its making and the lock: another one.
        ::close(*fd);
        *fd = -1;
    }
    errno = EEXIST;
    return {};
}

}  // namespace

std::optional<Permissions> permissions_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Permissions{unsigned(st.st_mode & 0777), unsigned(st.st_gid)};
}

bool give_permissions(const fs::path& path, const Permissions& p) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    // The group first: a change of group may clear the special bits.
    if (st.st_gid != p.group && ::lchown(path.c_str(), uid_t(-1), gid_t(p.group)) == 0 &&
        ::lstat(path.c_str(), &st) != 0)
        return false;
    const mode_t bits = (st.st_mode & 07000) | (p.bits & 0777);
    return (st.st_mode & 07777) == bits || ::chmod(path.c_str(), bits) == 0;
}

fs::path create_sibling(const fs::path& target, const char* tag, bool folder) {
    int fd = -1;
    fs::path made = make_sibling(target, tag, folder, &fd);
    if (fd >= 0) ::close(fd);
    if (folder && !made.empty()) {
        std::error_code ec;
        auto like = permissions_of(fs::exists(fs::symlink_status(target, ec)) ? target : parent_of(target));
        // Its maker fills it, whatever the others may do.
        if (like) like->bits |= S_IRWXU;
        if (!like || !give_permissions(made, *like)) {
            const int err = errno;
            ::rmdir(made.c_str());
            errno = err;
            return {};
        }
    }
    return made;
}

bool sync_to_disk(const fs::path& path) {
    // Never waiting on a FIFO that stands where a file was expected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

namespace {

bool g_locks_follow_open_mode = false;

}  // namespace

int lock_file(int fd, int operation) {
    if (g_locks_follow_open_mode && (operation & (LOCK_EX | LOCK_SH)) != 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        const int access = flags < 0 ? -1 : flags & O_ACCMODE;
        const bool fits = (operation & LOCK_EX) != 0 ? access == O_WRONLY || access == O_RDWR
                                                     : access == O_RDONLY || access == O_RDWR;
        if (!fits) {
            errno = EBADF;
            return -1;
        }
    }
    return ::flock(fd, operation);
}

void set_locks_follow_open_mode(bool follow) { g_locks_follow_open_mode = follow; }

bool is_named_file(int fd, const fs::path& path) {
    struct stat open_file {}, named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

namespace {

int g_naming_limits = 0;

// renameat2 as the file system answers it: where it takes no flags (the
// seam for tests says so too) every flag is refused with EINVAL.
int rename_flagged(const fs::path& from, const fs::path& to, unsigned flags) {
    if (g_naming_limits >= 1 && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

int hard_link(const fs::path& from, const fs::path& to) {
    if (g_naming_limits >= 2) {
        errno = EPERM;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

int symbolic_link(const std::string& target, const fs::path& link) {
    if (g_naming_limits >= 3) {
        errno = EPERM;
        return -1;
    }
    return ::symlink(target.c_str(), link.c_str());
}

// What the symbolic link `link` points at; empty when it is none.
std::string link_target(const fs::path& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? std::string(target, size_t(length)) : std::string();
}

}  // namespace

void set_naming_limits(int limits) { g_naming_limits = limits; }

StagedFile::StagedFile(fs::path target) : target_(std::move(target)) {
    temp_ = make_locked_sibling(target_, "part", &fd_);
    if (temp_.empty()) create_errno_ = errno;
}

StagedFile::~StagedFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

namespace {

bool fail(std::string* error, const char* what, const fs::path& path, int err) {
    if (error) *error = std::string(what) + "：" + path.string() + "（" + platform::text::system_words_utf8(err) + "）";
    return false;
}

void step(const char* name);

fs::path parent_of(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// A file system without renameat2's flags answers EINVAL; one without hard links EPERM.
bool no_such_rename(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }
bool no_such_link(int err) { return err == EPERM || err == ENOSYS || err == ENOTSUP; }
bool no_such_symlink(int err) { return err == EPERM || err == ENOSYS || err == ENOTSUP; }

bool write_all(int fd, std::string_view text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A file's free name claimed where the file system has neither renameat2's
// flags, nor hard links, nor symbolic links: by an empty file (O_EXCL), the
// file then renamed over it. So that a kill in between leaves nothing the
// next clean-up cannot tell from someone else's empty file, the claim has a
// note: a hidden sibling ".<name>.claim-<12 hex digits>", locked while the
// move lives, that holds the claimed name and the file's name, and, once
// the claim is made, "<device> <inode>" of the claim. It is on disk before
// the claim is made, and gone once the file has the name.
bool claim_by_empty_file(const fs::path& from, const fs::path& to, int* error) {
    // A name already taken costs no note (the claim below still decides).
    struct stat there {};
    const int looked = ::lstat(to.c_str(), &there) == 0 ? EEXIST : errno;
    if (looked != ENOENT) {
        if (error) *error = looked;
        return false;
    }
    int note_fd = -1;
    const fs::path note = make_locked_sibling(to, "claim", &note_fd);
    const auto failed = [&](int err) {
        if (!note.empty()) ::unlink(note.c_str());
        if (note_fd >= 0) ::close(note_fd);
        if (error) *error = err;
        return false;
    };
    if (note.empty()) return failed(errno);
    if (!write_all(note_fd, to.filename().string() + "\n" + from.filename().string() + "\n")) return failed(errno);
    ::fsync(note_fd);
    sync_to_disk(parent_of(to));
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0) return failed(errno);
    struct stat made {};
    const bool known = ::fstat(claim, &made) == 0;
    ::close(claim);
    // Should the note not take it, the claim only lasts until the rename.
    if (known && write_all(note_fd, std::to_string(made.st_dev) + " " + std::to_string(made.st_ino) + "\n"))
        ::fsync(note_fd);
    step("claimed");
    if (::rename(from.c_str(), to.c_str()) == 0) {
        ::unlink(note.c_str());
        ::close(note_fd);
        return true;
    }
    const int err = errno;
    struct stat now {};
    if (known && ::lstat(to.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink(to.c_str());
    return failed(err == EEXIST ? EIO : err);
}

}  // namespace

bool sync_folder(const fs::path& folder) {
    if (sync_to_disk(folder)) return true;
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

bool sync_entry(const fs::path& path) { return sync_folder(parent_of(path)); }

bool sync_tree(const fs::path& folder) {
    std::vector<std::pair<int, fs::path>> folders;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(st))
            folders.emplace_back(it.depth(), it->path());
        else if (fs::is_regular_file(st) && !sync_to_disk(it->path()))
            return false;
    }
    if (ec) {
        errno = ec.value();
        return false;
    }
    // The deepest first: each folder after what it holds.
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, path] : folders)
        if (!sync_folder(path)) return false;
    return sync_folder(folder) && sync_entry(folder);
}

bool make_folders(const fs::path& folder) {
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        struct stat st {};
        if (::stat(made.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            errno = EEXIST;
            return false;
        }
        if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (::stat(made.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            errno = EEXIST;
            return false;
        }
        if (!sync_entry(made)) return false;
    }
    return true;
}

bool replace_file(const fs::path& from, const fs::path& to) {
    // Whoever could use the old file can use the new one.
    if (const auto like = permissions_of(to); like && !give_permissions(from, *like)) return false;
    return sync_to_disk(from) && ::rename(from.c_str(), to.c_str()) == 0 && sync_entry(to);
}

bool write_file(const fs::path& path, std::string_view bytes, std::string* error) {
    // Through links to the file they name, as an editor saves.
    fs::path target = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        const fs::path named = fs::read_symlink(target, ec);
        if (ec) break;
        target = named.is_absolute() ? named : parent_of(target) / named;
    }
    // What a save of this file killed part way left.
    remove_abandoned_files(parent_of(target), target.filename().string());
    StagedFile staged(target);
    if (!staged.ready(error)) return false;
    const int fd = ::open(staged.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail(error, "无法写入文件", target, errno);
    bool written = write_all(fd, bytes);
    // The old file's permissions go to the new one.
    struct stat old {};
    if (written && ::stat(target.c_str(), &old) == 0) written = ::fchmod(fd, old.st_mode & 07777) == 0;
    const int err = written ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && written) return fail(error, "无法写入文件", target, errno);
    if (!written) return fail(error, "无法写入文件", target, err);
    return staged.commit(error);
}

bool move_to_free_name(const fs::path& from, const fs::path& to, int* error) {
    const auto failed = [&](int err) {
        if (error) *error = err;
        return false;
    };
    if (rename_flagged(from, to, RENAME_NOREPLACE) == 0) return true;
    if (!no_such_rename(errno)) return failed(errno);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) {
        // A folder: the name is claimed by an empty folder only this move
        // made, which a rename replaces in one step; a folder with anything
        // in it is never replaced.
        if (::mkdir(to.c_str(), 0700) != 0) return failed(errno);
        step("claimed");
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        const int err = errno;
        ::rmdir(to.c_str());
        return failed(err == ENOTEMPTY ? EEXIST : err);
    }
    // A link never replaces either; a kill before the unlink leaves both
    // names on the one complete file.
    if (hard_link(from, to) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (!no_such_link(errno)) return failed(errno);
    // Neither: the name is claimed by a symbolic link to the file, so that
    // it shows the file's content from the first step, and the file is
    // renamed over the link. A kill between the two leaves a link that the
    // next clean-up recognises by what it points at (remove_abandoned_files).
    const std::string from_name = from.filename().string();
    if (symbolic_link(from_name, to) == 0) {
        step("claimed");
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        const int err = errno;
        if (link_target(to) == from_name) ::unlink(to.c_str());
        return failed(err == EEXIST ? EIO : err);
    }
    if (!no_such_symlink(errno)) return failed(errno);
    return claim_by_empty_file(from, to, error);
}

bool StagedFile::ready(std::string* error) const {
    return !temp_.empty() || fail(error, "无法建立文件", target_, create_errno_);
}

bool StagedFile::commit(std::string* error) {
    if (!ready(error)) return false;
    if (!sync_to_disk(temp_)) return fail(error, "无法写入文件", target_, errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(error, "无法替换文件", target_, errno);
    temp_.clear();
    // The new name reaches the disk only with its folder.
    if (!sync_entry(target_)) return fail(error, "无法写入文件", target_, errno);
    return true;
}

StagedFile::Placed StagedFile::place_new(const fs::path& name, std::string* error) {
    if (!ready(error)) return Placed::failed;
    if (!synced_) {
        if (!sync_to_disk(temp_)) {
            fail(error, "无法写入文件", name, errno);
            return Placed::failed;
        }
        synced_ = true;
        step("placing");
    }
    const auto placed = [&] {
        temp_.clear();
        // The name survives a power cut only with its folder flushed: until
        // then nothing may be said done of it (the file keeps the name).
        if (!sync_folder(parent_of(name))) {
            fail(error, "无法写入文件夹", parent_of(name), errno);
            return Placed::failed;
        }
        return Placed::placed;
    };
    const auto refused = [&](int err) {
        if (err == EEXIST) return Placed::name_taken;
        fail(error, "无法建立文件", name, err);
        return Placed::failed;
    };
    int err = 0;
    if (move_to_free_name(temp_, name, &err)) return placed();
    return refused(err);
}

namespace {

// Whether `name` is ".<name><suffix>.<tag>-" and 12 hex digits: a sibling
// this file makes.
bool sibling_of_kind(const std::string& name, std::string_view suffix, std::string_view tag) {
    const size_t digits = name.size() - 12;
    return name.size() >= 1 + suffix.size() + tag.size() + 2 + 12 && name[0] == '.' &&
           name.compare(digits - 1, 1, "-") == 0 && name.compare(digits - 1 - tag.size(), tag.size(), tag) == 0 &&
           name[digits - 2 - tag.size()] == '.' &&
           name.compare(digits - 2 - tag.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name.find_first_not_of("0123456789abcdef", digits) == std::string::npos;
}

// A name of one step inside a folder.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The plain file `path` names, open and locked, when no living writer holds
// its lock; -1 otherwise, with `*missing` true when nothing has that name.
// The lock is exclusive; where locks follow the open mode a read-only
// descriptor takes none but a shared one, which a living writer's
// exclusive lock refuses all the same. `*sole` says whether it is
// exclusive: a shared one keeps writers out, not another clean-up.
int take_abandoned(const fs::path& path, bool* missing = nullptr, bool* sole = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (missing) *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int locked = 0;
        while ((locked = lock_file(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        const bool exclusive = locked == 0;
        if (locked != 0 && errno == EBADF)
            while ((locked = lock_file(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
            }
        // A lock taken means no living writer holds it; the name must still
        // be the file locked.
        if (locked == 0 && is_named_file(fd, path)) {
            if (sole) *sole = exclusive;
            return fd;
        }
    }
    ::close(fd);
    return -1;
}

// A name claimed by a symbolic link to a temporary file whose writer died
// before renaming it over the link. The file was complete and flushed
// before it claimed the name, so it takes the name now; a link whose file is
// gone is removed. A writer still alive holds its file's lock: left alone.
bool finish_linked_claim(const fs::path& folder, const fs::path& link, const std::string& target) {
    bool missing = false;
    const int fd = take_abandoned(folder / target, &missing);
    // Checked again now that the file is held (or known gone): a writer that
    // was renaming it has replaced the link.
    bool done = false;
    if (fd >= 0) {
        done = link_target(link) == target && ::rename((folder / target).c_str(), link.c_str()) == 0;
        ::close(fd);
    } else if (missing) {
        done = link_target(link) == target && ::unlink(link.c_str()) == 0;
    }
    return done;
}

// Whether `part`, a temporary file of this kind, is the one a write that
// claims `claimed` makes: a StagedFile of "<stem><suffix>" claims that name
// or a numbered one, "<stem>(<n>)<suffix>" (Workbook::save_new). Where a
// name is too long for the folder, the temporary file's name leaves out the
// name's first characters and a numbered name the stem's last ones: then
// what is left of each must fit the other.
bool part_made_for(const std::string& part, const std::string& claimed, std::string_view suffix, size_t longest) {
    const size_t tail = std::strlen(".part-") + 12;
    const std::string made = part.substr(1, part.size() - 1 - tail);
    const std::string stem = made.substr(0, made.size() - suffix.size());
    std::string whole = claimed.substr(0, claimed.size() - suffix.size()), unnumbered = whole;
    if (const size_t open = whole.rfind('('); whole.ends_with(')') && open != std::string::npos && open > 0 &&
                                              open + 2 < whole.size() &&
                                              whole.find_first_not_of("0123456789", open + 1) == whole.size() - 1)
        unnumbered.erase(open);
    if (stem == whole || stem == unnumbered) return true;
    const bool cut = part.size() + 3 >= longest;
    return cut && (whole.ends_with(stem) || unnumbered.ends_with(stem) || claimed.size() + 3 >= longest);
}

// A claim's note (claim_by_empty_file) whose writer died. Only a note this
// file could have made for the name it claims is read: its own name is that
// name's sibling, and the name is of this kind; any other is left as it is.
// The claimed name, when it still holds the empty file the note names by
// device and inode (one name on it, as a claim is made), is finished when
// the note names the temporary file made for that name: that file takes it,
// or, with the file gone, the claim is removed. An empty file there that the
// note cannot prove its claim (a kill between the claim and the note's last
// line, or a note naming any other file) may be anyone's: it stays, and its
// name goes to `kept`; without `kept` the note stays too, for a clean-up
// that can tell the person. False when the note stays.
bool finish_file_claim(const fs::path& folder, const fs::path& note, std::string_view suffix,
                       std::vector<std::string>* kept) {
    bool sole = false;
    const int fd = take_abandoned(note, nullptr, &sole);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t length = ::read(fd, text, sizeof text);
    std::vector<std::string> lines;
    std::string line;
    for (ssize_t i = 0; i < length; ++i)
        if (text[i] == '\n') lines.push_back(std::exchange(line, {}));
        else line += text[i];
    const size_t longest = longest_name(folder);
    const std::string note_name = note.filename().string();
    const bool complete = lines.size() >= 2;
    const std::string claimed = complete && plain_name(lines[0]) && lines[0].ends_with(suffix) &&
                                        note_name.size() > 12 &&
                                        note_name.substr(0, note_name.size() - 12) ==
                                            file_sibling_prefix(lines[0], "claim", longest)
                                    ? lines[0]
                                    : std::string();
    if (complete && claimed.empty()) {
        ::close(fd);
        return false;
    }
    // Only the temporary file made for the claimed name ever takes it.
    const std::string file = complete && plain_name(lines[1]) && sibling_of_kind(lines[1], suffix, "part") &&
                                     part_made_for(lines[1], claimed, suffix, longest)
                                 ? lines[1]
                                 : std::string();
    unsigned long long device = 0, inode = 0;
    char end = 0;
    const bool identified =
        lines.size() >= 3 && std::sscanf(lines[2].c_str(), "%llu %llu%c", &device, &inode, &end) == 2;
    struct stat st {};
    const bool empty_file = !claimed.empty() && ::lstat((folder / claimed).c_str(), &st) == 0 &&
                            S_ISREG(st.st_mode) && st.st_size == 0;
    const bool named = identified && empty_file && st.st_dev == device && st.st_ino == inode;
    bool done = true;
    if (named && st.st_nlink == 1 && !file.empty()) {
        bool missing = false;
        const int file_fd = take_abandoned(folder / file, &missing);
        if (file_fd >= 0) {
            done = ::rename((folder / file).c_str(), (folder / claimed).c_str()) == 0;
            ::close(file_fd);
        } else {
            // Gone may also mean taken by another clean-up holding the note
            // beside this one (shared locks): the claim then stays to it.
            done = missing && sole && ::unlink((folder / claimed).c_str()) == 0;
        }
    } else if (empty_file && (named || !identified)) {
        done = kept != nullptr;
        if (kept) kept->push_back(claimed);
    }
    if (done) ::unlink(note.c_str());
    ::close(fd);
    return done;
}

}  // namespace

bool remove_abandoned_file(const fs::path& path) {
    const int fd = take_abandoned(path);
    if (fd < 0) return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::vector<std::string> remove_abandoned_files(const fs::path& folder, std::string_view suffix,
                                                std::vector<std::string>* kept) {
    std::vector<std::string> removed, parts;
    std::vector<std::pair<std::string, std::string>> links;
    bool finished = false;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code link_ec;
        if (sibling_of_kind(name, suffix, "part")) {
            parts.push_back(std::move(name));
        } else if (sibling_of_kind(name, suffix, "claim")) {
            if (finish_file_claim(folder, it->path(), suffix, kept)) {
                removed.push_back(std::move(name));
                finished = true;
            }
        } else if (name.ends_with(suffix) && it->is_symlink(link_ec)) {
            // Only a link to a temporary file of this kind, in the folder,
            // is a claim.
            std::string target = link_target(it->path());
            if (plain_name(target) && sibling_of_kind(target, suffix, "part"))
                links.emplace_back(std::move(name), std::move(target));
        }
    }
    for (const auto& [name, target] : links) finished |= finish_linked_claim(folder, folder / name, target);
    if (finished) sync_to_disk(folder);
    for (const std::string& name : parts)
        if (remove_abandoned_file(folder / name)) removed.push_back(name);
    return removed;
}

namespace {

StepHook g_step_hook = nullptr;

void step(const char* name) {
    if (g_step_hook) g_step_hook(name);
}

}  // namespace

void set_step_hook(StepHook hook) { g_step_hook = hook; }

bool discard_folder(const fs::path& folder, const char* tag, std::string* error) {
    const fs::path aside = create_sibling(folder, tag, true);
    // Renaming a folder over an empty one replaces it in one step.
    if (aside.empty() || ::rename(folder.c_str(), aside.c_str()) != 0) {
        const bool reported = fail(error, "无法删除文件夹", folder, errno);
        if (!aside.empty()) ::rmdir(aside.c_str());
        return reported;
    }
    sync_to_disk(parent_of(folder));
    step("discarding");
    std::error_code ec;
    fs::remove_all(aside, ec);
    step("discarded");
    return true;
}

bool replace_folder(const fs::path& staging, const fs::path& target, std::string* error) {
    auto failed = [&](int err) { return fail(error, "无法替换文件夹", target, err); };
    // The staged files and folders on the disk before the swap relies on them.
    if (!sync_tree(staging)) return failed(errno);
    step("staged");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) {
        int err = 0;
        if (!move_to_free_name(staging, target, &err)) return failed(err);
        sync_to_disk(parent_of(target));
        step("exchanged");
        return true;
    }
    if (rename_flagged(staging, target, RENAME_EXCHANGE) == 0) {
        sync_to_disk(parent_of(target));
        step("exchanged");
        // The old content now lies under the staging name.
        std::string ignored;
        if (!discard_folder(staging, "discard", &ignored)) fs::remove_all(staging, ec);
        return true;
    }
    if (!no_such_rename(errno)) return failed(errno);

    // A file system without the exchange: two renames, the old content under
    // a name that the next start puts back should the second never happen.
    const fs::path old = create_sibling(target, "old", true);
    if (old.empty() || ::rename(target.c_str(), old.c_str()) != 0) {
        const bool reported = failed(errno);
        if (!old.empty()) ::rmdir(old.c_str());
        return reported;
    }
    step("aside");
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        const bool reported = failed(errno);
        ::rename(old.c_str(), target.c_str());
        return reported;
    }
    sync_to_disk(parent_of(target));
    step("exchanged");
    std::string ignored;
    if (!discard_folder(old, "discard", &ignored)) fs::remove_all(old, ec);
    return true;
}

}  // namespace platform::zip
