/*
 * Keeps, while a watch lives, a model of what a power cut would leave of one folder: the tree read
 * at the start, then updated by each successful fsync or fdatasync of a file or folder under it.
 * The process's own fsync and fdatasync pass each call to the next definition found through dlsym,
 * then hand the descriptor to flushed, which rereads that file's content or folder's entries into
 * the single global model under g_mutex, numbers the flush and calls the hook. cut and
 * run_cut_after build the model into a sibling folder ending in ".power-cut" and rename it over
 * the watched folder. FolderFlushAnswer sets atomics that make the wrappers fail folder flushes
 * before the real call.
 */
#include "support/power_cut.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A file or folder: its inode, and its birth time where the file system
// keeps one, so that an inode number used again is another file.
struct Key {
    unsigned long long ino = 0;
    // Birth fields stay 0 where statx gives no birth time, so such a file is told apart by its
    // inode alone.
    long long birth_s = 0;
    unsigned birth_ns = 0;
    // The defaulted comparison orders by inode, then birth seconds and nanoseconds, which lets Key
    // serve as a std::map key.
    auto operator<=>(const Key&) const = default;
};

struct Entry {
    Key key;
    unsigned mode = 0;  // type and permissions
    std::string link;   // a link's target
};

using Entries = std::map<std::string, Entry>;

// AT_SYMLINK_NOFOLLOW keys a link itself, not its target; with an empty name and AT_EMPTY_PATH it
// describes the descriptor `dir` itself.
bool key_of(int dir, const char* name, int flags, Key& key, unsigned& mode) {
    struct statx st {};
    if (::statx(dir, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    key.ino = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) {
        key.birth_s = st.stx_btime.tv_sec;
        key.birth_ns = st.stx_btime.tv_nsec;
    }
    mode = st.stx_mode;
    return true;
}

std::string read_all(int fd) {
    std::string out;
    char buffer[65536];
    // pread from offset 0 reads the whole file without moving the descriptor's own position, which
    // the program under test still uses.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, size_t(n));
        at += n;
    }
    return out;
}

