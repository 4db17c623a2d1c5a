/*
 * Reads the ledger tables and the chart 会计科目 for the ledger window. The rows of one account, or of
 * its descendants, become LedgerRow values ordered by date and 编号. Single queries answer which
 * book an account gets, how many sub-accounts it has, and which accounts are siblings or cash and
 * bank accounts. The date checks use no database. Recordsets live only inside the function that
 * opens them.
 */
#include "books/ledger_query.h"

#include "accounts/opening_balances.h"
#include "platform/db/sql_text.h"
#include "platform/text/names.h"
#include "shell/db_access.h"

namespace books {

namespace {

// One row of 明细账 (with its voucher number and quantities) or of 总账库.
LedgerRow read_row(shell::Recordset& rs, bool detail) {
    // Columns not read here keep LedgerRow's defaults, so 总账库 rows carry a voucher number and
    // quantities of 0.
    LedgerRow r;
    rs.read_int(QStringLiteral("编号"), r.id);
    rs.read_date(QStringLiteral("凭证日期"), r.date);
    rs.read_text(QStringLiteral("摘要"), r.summary);
    rs.read_text(QStringLiteral("科目"), r.account);
    rs.read_double(QStringLiteral("借方"), r.debit);
    rs.read_double(QStringLiteral("贷方"), r.credit);
    if (detail) {
        rs.read_int(QStringLiteral("凭证编号"), r.voucher_number);
        rs.read_double(QStringLiteral("数量借"), r.quantity_debit);
        rs.read_double(QStringLiteral("数量贷"), r.quantity_credit);
    }
    return r;
}

}  // namespace

std::vector<LedgerRow> read_ledger_rows(Connection& c, const QString& account, OleDate from, OleDate to,
                                        LedgerTable table) {
    const bool detail = table == LedgerTable::detail;
    // The dates go into the statement as literals and only the account is a bound value; both ends
    // of the date range are included.
    const QString sql =
        (detail ? QStringLiteral("SELECT 编号,凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方 FROM 明细账")
                : QStringLiteral("SELECT 编号,凭证日期,摘要,科目,借方,贷方 FROM 总账库")) +
        QStringLiteral(" where 凭证日期>=") + shell::sql_date_literal(from) + QStringLiteral(" and 凭证日期<=") +
        shell::sql_date_literal(to) + QStringLiteral(" and 科目=? order by 凭证日期,编号");
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, sql, {account});
    std::vector<LedgerRow> rows;
    for (; !rs.eof(); rs.move_next()) rows.push_back(read_row(rs, detail));
    return rows;
}

std::vector<LedgerRow> read_rows_under(Connection& c, const QString& account, OleDate from, OleDate to) {
    // No account name holds a control character, and a NUL would end the
    // statement's text inside SQLite.
    if (platform::text::has_control_characters(account)) return {};
    // The names below the account sort, byte by byte in GB18030 as the
    // column does, from "<account>\" to just before "<account>]": that range
    // alone is what the account index is asked for (with the dates in the
    // statement too the engine may walk the whole year by date instead); the
    // pattern keeps the meaning and the dates are checked on the rows.
    const QString sql =
        QStringLiteral("SELECT 编号,凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方 FROM 明细账 where 科目>=? and "
                       "科目<? and 科目 like '") +
        platform::db::like_escape(account + u'\\') + QStringLiteral("%' escape '!' order by 凭证日期,编号");
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, sql, {account + u'\\', account + u']'});
    std::vector<LedgerRow> rows;
    for (; !rs.eof(); rs.move_next()) {
        LedgerRow r = read_row(rs, true);
        // The dates are checked here, with both ends included as in read_ledger_rows, because the
        // statement carries none.
        if (r.date >= from && r.date <= to) rows.push_back(std::move(r));
    }
    return rows;
}

bool ledger_account_is_leaf(Connection& c, const QString& account) {
    return accounts::opening_account_is_leaf(c, account);
}

QString decide_ledger_kind_for_account(Connection& c, const QString& account) {
    bool quantities = false;
    int level = 0;
    {
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs, QStringLiteral("select * from 会计科目 where 科目名称=?"), {account});
        rs.read_bool(QStringLiteral("数量"), quantities);
        rs.read_int(QStringLiteral("科目级别"), level);
    }
    if (ledger_account_is_leaf(c, account)) return quantities ? kQuantityBook : kThreeColumnBook;
    int deepest = 0;
    // When the name holds a control character the query is not run and deepest stays 0.
    if (!platform::text::has_control_characters(account)) {
        shell::Recordset rs(c);
        // The pattern matches the account itself and every name that begins with its text, with or
        // without a "\" after it.
        shell::open_recordset_sql(rs, "select max(科目级别) as jb from 会计科目 where 科目名称 like '" +
                                          platform::db::like_escape(account) + "%' escape '!'");
        rs.read_int(QStringLiteral("jb"), deepest);
    }
    // Example: an account of level 1 with a descendant of level 2 gives 2-1-1 = 0 and so the
    // multi-column book. If the deepest match is at the account's own level, the result is -1 and
    // the three-column book.
    return deepest - level - 1 >= 0 ? kMultiColumnBook : kThreeColumnBook;
}

bool too_many_multi_column_children(Connection& c, const QString& account, int limit) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select count(*) as 记录数 from 会计科目 where 上级科目=?"), {account});
    int count = 0;
    rs.read_int(QStringLiteral("记录数"), count);
    // Exactly `limit` sub-accounts still pass; only a count above it is refused.
    return count > limit;
}

QStringList sibling_accounts(Connection& c, const QString& parent) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(
        rs, QStringLiteral("select 科目名称  from 会计科目 where 上级科目=? order by 科目代码,科目名称"), {parent});
    QStringList names;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目名称"), name);
        names << name.trimmed();
    }
    return names;
}

QStringList cash_bank_accounts(Connection& c) {
    shell::Recordset rs(c);
    // The subquery drops every account that is some account's 上级科目. Its 上级科目<>'' condition keeps
    // empty parent fields out of that exclusion list.
    shell::open_recordset_sql(
        rs, QStringLiteral("select * from 会计科目 where ((科目名称 like '库存现金%') or (科目名称 like '现金%') or "
                           "(科目名称 like '银行存款%')) and 科目名称 not in (select distinct 上级科目 from 会计科目 "
                           "where 上级科目<>'')"));
    QStringList names;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目名称"), name);
        names << name;
    }
    return names;
}

namespace {
int year_of(OleDate d) {
    int y = 0, m = 0, day = 0;
    platform::text::ymd_from_ole(d, y, m, day);
    return y;
}
int month_of(OleDate d) {
    int y = 0, m = 0, day = 0;
    platform::text::ymd_from_ole(d, y, m, day);
    return m;
}
}  // namespace

QString check_ledger_dates(OleDate start, OleDate end, OleDate period) {
    // Only the years are compared, in this order, and the text of the first failing check is
    // returned. A start in the period's year with an end in an earlier year fails the second
    // check.
    if (year_of(start) != year_of(period)) return QStringLiteral("只能查本会计年度数据！");
    if (year_of(end) < year_of(start)) return QStringLiteral("日期范围错误！");
    return {};
}

QString check_goods_report_dates(OleDate start, OleDate end) {
    // Both the year and the month must match, so the same month in two different years is refused
    // too.
    if (year_of(start) != year_of(end) || month_of(start) != month_of(end))
        return QStringLiteral("在查阅收发存清单时请选择同一月份!");
    return {};
}

}  // namespace books
