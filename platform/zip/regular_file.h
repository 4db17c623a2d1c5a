#pragma once
// Reading a file that came from elsewhere, or that such a file names (a
// picture a template points to, a journal a super-journal lists): only a
// regular file is read, its opening never waits (a FIFO or a terminal would
// hold the caller until someone writes to it), and no more than a bound is
// read from it.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::zip {

// A regular file open for reading, or nothing: opened without blocking and
// taken only when the file opened is a regular one (checked on the opened
// file, so that nothing can be swapped in between).
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    qint64 size() const { return size_; }
    // Up to `count` bytes from `offset` (fewer at the end of the file or on
    // a read error).
    QByteArray read_at(qint64 offset, qint64 count) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// The whole content of the regular file at `path`; nothing when it is no
// regular file, cannot be read or is larger than `max_bytes`.
std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes);

}  // namespace platform::zip
