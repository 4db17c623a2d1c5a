/*
 * Implements the shared database routines: wrappers that pass SQL to Recordset and Connection,
 * conversions of dates into # literals, the paths of the year data sets, and checks and settings
 * of the permissions on a year's database. Each path helper builds on the one before it: the data
 * folder from the run folder, a year folder inside it, and that folder's vnzb.vk, which
 * connect_data_set opens with database_password(). The main connection is a function-local static,
 * so it is built on first use and lives until the program exits; connect_current_connection points
 * it at g_set_folder.
 */
#include "shell/db_access.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/password.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "platform/paths.h"

namespace shell {

void open_recordset_sql(Recordset& rs, const QString& sql) { rs.open(sql); }

void open_recordset_sql(Recordset& rs, const QString& sql, const QVariantList& params) { rs.open(sql, params); }

void execute_sql(Connection& c, const QString& sql) { c.execute(sql); }

void execute_sql(Connection& c, const QString& sql, const QVariantList& params) { c.execute(sql, params); }

QString get_run_dir() { return platform::run_dir(); }

// Worked example: "2015年12月1日" copies 2015, turns 年 into "-", copies 12, turns 月 into "-", copies
// 1 and stops at 日, giving "2015-12-1". 日 is tested before the dash is added, so it never becomes
// one, and anything after it is dropped.
QString date_text_to_sql_date(const QString& date_text) {
    QString out;
    out.reserve(date_text.size());
    for (qsizetype i = 0; i < date_text.size(); ++i) {
        const QChar c = date_text[i];
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        if (c == u'日') break;
        out += u'-';
        // A character outside the BMP is two UTF-16 units; skipping the low surrogate keeps it to
        // one dash.
        if (c.isHighSurrogate() && i + 1 < date_text.size()) ++i;  // one character, one dash
    }
    return out;
}

QString sql_date_literal(platform::text::OleDate date) {
    int y, m, d;
    platform::text::ymd_from_ole(date, y, m, d);
    // There is no zero padding, so 2015, 12, 1 gives "#2015-12-1#".
    return QStringLiteral("#%1-%2-%3#").arg(y).arg(m).arg(d);
}

QString database_password() {
    return read_setting(QStringLiteral("其他"), QStringLiteral("数据库密码"), platform::db::default_database_password());
}

QString template_database_path() { return get_run_dir() + QStringLiteral("Kvdata/sys/sysvnzb.vk"); }

QString data_folder_path() { return get_run_dir() + QStringLiteral("Kvdata/data/"); }
QString set_folder_path(const QString& folder) { return data_folder_path() + folder; }
QString year_database_path(const QString& folder) { return set_folder_path(folder) + QStringLiteral("/vnzb.vk"); }

bool give_year_database_permissions(const QString& database, const QString& folder) {
    const std::string own = QFile::encodeName(year_database_path(folder)).toStdString();
    struct stat st {};
    // The existing database lends its permissions only when stat finds a regular file there;
    // anything else falls back to the data folder.
    auto like = ::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? platform::zip::permissions_of(own)
                                                                     : std::nullopt;
    if (!like) {
        like = platform::zip::permissions_of(QFile::encodeName(data_folder_path()).toStdString());
        if (!like) return false;
        // Masking with 0666 drops the execute bits and any special bits: a data folder of 0775
        // gives 0664.
        like->bits &= 0666;
    }
    // This user, its owner, writes the books.
    like->bits |= S_IRUSR | S_IWUSR;
    return platform::zip::give_permissions(QFile::encodeName(database).toStdString(), *like);
}

QString year_permission_refusal(const QString& folder) {
    const QString folder_path = QDir::cleanPath(set_folder_path(folder));
    const QString database = QDir::cleanPath(year_database_path(folder));
    const auto refused = [](const QString& path) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        return ::stat(name.constData(), &st) == 0
                   ? kYearNotPermittedMessage.arg(QDir::toNativeSeparators(path), platform::text::owner_words(st.st_uid))
                   : QString();
    };
    const QByteArray file = QFile::encodeName(database);
    // The folder must let this user reach the file: stat fails there first.
    struct stat st {};
    // A stat failing for any reason other than EACCES, such as a missing file, gives "".
    if (::stat(file.constData(), &st) != 0) return errno == EACCES ? refused(folder_path) : QString();
    // SQLite opens the books for reading and writing.
    const int fd = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // Here the folder was reachable, so an EACCES names the database itself. refused() gives "" if
    // its own stat of the path fails.
    return errno == EACCES ? refused(database) : QString();
}

bool connect_data_set(Connection& c, const QString& folder, platform::db::OpenMode mode) {
    return c.open(year_database_path(folder), database_password(), mode);
}

Connection& current_connection() {
    static Connection main_connection;
    return main_connection;
}

bool connect_current_connection() {
    return connect_data_set(current_connection(), g_set_folder);
}

}  // namespace shell
