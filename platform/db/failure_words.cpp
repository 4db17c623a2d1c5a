/*
 * Turns write failures into the user's words. sqlite_failure_words maps a connection's extended
 * error code to one of the word texts, and for I/O errors it hands the system error number to
 * system_error_words. folder_write_problem checks a folder ahead of a write with access() and
 * statvfs(). with_failure_words puts the words on a line of their own after a message.
 */
#include "platform/db/failure_words.h"

#include "platform/db/side_files.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/system_words.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace platform::db {
namespace {

// Room kept free beyond what a write needs: the journal and the file system's own.
constexpr long long kSpareBytes = 4LL << 20;

QString folder_of(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

QString with_failure_words(const QString& message, const QString& words) {
    return words.isEmpty() ? message : message + QLatin1Char('\n') + words;
}

QString with_last_failure_words(const QString& message) {
    return with_failure_words(message, last_sql_failure_words());
}

QString system_error_words(int error, const QString& folder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return kDiskFullWords.arg(folder);
    case EACCES:
    case EPERM:
    case EROFS:
        return kNotWritableWords.arg(folder);
    default:
        return {};
    }
}

QString folder_write_problem(const QString& folder, long long needed_bytes) {
    const QByteArray name = QFile::encodeName(folder);
    // Only permission and read-only errnos count here; any other failure, such as a missing
    // folder, goes on to the space check.
    if (::access(name.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        return kNotWritableWords.arg(folder);
    struct statvfs fs {};
    if (::statvfs(name.constData(), &fs) == 0) {
        // Free space counts blocks open to ordinary users. For example, needing 1 MiB with the 4
        // MiB spare reports a full disk below 5 MiB free; a failing statvfs reports nothing.
        const long long free_bytes = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
        if (free_bytes < needed_bytes + kSpareBytes) return kDiskFullWords.arg(folder);
    }
    return {};
}

QString sqlite_failure_words(sqlite3* db, const QString& path) {
    if (!db) return {};
    const int code = sqlite3_extended_errcode(db);
    const QString folder = folder_of(path);
    // The low byte of an extended code is its primary code, so SQLITE_IOERR_DIR_FSYNC lands in the
    // SQLITE_IOERR case.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kHeldWords;
    case SQLITE_FULL:
        return kDiskFullWords.arg(folder);
    case SQLITE_READONLY:
        if (code == SQLITE_READONLY_DBMOVED) return kFileReplacedWords.arg(path);
        return kNotWritableWords.arg(folder);
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return kNotWritableWords.arg(folder);
    case SQLITE_IOERR: {
        int error = sqlite3_system_errno(db);
        // The engine gives no errno for a failed folder flush, so the number comes from
        // journal_folder_flush_error instead.
        if (error == 0 && code == SQLITE_IOERR_DIR_FSYNC) error = journal_folder_flush_error();
        const QString words = system_error_words(error, folder);
        if (!words.isEmpty()) return words;
        // With still no number, the engine's text for the code serves as the reason.
        return kReadWriteWords.arg(path, error ? platform::text::system_words(error)
                                               : QString::fromUtf8(sqlite3_errstr(code)));
    }
    default:
        return {};
    }
}

}  // namespace platform::db
