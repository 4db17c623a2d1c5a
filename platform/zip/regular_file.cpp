#include "platform/zip/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::zip {

RegularFile::RegularFile(const QString& path) {
    if (path.isEmpty()) return;
    const QByteArray name = QFile::encodeName(path);
    // Looked at first so that nothing but a regular file is even opened (the
    // opening of some devices does something); then checked again on the
    // file opened.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = qint64(st.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray RegularFile::read_at(qint64 offset, qint64 count) const {
    QByteArray out;
    if (fd_ < 0 || offset < 0 || count <= 0) return out;
    out.resize(qsizetype(count));
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, out.data() + got, size_t(count - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    out.truncate(qsizetype(got));
    return out;
}

std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes) {
    const RegularFile file(path);
    if (!file.is_open() || file.size() > max_bytes) return std::nullopt;
    // One byte more than the bound tells a file that grew since.
    QByteArray bytes = file.read_at(0, std::min(file.size(), max_bytes) + 1);
    if (bytes.size() > max_bytes) return std::nullopt;
    return bytes;
}

}  // namespace platform::zip
