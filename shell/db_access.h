#pragma once
// The shared database routines: every SQL text of the program runs through
// open_recordset_sql or execute_sql. Neither reports failure to its caller:
// a failure goes to the SQL error box (platform/db/sql_error_box.h) and the
// caller goes on. Code that must know (a change made in one transaction)
// uses the boolean calls of platform::db::Connection and Recordset, which
// report to the same box.
#include <QString>
#include <QVariantList>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"
#include "platform/db/sql_text.h"
#include "platform/text/dates.h"

namespace shell {

using platform::db::Connection;
using platform::db::Recordset;
using platform::db::Transaction;

// Opens the recordset with a query, closing it first when open. On failure
// the recordset stays closed (record count 0, at its end, reads leave their
// variables unchanged) and the error box shows the text.
void open_recordset_sql(Recordset& rs, const QString& sql);
void open_recordset_sql(Recordset& rs, const QString& sql, const QVariantList& params);

// Executes one statement on the connection; failures go to the error box.
void execute_sql(Connection& c, const QString& sql);
void execute_sql(Connection& c, const QString& sql, const QVariantList& params);

// The program's run folder, with a trailing "/".
QString get_run_dir();

// "2015年12月1日" → "2015-12-1", for use between # signs. Characters are
// copied until "日"; every other non-ASCII character becomes "-". A text
// already in that form comes back unchanged.
QString date_text_to_sql_date(const QString& date_text);

// The SQL date literal of a program date: 42339 → "#2015-12-1#".
QString sql_date_literal(platform::text::OleDate date);

// The database password of the template and every data set: the setting
// section "其他", key "数据库密码" of Kvdata/sys/set.ini, or the default
// when the file lacks the key. Never the default for a file that could not
// be read: the start ends on one (settings_readable_at_start), and one that
// can no longer be read gives what was read of it.
QString database_password();

// Where the year data sets lie: <run folder>Kvdata/data/ (trailing "/"),
// one year folder <name>(<yyyy>) in it, and that folder's database vnzb.vk.
QString data_folder_path();
QString set_folder_path(const QString& folder);
QString year_database_path(const QString& folder);
// The template database every new set is copied from: <run folder>Kvdata/sys/sysvnzb.vk.
QString template_database_path();

// In a data folder that several OS users share, a year made or replaced by
// one of them stays open to the others whatever that user's umask: the
// database that a restore, a year end or 新建 puts into the year folder
// `folder` is given the permissions of the year's database it replaces, or,
// where there is none, those of the data folder less its execute bits; its
// owner, this user, may always read and write it. (The
// year folder itself takes those of the folder it replaces, or of the data
// folder: platform::zip::create_sibling.) False, with errno set, when they
// could not be given.
bool give_year_database_permissions(const QString& database, const QString& folder);

// %1: the year folder or its database, %2: its owner (the OS user's name, or
// the number where the system has none).
inline const QString kYearNotPermittedMessage =
    QStringLiteral("本用户没有权限打开 %1（它属于操作系统用户 %2），所以无法打开这个年度的账套。"
                   "请让用户 %2 或管理员给本用户读写它的权限。");
// Why the year folder's database cannot be opened when the cause is a
// permission this OS user lacks on the folder or the database (EACCES):
// kYearNotPermittedMessage naming the one refused; "" for any other cause.
QString year_permission_refusal(const QString& folder);

// Connects to the year folder's database with that password (read-only when
// `mode` says so, as for earlier years that are only read).
bool connect_data_set(Connection& c, const QString& folder,
                      platform::db::OpenMode mode = platform::db::OpenMode::ReadWrite);

// The current year's main connection: the one the main window, the main
// menu's undo, reinitialise and renumber actions, and the windows without a
// connection of their own work on. It lives as long as the program; windows
// reach it here rather than through the main window.
Connection& current_connection();
// Connects the main connection to the year data set named by g_set_folder
// (closing it first when open); whether it connected.
bool connect_current_connection();

}  // namespace shell
