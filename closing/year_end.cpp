/*
 * Carries out the year end declared in year_end.h over the closing's SQLite connection.
 * begin_year_end takes the next year's hold and picks the branch from whether the next year's
 * folder exists. For the copy branch it stages an emptied template copy, then attaches the next
 * year's file as nextyear. write_year_end runs one branch's statements through that schema inside
 * the caller's transaction. finish_year_end or abandon_year_end detaches it and moves or removes
 * the staging folder. A YearEnd carries the state between these calls, so they run in that order
 * on one connection.
 */
#include "closing/year_end.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include "platform/db/failure_words.h"
#include "platform/zip/staging.h"
#include "shell/account_sets.h"
#include "shell/db_access.h"
#include "shell/interrupted_work.h"
#include "shell/login_context.h"

namespace closing {

namespace {

namespace fs = std::filesystem;

// The name the next year's file is attached under; every statement here reaches its tables through
// it.
constexpr const char* kSchema = "nextyear";

// One statement in SQLite's own dialect with text parameters: the statements
// name the attached file's tables, which the translator leaves alone only in
// its own forms.
bool raw(Connection& c, const QString& sql, const QStringList& texts = {}) {
    // Prepares the whole text as one statement, binds the texts to ?1, ?2 and so on in order, and
    // steps until no more rows come back. It returns true only when the last step gives
    // SQLITE_DONE, so a failed prepare or an error part-way gives false.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK)
        return false;
    QList<QByteArray> values;
    for (const QString& t : texts) values << t.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy each value, so the byte arrays need not outlive the
    // statement.
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, values[i].constData(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Returns the first column of every row as text. A NULL value becomes an empty string, and a
// statement that cannot be prepared gives an empty list.
QStringList column_texts(Connection& c, const QString& sql) {
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

// Double-quotes an identifier and doubles any quote inside it: a"b becomes "a""b".
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

// The next year's tables: every table of its own but the password's.
QStringList next_tables(Connection& c) {
    return column_texts(c, QStringLiteral("select name from %1.sqlite_master where type='table' and name not like "
                                          "'sqlite_%' and name<>'__password_verifier' order by name")
                               .arg(kSchema));
}

// The columns a table of the next year shares with the current year's.
QString shared_columns(Connection& c, const QString& table) {
    const QStringList mine = column_texts(c, QStringLiteral("select name from pragma_table_info(%1,'main')").arg(
                                                 QLatin1Char('\'') + QString(table).replace('\'', "''") + QLatin1Char('\'')));
    const QStringList next = column_texts(c, QStringLiteral("select name from pragma_table_info(%1,'%2')")
                                                 .arg(QLatin1Char('\'') + QString(table).replace('\'', "''") +
                                                          QLatin1Char('\''),
                                                      QString::fromLatin1(kSchema)));
    QStringList both;
    // Keeps the next year's column order and keeps a column only where main has the same name:
    // next (a,b,c) and main (b,c,d) give "b","c".
    for (const QString& col : next)
        if (mine.contains(col)) both << quoted(col);
    return both.join(',');
}

bool copy_table(Connection& c, const QString& table, const QString& where = {}) {
    const QString cols = shared_columns(c, table);
    // With no shared column there is nothing to copy, and that counts as success instead of an
    // insert with an empty column list.
    if (cols.isEmpty()) return true;
    // where carries its own leading space: with " where 摘要='结转下年'" only those rows are copied.
    return raw(c, QStringLiteral("insert into %1.%2(%3) select %3 from main.%2%4")
                      .arg(QString::fromLatin1(kSchema), quoted(table), cols, where));
}

bool attach(Connection& c, const QString& file) {
    // The file path is a bound parameter, so its characters need no quoting.
    if (!raw(c, QStringLiteral("attach database ? as %1").arg(kSchema), {file})) return false;
    // Both files commit together only with rollback journals; the next
    // year's commit is as durable as the closed year's (see
    // platform/db/connection.cpp).
    if (!raw(c, QStringLiteral("pragma %1.journal_mode=DELETE").arg(kSchema)) ||
        !raw(c, QStringLiteral("pragma %1.synchronous=EXTRA").arg(kSchema)) ||
        column_texts(c, QStringLiteral("select count(*) from %1.sqlite_master").arg(kSchema)).isEmpty()) {
        // Reading the attached file's sqlite_master proves it can be read. On any failure it is
        // detached again, so false leaves the connection unchanged.
        raw(c, QStringLiteral("detach database %1").arg(kSchema));
        return false;
    }
    return true;
}

// The template's copy in the staging folder, its own rows removed. The
// copy, the staging folder and its name in the data folder are on the disk
// before the closing commits: a power cut after the commit must find the
// next year staged for the next start to move into place.
bool stage_copy(const fs::path& staging, const QString& next_folder) {
    // The same file name under the staging folder is what begin_year_end attaches.
    const QString file = QString::fromStdString((staging / "vnzb.vk").string());
    // The next year is as open to the data folder's other OS users as the
    // data folder is (its folder so by create_sibling).
    if (!QFile::copy(shell::template_database_path(), file) || !shell::give_year_database_permissions(file, next_folder))
        return false;
    // The copy is emptied on a connection of its own, opened with the set's password, before it is
    // ever attached.
    Connection n;
    if (!n.open(file, shell::database_password())) return false;
    const QStringList tables = column_texts(
        n, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' and "
                          "name<>'__password_verifier'"));
    // Every delete is committed together; a failed delete returns before the commit.
    shell::Transaction empty(n);
    for (const QString& t : tables)
        if (!raw(n, QStringLiteral("delete from %1").arg(quoted(t)))) return false;
    // Resets the autoincrement counters so the next year's rows number from the start. Its result
    // is ignored because sqlite_sequence exists only when some table uses AUTOINCREMENT.
    raw(n, QStringLiteral("delete from sqlite_sequence"));
    const bool ok = empty.commit();
    n.close();
    // The tree is synced after the commit, so the emptied copy is on the disk before the closing's
    // own commit.
    return ok && platform::zip::sync_tree(staging);
}

// The first day of the given year as ISO text; callers pass the closed year plus one.
QString first_of_year(int year) {
    platform::text::OleDate d = 0;
    platform::text::ole_from_ymd(year, 1, 1, d);
    return platform::text::ole_to_iso(d);
}

// Fills the freshly emptied copy. Every next-year table except the four in kEmpty is copied from
// main on its shared columns, and 明细账 and 总账库 take only their 结转下年 rows. Then closing balances
// become opening ones with the period totals zeroed, 账务初始化 is filled from 科目余额表, the start date
// and period move to the new year's first day, and the ledger rows become 年初余额. The first failure
// skips every later step.
bool write_copy_branch(Connection& c, const YearEnd& ye) {
    const QString ny = QString::fromLatin1(kSchema);
    const QString d = first_of_year(ye.year + 1);
    static const QStringList kEmpty = {QStringLiteral("凭证库"), QStringLiteral("出库单"), QStringLiteral("日记账库"),
                                       QStringLiteral("账务初始化")};
    bool ok = true;
    for (const QString& t : next_tables(c)) {
        if (!ok) break;
        if (kEmpty.contains(t)) continue;
        if (t == QStringLiteral("明细账") || t == QStringLiteral("总账库"))
            ok = copy_table(c, t, QStringLiteral(" where 摘要='结转下年'"));
        else
            ok = copy_table(c, t);
    }
    const QStringList statements = {
        QStringLiteral("update %1.科目余额表 set 数量年初=数量,年初余额=余额,方向年初=方向,数量借=0,借方累计=0,数量贷=0,贷方累计=0"),
        QStringLiteral("insert into %1.账务初始化 select * from %1.科目余额表"),
        QStringLiteral("update %1.基本信息 set 启用日期=?1,会计期间=?1"),
        QStringLiteral("update %1.明细账 set 凭证日期=?1,摘要='年初余额'"),
        QStringLiteral("update %1.总账库 set 凭证日期=?1,摘要='年初余额'"),
    };
    for (const QString& s : statements) {
        if (!ok) break;
        // A date is bound only where a statement uses ?1, and each use of ?1 in it takes that one
        // date.
        ok = raw(c, s.arg(ny), s.contains(QLatin1String("?1")) ? QStringList{d} : QStringList{});
    }
    return ok;
}

// Rebuilds an existing next year in place. It empties its journal, initialisation, ledgers and
// balances, deletes its automatic carry-forward vouchers, marks the rest unposted and resets its
// period to its start date. The closed year's balances then become opening balances, leaf accounts
// without a balance get zero rows, and the ledgers get the carried-over rows plus zero rows, dated
// the new year's first day with voucher number 9999. Accounts new in the closed year's chart are
// appended. Later inserts read tables filled earlier, so the order matters.
bool write_renewal_branch(Connection& c, const YearEnd& ye) {
    const QString d = first_of_year(ye.year + 1);
    const QStringList statements = {
        QStringLiteral("delete from %1.日记账库"),
        QStringLiteral("delete from %1.账务初始化"),
        QStringLiteral("delete from %1.总账库"),
        QStringLiteral("delete from %1.明细账"),
        QStringLiteral("delete from %1.凭证库 where 摘要1='自动结转凭证'"),
        QStringLiteral("update %1.凭证库 set 登账='-'"),
        QStringLiteral("delete from %1.科目余额表"),
        QStringLiteral("update %1.基本信息 set 会计期间=启用日期"),
        // The closed year's balances open the year.
        QStringLiteral("insert into %1.科目余额表(科目,数量年初,年初余额,方向年初,余额,方向,数量) "
                       "select 科目,数量,余额,方向,余额,方向,数量 from main.科目余额表 order by rowid"),
        QStringLiteral("insert into %1.账务初始化 select * from %1.科目余额表"),
        // Leaves of its own chart without a balance; a chart row without a
        // parent names no parent.
        QStringLiteral("insert into %1.账务初始化(科目,数量年初,年初余额,方向年初,数量借,借方累计,数量贷,贷方累计) "
                       "select 科目名称,0,0,'平',0,0,0,0 from %1.会计科目 where 科目名称 not in (select 科目 from "
                       "%1.账务初始化) and 科目名称 not in (select 上级科目 from %1.会计科目 where 上级科目 is not null)"),
        QStringLiteral("insert into %1.明细账(科目,数量借,借方,数量贷,贷方) select 科目,数量借,借方,数量贷,贷方 from "
                       "main.明细账 where 摘要='结转下年' order by 编号"),
        QStringLiteral("insert into %1.明细账(科目,数量借,借方,数量贷,贷方) select 科目,0,0,0,0 from %1.账务初始化 "
                       "where 科目 not in (select 科目 from %1.明细账)"),
        QStringLiteral("update %1.明细账 set 凭证日期=?1,摘要='年初余额',凭证编号=9999"),
        QStringLiteral("insert into %1.总账库(科目,借方,贷方) select 科目,借方,贷方 from main.总账库 where "
                       "摘要='结转下年' order by 编号"),
        QStringLiteral("insert into %1.总账库(科目,借方,贷方) select 科目,0,0 from %1.账务初始化 where 科目 not in "
                       "(select 科目 from %1.总账库) and instr(科目,'\\')=0"),
        QStringLiteral("update %1.总账库 set 凭证日期=?1,摘要='年初余额',凭证编号=9999"),
        // Accounts the closed year added to its chart.
        QStringLiteral("insert into %1.会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,数量,系统预设,科目级别) "
                       "select 科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,数量,系统预设,科目级别 from "
                       "main.会计科目 where 科目名称 not in (select 科目名称 from %1.会计科目) order by rowid"),
    };
    // The first failing statement ends the branch with false; the caller's transaction decides
    // what is kept.
    for (const QString& s : statements)
        if (!raw(c, s.arg(QString::fromLatin1(kSchema)),
                 s.contains(QLatin1String("?1")) ? QStringList{d} : QStringList{}))
            return false;
    return true;
}

// Does nothing without a staging folder. Removal errors are swallowed through ec, and the path is
// cleared either way so no later call removes it again.
void remove_staging(YearEnd& ye) {
    if (ye.staging.empty()) return;
    std::error_code ec;
    fs::remove_all(ye.staging, ec);
    ye.staging.clear();
}

}  // namespace

QString renewal_message(const QString& next_folder, int next_year) {
    return QStringLiteral("%1 套账已经存在，由于你更改了以前年度数据，所以(%2)年的套账将重新从1月份开始以新的结转数记帐。")
        .arg(next_folder)
        .arg(next_year);
}

YearEndStart begin_year_end(Connection& c, const QString& folder, int year, const YearEndHooks& hooks, YearEnd& ye) {
    // Every field is reset, so a YearEnd from an earlier attempt brings in no staging path, hold
    // or reason.
    ye = {};
    ye.year = year;
    ye.next_folder = shell::year_folder(shell::set_name_of_folder(folder), year + 1);
    ye.next_hold = std::make_shared<shell::ProgramHold>(ye.next_folder);
    // A hold refused because another program has the books gives HeldElsewhere with no reason. Any
    // other refusal gives CannotStage with the hold's own words, and the hold is dropped in both
    // cases.
    if (!ye.next_hold->ok()) {
        const bool elsewhere = ye.next_hold->result() == shell::HoldResult::held_elsewhere;
        if (!elsewhere) ye.failure_reason = ye.next_hold->refusal();
        ye.next_hold.reset();
        return elsewhere ? YearEndStart::HeldElsewhere : YearEndStart::CannotStage;
    }
    const fs::path target = shell::set_folder_path(ye.next_folder).toStdString();
    std::error_code ec;
    // symlink_status does not follow links, so a link under the next year's name is seen as a link
    // and refused below.
    const fs::file_status status = fs::symlink_status(target, ec);
    // Anything standing under the name that shell does not accept as a year folder ends the start
    // before anything is changed.
    if (fs::exists(status) && !shell::year_folder_exists(ye.next_folder)) return YearEndStart::NotAFolder;
    if (fs::is_symlink(status)) return YearEndStart::NotAFolder;
    QString file;
    if (fs::exists(status)) {
        ye.branch = YearEndBranch::Renewal;
        if (hooks.inform) hooks.inform(renewal_message(ye.next_folder, year + 1));
        // The waits go through the hooks, so a caller that sets none waits not at all.
        if (hooks.sleep_ms) hooks.sleep_ms(2000);
        file = shell::year_database_path(ye.next_folder);
        // The next year must be one of ours before it is attached.
        Connection check;
        // Opening it with the set's password on a separate connection tests the file before it is
        // joined to the closing's connection.
        if (!check.open(file, shell::database_password())) return YearEndStart::CannotAttach;
    } else {
        ye.branch = YearEndBranch::Copy;
        if (hooks.sleep_ms) hooks.sleep_ms(3000);
        // An empty path means the staging folder could not be made.
        ye.staging = platform::zip::create_sibling(target, shell::kYearEndCopyTag, true);
        if (ye.staging.empty() || !stage_copy(ye.staging, ye.next_folder)) {
            remove_staging(ye);
            // The reason is worked out from the data folder and the template file's size in bytes.
            ye.failure_reason = platform::db::folder_write_problem(shell::data_folder_path(),
                                                            QFileInfo(shell::template_database_path()).size());
            return YearEndStart::CannotStage;
        }
        file = QString::fromStdString((ye.staging / "vnzb.vk").string());
    }
    // Both branches attach the same way; a failure here removes a staged copy.
    if (!attach(c, file)) {
        remove_staging(ye);
        return YearEndStart::CannotAttach;
    }
    ye.attached = true;
    return YearEndStart::Ready;
}

bool write_year_end(Connection& c, const YearEnd& ye) {
    if (!ye.attached) return false;
    // Refused before any statement runs when begin_year_end did not attach.
    return ye.branch == YearEndBranch::Copy ? write_copy_branch(c, ye) : write_renewal_branch(c, ye);
}

bool finish_year_end(Connection& c, YearEnd& ye) {
    // The detach result is not checked: the commit has already happened.
    if (ye.attached) raw(c, QStringLiteral("detach database %1").arg(kSchema));
    ye.attached = false;
    // The renewal branch wrote into the final file, so there is nothing to move.
    if (ye.branch == YearEndBranch::Renewal) return true;
    const fs::path target = shell::set_folder_path(ye.next_folder).toStdString();
    std::string error;
    // Only onto a free name: whatever stood there would be set aside.
    std::error_code ec;
    // If anything now stands under the final name, the move is refused and the staging folder
    // stays for the next start.
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    // After a move the staging path and the hold are cleared, so a later abandon_year_end removes
    // nothing.
    if (!platform::zip::replace_folder(ye.staging, target, &error)) return false;
    ye.staging.clear();
    ye.next_hold.reset();
    return true;
}

void abandon_year_end(Connection& c, YearEnd& ye) {
    // The file is detached before its staging folder is removed.
    if (ye.attached) raw(c, QStringLiteral("detach database %1").arg(kSchema));
    ye.attached = false;
    remove_staging(ye);
    ye.next_hold.reset();
}

}  // namespace closing