// The entries of the open folder `dir` as they stand.
Entries read_entries(int dir) {
    Entries out;
    // A fresh descriptor for fdopendir, so closedir does not close the caller's `dir` and reading
    // starts at the first entry.
    const int own = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return out;
    DIR* d = ::fdopendir(own);
    if (!d) {
        ::close(own);
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        Entry entry;
        // An entry removed between readdir and statx is left out.
        if (!key_of(::dirfd(d), e->d_name, 0, entry.key, entry.mode)) continue;
        if (S_ISLNK(entry.mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(::dirfd(d), e->d_name, target, sizeof target);
            if (n < 0) continue;
            entry.link.assign(target, size_t(n));
        }
        out.emplace(name, std::move(entry));
    }
    ::closedir(d);
    return out;
}

std::string path_of_fd(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

bool write_whole(const fs::path& path, const std::string& bytes, unsigned mode) {
    // O_EXCL makes this fail on an existing file, so the tree being built must be new.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        ok = n > 0;
        if (ok) at += size_t(n);
    }
    // fchmod after writing sets the exact bits that the umask may have taken from the create mode.
    ok = ::fchmod(fd, mode & 07777) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

}  // namespace

struct PowerCut::Model {
    fs::path root;
    std::string root_text;  // canonical, as /proc names open files
    Key root_key;
    unsigned root_mode = 0;
    // Content is kept by Key, not by name, so a file renamed after its flush keeps its flushed
    // content.
    std::map<Key, Entries> entries;       // each folder's entries on the disk
    std::map<Key, std::string> contents;  // each file's content on the disk
    int flushes = 0;
    std::function<void(int)> hook;

    // The tree as it stands, as on the disk.
    void take(int dir, const Key& key) {
        Entries found = read_entries(dir);
        for (const auto& [name, e] : found) {
            // O_NOFOLLOW makes opening a link fail, so a link is kept only as an entry; O_NONBLOCK
            // keeps a FIFO from blocking the open.
            const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            if (S_ISDIR(e.mode))
                take(fd, e.key);
            else if (S_ISREG(e.mode))
                contents[e.key] = read_all(fd);
            ::close(fd);
        }
        entries[key] = std::move(found);
    }

    bool start() {
        std::error_code ec;
        // Canonical so it matches the paths /proc/self/fd gives in flushed.
        root_text = fs::canonical(root, ec).string();
        if (ec) return false;
        // Clearing both maps means a restart after cut models only the rebuilt tree.
        entries.clear();
        contents.clear();
        const int fd = ::open(root_text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = key_of(fd, "", AT_EMPTY_PATH, root_key, root_mode);
        if (ok) take(fd, root_key);
        ::close(fd);
        return ok;
    }

    bool build(const Key& key, unsigned mode, const fs::path& at, int depth) const {
        // Made 0700 so its entries can be written even when the recorded mode forbids it; the
        // recorded mode is set last.
        if (::mkdir(at.c_str(), 0700) != 0) return false;
        const auto found = entries.find(key);
        bool ok = true;
        // A folder without recorded entries (made since the start, never flushed) is built empty;
        // nesting deeper than 64 levels is built empty too.
        if (found != entries.end() && depth < 64)
            for (const auto& [name, e] : found->second) {
                const fs::path path = at / name;
                if (S_ISDIR(e.mode)) {
                    ok = build(e.key, e.mode, path, depth + 1) && ok;
                } else if (S_ISREG(e.mode)) {
                    const auto content = contents.find(e.key);
                    // A file with no recorded content (made since the start, never flushed) is
                    // written empty.
                    ok = write_whole(path, content == contents.end() ? std::string() : content->second, e.mode) && ok;
                } else if (S_ISLNK(e.mode)) {
                    ok = ::symlink(e.link.c_str(), path.c_str()) == 0 && ok;
                }
            }
        return ::chmod(at.c_str(), mode & 07777) == 0 && ok;
    }
};

namespace {

std::mutex g_mutex;
PowerCut::Model* g_model = nullptr;

// A flush of `fd` went through: what it flushed is now on the disk.
void flushed(int fd) {
    // The hook is copied out and run after the lock is released, so a hook that calls flushes or
    // write_durable does not lock g_mutex twice.
    std::function<void(int)> hook;
    int number = 0;
    {
        std::lock_guard lock(g_mutex);
        PowerCut::Model* m = g_model;
        if (!m) return;
        const std::string path = path_of_fd(fd);
        // Comparing against root_text plus '/' keeps a sibling such as "/a/b2" from counting under
        // root "/a/b".
        if (path != m->root_text && !path.starts_with(m->root_text + '/')) return;
        Key key;
        unsigned mode = 0;
        if (!key_of(fd, "", AT_EMPTY_PATH, key, mode)) return;
        if (S_ISREG(mode))
            m->contents[key] = read_all(fd);
        else if (S_ISDIR(mode))
            m->entries[key] = read_entries(fd);
        else
            return;
        // Flushes are numbered from 1, in the order they reach this point.
        number = ++m->flushes;
        hook = m->hook;
    }
    if (hook) hook(number);
}

// A file opened for writing only is read through a descriptor of its own.
void flushed_readable(int fd) {
    // errno is restored so the caller sees only what the system's call set.
    const int saved = errno;
    const int flags = ::fcntl(fd, F_GETFL);
    // read_all needs read access; opening /proc/self/fd/N gives a readable descriptor to the same
    // file.
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const int own = ::open(link, O_RDONLY | O_CLOEXEC);
        if (own >= 0) {
            flushed(own);
            ::close(own);
        }
    } else {
        flushed(fd);
    }
    errno = saved;
}

}  // namespace

PowerCut::PowerCut(const fs::path& root) : model_(std::make_unique<Model>()) {
    model_->root = root;
    std::lock_guard lock(g_mutex);
    // g_model is set only when the start succeeds; otherwise no flush is recorded and
    // write_durable returns false.
    if (model_->start()) g_model = model_.get();
}

PowerCut::~PowerCut() {
    std::lock_guard lock(g_mutex);
    // Clears the global only if it still points at this watch's model.
    if (g_model == model_.get()) g_model = nullptr;
}

int PowerCut::flushes() const {
    std::lock_guard lock(g_mutex);
    return model_->flushes;
}

void PowerCut::on_flush(std::function<void(int)> hook) {
    std::lock_guard lock(g_mutex);
    model_->hook = std::move(hook);
}

bool PowerCut::write_durable(const fs::path& into) const {
    std::lock_guard lock(g_mutex);
    return g_model == model_.get() && model_->build(model_->root_key, model_->root_mode, into, 0);
}

bool PowerCut::cut() {
    const fs::path into = model_->root_text + ".power-cut";
    std::error_code ec;
    fs::remove_all(into, ec);
    if (!write_durable(into)) return false;
    fs::remove_all(model_->root_text, ec);
    // On failure the watched folder may already be gone and the model stays registered.
    if (ec || ::rename(into.c_str(), model_->root_text.c_str()) != 0) return false;
    std::lock_guard lock(g_mutex);
    // The watch restarts from the tree the cut left.
    g_model = model_->start() ? model_.get() : nullptr;
    return g_model != nullptr;
}

namespace {

std::atomic<int> g_folder_flush_error{0};
std::atomic<int> g_folder_flushes_answered{0};
// Written before the error is set, and read only after a nonzero error is seen.
std::string g_answered_folder;  // canonical; empty: every folder

// Whether the flush of `fd` is to fail, as the file system answers it.
bool answer_folder_flush(int fd) {
    const int error = g_folder_flush_error.load();
    if (error == 0) return false;
    struct stat st {};
    // File flushes always go through; only folders are refused.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (!g_answered_folder.empty() && path_of_fd(fd) != g_answered_folder) return false;
    ++g_folder_flushes_answered;
    errno = error;
    return true;
}

}  // namespace

FolderFlushAnswer::FolderFlushAnswer(int error, const fs::path& folder) {
    std::error_code ec;
    g_answered_folder = folder.empty() ? std::string() : fs::canonical(folder, ec).string();
    g_folder_flushes_answered = 0;
    // Set last, so the wrappers never see the error with an old folder or count.
    g_folder_flush_error = error;
}

FolderFlushAnswer::~FolderFlushAnswer() { g_folder_flush_error = 0; }

int FolderFlushAnswer::answered() const { return g_folder_flushes_answered.load(); }

// The child's exit code carries the outcome: 0 when it stopped at flush `after` (or before any,
// for 0), 1 when the operation ended first, 3 when the tree could not be written. With after = 2,
// the hook exits on the second recorded flush with code 0, giving CutEnd::cut.
CutEnd run_cut_after(const fs::path& root, int after, const std::function<void()>& operation) {
    std::error_code ec;
    const fs::path watched = fs::canonical(root, ec);
    if (ec) return CutEnd::failed;
    const fs::path into = watched.string() + ".power-cut";
    fs::remove_all(into, ec);
    const pid_t child = ::fork();
    if (child < 0) return CutEnd::failed;
    if (child == 0) {
        // No clean-up of the parent's objects in the child.
        PowerCut watch(watched);
        if (after == 0) ::_exit(watch.write_durable(into) ? 0 : 3);
        watch.on_flush([&](int number) {
            // Exiting inside the wrapper, right after the real flush, means nothing the operation
            // does later is recorded.
            if (number == after) ::_exit(watch.write_durable(into) ? 0 : 3);
        });
        operation();
        ::_exit(watch.write_durable(into) ? 1 : 3);
    }
    int status = 0;
    // Code 3, a signal or a failed wait counts as failed before the watched folder is touched.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return CutEnd::failed;
    fs::remove_all(watched, ec);
    if (ec || ::rename(into.c_str(), watched.c_str()) != 0) return CutEnd::failed;
    return WEXITSTATUS(status) == 0 ? CutEnd::cut : CutEnd::ended;
}

}  // namespace testsupport

// The test program's fsync and fdatasync: the system's, and then the model
// learns what reached the disk.
extern "C" {

int fsync(int fd) {
    using Call = int (*)(int);
    // RTLD_NEXT finds the system's fsync behind this one; it is looked up once.
    static const Call real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fsync"));
    // A refused folder flush returns -1 before the real call, so nothing is flushed or recorded.
    if (testsupport::answer_folder_flush(fd)) return -1;
    const int rc = real(fd);
    if (rc == 0) testsupport::flushed_readable(fd);
    return rc;
}

int fdatasync(int fd) {
    using Call = int (*)(int);
    static const Call real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (testsupport::answer_folder_flush(fd)) return -1;
    const int rc = real(fd);
    if (rc == 0) testsupport::flushed_readable(fd);
    return rc;
}

}
