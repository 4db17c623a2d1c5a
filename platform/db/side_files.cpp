#include "platform/db/side_files.h"

#include "platform/zip/regular_file.h"
#include "platform/zip/staging.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::db {

namespace {

constexpr const char* kGuardedVfs = "varnel";

sqlite3_vfs* g_system_vfs = nullptr;
sqlite3_vfs g_guarded;

bool hex_upper(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// The database a side file belongs to: `path` without its suffix, when the
// name is one of a side file.
std::optional<std::string> database_of_side_file(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"})
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return std::string(path.substr(0, path.size() - suffix.size()));
    constexpr size_t kSuper = 12;  // "-mj" and 9 hex digits
    if (name.size() > kSuper && name.substr(name.size() - kSuper, 3) == "-mj" &&
        hex_upper(name.substr(name.size() - 9)))
        return std::string(path.substr(0, path.size() - kSuper));
    return std::nullopt;
}

// The system's reason of this thread's last failed flush of a journal's
// folder: SQLite keeps none for it.
thread_local int g_failed_flush_error = 0;

int guarded_delete(sqlite3_vfs*, const char* path, int sync_dir) {
    g_failed_flush_error = 0;
    const auto database = path ? database_of_side_file(path) : std::nullopt;
    struct stat st {};
    if (!database || ::stat(database->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        sqlite3_log(SQLITE_IOERR_DELETE, "refused to delete %s: no side file of a database", path ? path : "");
        return SQLITE_IOERR_DELETE;
    }
    // `sync_dir` as SQLite asks: at synchronous=EXTRA the journal's removal,
    // which is the commit, is flushed to its folder. The flush is the
    // program's own, which takes a file system's answer that it flushes no
    // folders (EINVAL) as every other folder flush does.
    const int removed = g_system_vfs->xDelete(g_system_vfs, path, 0);
    if (removed != SQLITE_OK || !(sync_dir & 1)) return removed;
    if (platform::zip::sync_entry(path)) return SQLITE_OK;
    g_failed_flush_error = errno;
    return SQLITE_IOERR_DIR_FSYNC;
}

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

}  // namespace

const char* guarded_vfs() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_system_vfs = sqlite3_vfs_find(nullptr);
        // The system's VFS functions serve any copy of its structure (SQLite
        // itself registers several); only the deletion is ours.
        g_guarded = *g_system_vfs;
        g_guarded.zName = kGuardedVfs;
        g_guarded.pNext = nullptr;
        g_guarded.xDelete = guarded_delete;
        sqlite3_vfs_register(&g_guarded, 1);
    });
    return kGuardedVfs;
}

int journal_folder_flush_error() { return g_failed_flush_error; }

std::optional<QByteArray> super_journal_named(const QString& journal) {
    const platform::zip::RegularFile file(journal);
    if (!file.is_open()) return std::nullopt;
    const qint64 size = file.size();
    if (size < 16) return std::nullopt;
    const QByteArray trailer = file.read_at(size - 16, 16);
    if (trailer.size() != 16 || std::memcmp(trailer.constData() + 8, kJournalMagic, 8) != 0) return std::nullopt;
    const auto* t = reinterpret_cast<const unsigned char*>(trailer.constData());
    const quint32 length = quint32(t[0]) << 24 | quint32(t[1]) << 16 | quint32(t[2]) << 8 | t[3];
    if (length == 0 || length > size - 16) return std::nullopt;
    // SQLite reads no name longer than a path; the first part is enough to
    // tell which file it is.
    constexpr quint32 kShown = 4096;
    QByteArray name = file.read_at(size - 16 - length, std::min(length, kShown));
    if (const qsizetype nul = name.indexOf('\0'); nul >= 0) name.truncate(nul);
    return name;
}

bool journal_is_hot(const QString& journal) {
    const platform::zip::RegularFile file(journal);
    const QByteArray first = file.read_at(0, 1);
    return first.size() == 1 && first[0] != 0;
}

QString side_file_problem(const QString& database) {
    // SQLite follows links to the database and keeps the journal beside it.
    const QString real = QFileInfo(database).canonicalFilePath();
    if (real.isEmpty()) return {};
    const QString journal = real + QStringLiteral("-journal");
    const QFileInfo info(journal);
    if (!info.exists() && !info.isSymLink()) return {};
    if (info.isSymLink() || !info.isFile())
        return QStringLiteral("日志文件 %1 不是普通文件").arg(info.fileName());
    const auto super = super_journal_named(journal);
    if (!super) return {};
    if (journal_is_hot(journal))
        return QStringLiteral("日志文件 %1 指向另一个文件 %2")
            .arg(info.fileName(), QString::fromUtf8(super->left(200)));
    // Never rolled back as it stands; a later change would write its own
    // journal over the start of this one and leave the old name at the end.
    if (!QFile::remove(journal)) return QStringLiteral("无法删除日志文件 %1").arg(info.fileName());
    return {};
}

}  // namespace platform::db
