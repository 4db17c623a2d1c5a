#include "shell/db_access.h"

#include "platform/db/password.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "platform/paths.h"

namespace shell {

void open_recordset_sql(Recordset& rs, const QString& sql) { rs.open(sql); }

void open_recordset_sql(Recordset& rs, const QString& sql, const QVariantList& params) { rs.open(sql, params); }

void execute_sql(Connection& c, const QString& sql) { c.execute(sql); }

void execute_sql(Connection& c, const QString& sql, const QVariantList& params) { c.execute(sql, params); }

QString get_run_dir() { return platform::run_dir(); }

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
        if (c.isHighSurrogate() && i + 1 < date_text.size()) ++i;  // one character, one dash
    }
    return out;
}

QString sql_date_literal(platform::text::OleDate date) {
    int y, m, d;
    platform::text::ymd_from_ole(date, y, m, d);
    return QStringLiteral("#%1-%2-%3#").arg(y).arg(m).arg(d);
}

QString database_password() {
    return read_setting(QStringLiteral("其他"), QStringLiteral("数据库密码"), platform::db::default_database_password());
}

QString template_database_path() { return get_run_dir() + QStringLiteral("Kvdata/sys/sysvnzb.vk"); }

QString data_folder_path() { return get_run_dir() + QStringLiteral("Kvdata/data/"); }
QString set_folder_path(const QString& folder) { return data_folder_path() + folder; }
QString year_database_path(const QString& folder) { return set_folder_path(folder) + QStringLiteral("/vnzb.vk"); }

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
