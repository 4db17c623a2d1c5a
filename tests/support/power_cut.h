#pragma once
// A power cut in a test: after it, the disk holds only what was flushed.
//
// The library defines fsync and fdatasync for the test program that links
// it (SQLite, Qt and the program's own code call them through the program's
// symbols) and always passes them on to the system. While a PowerCut lives,
// it also keeps what a power cut would leave of the folder it watches, by the
// rule a POSIX file system promises:
//   - the tree as it stands when the watch begins counts as on the disk;
//   - a file's content reaches the disk with a flush of that file (its
//     content as it stands then); a file never flushed keeps its content of
//     the start, or none when it was made since;
//   - a folder's entries (names made, renamed, removed) reach the disk with a
//     flush of that folder (its entries as they stand then); a folder never
//     flushed keeps its entries of the start, or none when made since.
// Files are told apart by inode (and birth time, where the file system keeps
// it); only flushes of what lies under the watched folder count.
//
// A test cuts the power with cut() once nothing holds a file of the tree
// open, or runs an operation in a child process cut after a chosen flush
// (run_cut_after), and then opens the books as the cut left them: SQLite
// rolls back a journal that came back.
#include <filesystem>
#include <functional>
#include <memory>

namespace testsupport {

class PowerCut {
public:
    // Watches `root` (an existing folder). One watch at a time.
    explicit PowerCut(const std::filesystem::path& root);
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // The flushes of files and folders under the watched folder so far.
    int flushes() const;
    // Writes the tree a power cut now would leave into `into` (made here,
    // must not exist). False when it could not be written.
    bool write_durable(const std::filesystem::path& into) const;
    // The power cut: the watched folder is replaced by what the cut leaves,
    // and the watch starts again from it. False when it could not be done.
    bool cut();
    // Called after each flush under the watch, with its number (from 1).
    void on_flush(std::function<void(int)> hook);

    struct Model;

private:
    std::unique_ptr<Model> model_;
};

// A file system that refuses to flush folders: while it lives, every flush
// (fsync, fdatasync) of a folder fails with `error` without flushing, as
// some network and FUSE file systems answer EINVAL; only those of `folder`
// (an existing folder) when one is given. One at a time; in test programs
// that link this library.
class FolderFlushAnswer {
public:
    explicit FolderFlushAnswer(int error, const std::filesystem::path& folder = {});
    ~FolderFlushAnswer();
    FolderFlushAnswer(const FolderFlushAnswer&) = delete;
    FolderFlushAnswer& operator=(const FolderFlushAnswer&) = delete;
    // The folder flushes answered so far.
    int answered() const;
};

enum class CutEnd {
    cut,     // the power went right after flush `after`
    ended,   // the operation ended with fewer flushes; the cut came at its end
    failed,  // the child could not run or write the tree
};
// Runs `operation` in a child process with `root` watched, and cuts the
// power right after its flush number `after` (0: before the first). When it
// returns, `root` holds what the cut left.
CutEnd run_cut_after(const std::filesystem::path& root, int after, const std::function<void()>& operation);

}  // namespace testsupport
