/*
 * Computes debt aging for leaf accounts over a chain of yearly files. read_chain_moves collects
 * each account's ledger rows year by year, reading earlier years read-only. settle_aging regroups
 * them by account, signs the movements, drops the settled history and gives what stays open to
 * debts first in, first out, each with its age in days. rebuild_aging_table writes the result to
 * 账龄分析表, and build_aging_summary buckets those open amounts by age into 账龄分析表3, so it must run
 * after a rebuild. The remaining functions read the tables back and format values for display.
 */
#include "books/aging.h"

#include <QHash>

#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_text.h"
#include "platform/text/names.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/login_context.h"
#include "shell/globals.h"

namespace books {

using platform::db::OpenMode;
using platform::db::Recordset;
using platform::db::Transaction;

namespace {

// Balances and amounts within this of zero count as zero, both for the 平 direction and for
// threshold checks.
constexpr double kEps = 1e-7;
// A voucher number that voucher_number_text shows as blank.
constexpr int kMarkerNumber = 9999;
// Rows with these summaries gather debts from before their date, so age_text shows their age as a
// lower bound.
const QString kOpening = QStringLiteral("年初余额");
const QString kBroughtIn = QStringLiteral("本年累计");

QString side_text(Side s) { return s == Side::debit ? QStringLiteral("借") : QStringLiteral("贷"); }
Side other(Side s) { return s == Side::debit ? Side::credit : Side::debit; }

// The rows of one account of one year, in ledger order. The first year's
// opening row comes with them, and so does the year to date brought in by
// a set started after January (the "本年累计" row dated before the start
// month): it is the turnover of the months before, at its date after the
// opening row. `start` is the year's 启用日期 (0 in later years).
bool read_account_rows(Recordset& rs, const QString& account, bool first_year, OleDate start,
                       std::vector<LedgerMove>& out) {
    // Month totals and 结转下年 rows are skipped, so only movement rows are read. Later years also
    // skip 年初余额, because the running balance started in the first year would otherwise count the
    // opening balance again.
    const QString sql =
        first_year ? QStringLiteral("select  凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额 from 明细账  where  "
                                    "((摘要<>'本月合计' and 摘要<>'本年累计' and 摘要<>'结转下年') or "
                                    "(摘要='本年累计' and 凭证日期<?)) and 科目=? order by 编号")
                   : QStringLiteral("select  凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额 from 明细账  where  "
                                    "(摘要<>'本月合计' and 摘要<>'本年累计' and 摘要<>'结转下年' and 摘要<>'年初余额') "
                                    "and 科目=? order by 编号");
    // Parameter order follows the placeholders: the start date, then the account.
    const QVariantList params =
        first_year ? QVariantList{platform::text::ole_to_iso(start), account} : QVariantList{account};
    if (!rs.open(sql, params)) return false;
    for (; !rs.eof(); rs.move_next()) {
        LedgerMove m;
        rs.read_date(QStringLiteral("凭证日期"), m.date);
        rs.read_int(QStringLiteral("凭证编号"), m.number);
        rs.read_text(QStringLiteral("摘要"), m.summary);
        rs.read_text(QStringLiteral("科目"), m.account);
        rs.read_double(QStringLiteral("借方"), m.debit);
        rs.read_double(QStringLiteral("贷方"), m.credit);
        rs.read_text(QStringLiteral("方向"), m.direction);
        rs.read_double(QStringLiteral("余额"), m.balance);
        out.push_back(std::move(m));
    }
    // Closed so the same Recordset can be reopened for the next account.
    rs.close();
    return true;
}

// 启用日期 of a year's set; 0 when it has none.
OleDate start_date_of(Recordset& rs) {
    // Stays 0 when 基本信息 has no row or the query fails.
    OleDate start = 0;
    if (rs.open(QStringLiteral("select 启用日期 from 基本信息"))) {
        if (!rs.eof()) rs.read_date(QStringLiteral("启用日期"), start);
        rs.close();
    }
    return start;
}

// The movement column of a row for the side.
double& movement(LedgerMove& m, Side side) { return side == Side::debit ? m.debit : m.credit; }

// Stops at the first failed insert and returns false.
bool insert_rows(Connection& c, const std::vector<AgingRow>& rows) {
    const QString sql = QStringLiteral(
        "insert into 账龄分析表(凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额,钱数,天数) values(?,?,?,?,?,?,?,?,?,?)");
    for (const AgingRow& r : rows)
        if (!c.execute(sql, {platform::text::ole_to_iso(r.move.date), r.move.number, r.move.summary, r.move.account,
                             r.move.debit, r.move.credit, r.move.direction, r.move.balance, r.open, r.days}))
            return false;
    return true;
}

AgingRow row_of(Recordset& rs) {
    AgingRow r;
    rs.read_date(QStringLiteral("凭证日期"), r.move.date);
    rs.read_int(QStringLiteral("凭证编号"), r.move.number);
    rs.read_text(QStringLiteral("摘要"), r.move.summary);
    rs.read_text(QStringLiteral("科目"), r.move.account);
    rs.read_double(QStringLiteral("借方"), r.move.debit);
    rs.read_double(QStringLiteral("贷方"), r.move.credit);
    rs.read_text(QStringLiteral("方向"), r.move.direction);
    rs.read_double(QStringLiteral("余额"), r.move.balance);
    rs.read_double(QStringLiteral("钱数"), r.open);
    rs.read_int(QStringLiteral("天数"), r.days);
    return r;
}

}  // namespace

// The chain comes from the login globals: base name, first year, open year.
YearChain year_chain_of_login() { return {g_set_base_name, g_first_chain_year, g_set_year}; }

bool read_chain_moves(Connection& open_year, const YearChain& chain, const QStringList& accounts,
                      std::vector<LedgerMove>& out, QString& failed_file) {
    // Years run from first to open inclusive. Only the open year uses the caller's connection; a
    // chain 2013–2015 opens 2013 and 2014 read-only.
    for (int year = chain.first; year <= chain.open; ++year) {
        const QString folder = shell::year_folder(chain.base_name, year);
        Connection other_year;
        Connection* c = &open_year;
        if (year != chain.open) {
            // Earlier years are only read: their files are never written here.
            if (!shell::connect_data_set(other_year, folder, OpenMode::ReadOnly)) {
                failed_file = shell::year_database_path(folder);
                return false;
            }
            c = &other_year;
        }
        Recordset rs(*c);
        const bool first_year = year == chain.first;
        // Only the first year's rows depend on the start date.
        const OleDate start = first_year ? start_date_of(rs) : 0;
        // Rows are appended account after account within each year and year after year, so one
        // account's rows are scattered. settle_aging regroups them.
        for (const QString& account : accounts)
            if (!read_account_rows(rs, account, first_year, start, out)) {
                // On failure `out` keeps the rows already read, and failed_file names the year
                // that failed.
                failed_file = year == chain.open ? open_year.path() : shell::year_database_path(folder);
                return false;
            }
    }
    return true;
}

// Returns leaf accounts whose name begins with the typed text. A leaf is an account that is no
// one's 上级科目. Empty text matches every leaf.
QStringList aging_leaf_accounts(Connection& open_year, const QString& typed) {
    QStringList accounts;
    // No account name holds a control character, and a NUL would end the
    // statement's text inside SQLite.
    if (platform::text::has_control_characters(typed)) return accounts;
    Recordset rs(open_year);
    // The typed text is a prefix: its quotes and wildcards stand for themselves.
    shell::open_recordset_sql(rs, QStringLiteral("select 科目名称 as 科目 from 会计科目  where 科目名称 like  '") +
                                      platform::db::like_escape(typed) +
                                      QStringLiteral("%' escape '!' and 科目名称 not in (select 上级科目 from 会计科目)"));
    for (; !rs.eof(); rs.move_next()) {
        QString a;
        rs.read_text(QStringLiteral("科目"), a);
        accounts.append(a);
    }
    return accounts;
}

// Empty when the account is not in 会计科目.
QString account_balance_side(Connection& c, const QString& account) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select 余额方向 from 会计科目 where 科目名称=?"), {account});
    QString side;
    if (!rs.eof()) rs.read_text(QStringLiteral("余额方向"), side);
    return side;
}

// Example for a debit side: debits 100 and 50, then a credit of 120, become 100, 50, -120 with
// balances 100, 150, 30, so no row is dropped. The repaid total is -120. The first debt gives -20,
// so it is fully paid and open 0. The second gives 30 and stays open by 30, which equals the
// balance.
std::vector<AgingRow> settle_aging(const std::vector<LedgerMove>& moves, Side side, OleDate today) {
    const QString s_text = side_text(side), o_text = side_text(other(side));
    // Accounts in the order of their first row; each account's rows in reading order.
    QHash<QString, int> index;
    std::vector<std::vector<LedgerMove>> groups;
    for (const LedgerMove& m : moves) {
        auto it = index.find(m.account);
        if (it == index.end()) {
            it = index.insert(m.account, int(groups.size()));
            groups.emplace_back();
        }
        std::vector<LedgerMove>& rows = groups[size_t(*it)];
        LedgerMove copy = m;
        // A row moving both sides (the year to date brought in) is two
        // movements at its date: the debts first, then what repaid them.
        if (copy.debit != 0 && copy.credit != 0) {
            LedgerMove debts = copy;
            movement(debts, other(side)) = 0;
            rows.push_back(std::move(debts));
            movement(copy, side) = 0;
        }
        // Signed movements: a move on the other side is a repayment.
        if (side == Side::debit && copy.credit != 0) copy.debit = -copy.credit;
        if (side == Side::credit && copy.debit != 0) copy.credit = -copy.debit;
        rows.push_back(std::move(copy));
    }

    // Where each account's kept rows start, by account in reading order.
    std::vector<AgingRow> kept;
    std::vector<std::pair<size_t, size_t>> spans;  // [begin, end) of each account in `kept`
    for (auto& rows : groups) {
        // The running balance per account, kept as an absolute value with a direction: the side's
        // text, the other side's text, or 平.
        double b = 0;
        for (LedgerMove& m : rows) {
            b += movement(m, side);
            m.balance = std::fabs(b);
            m.direction = b > kEps ? s_text : b < -kEps ? o_text : QStringLiteral("平");
        }
        // Settled before the last zero balance; paid beyond the debts before
        // the last overpayment.
        size_t from = 0;
        // Searching backward finds the last zero balance. Everything up to it is settled and
        // dropped.
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i].direction == QStringLiteral("平")) {
                from = i + 1;
                break;
            }
        // After that zero, the last overpaid row is found. Rows before it are dropped, and its own
        // movement becomes minus its balance, so only the overpaid residue carries forward.
        // Example: 100, -150, 80 keeps -50 and 80, leaving 30 open.
        for (size_t i = rows.size(); i-- > from;)
            if (rows[i].direction == o_text) {
                from = i;
                break;
            }
        const size_t begin = kept.size();
        for (size_t i = from; i < rows.size(); ++i) {
            AgingRow r;
            r.move = std::move(rows[i]);
            // What was overpaid counts as a repayment of the debts that follow.
            if (r.move.direction == o_text) movement(r.move, side) = -r.move.balance;
            kept.push_back(std::move(r));
        }
        spans.emplace_back(begin, kept.size());
    }

    // Each account's repayments are summed first and then used against its debts in order. A debt
    // still covered leaves the total below zero and is open 0, the first debt that crosses zero
    // keeps the remainder, and every later debt is open in full.
    for (const auto& [begin, end] : spans) {
        // Repayments settle the debts first in, first out.
        double repaid = 0;
        for (size_t i = begin; i < end; ++i)
            if (movement(kept[i].move, side) < 0) repaid += movement(kept[i].move, side);
        double debts = 0;
        bool partly_open_seen = false;
        for (size_t i = begin; i < end; ++i) {
            const double d = movement(kept[i].move, side);
            if (d <= 0) continue;
            debts += d;
            if (repaid + debts < -kEps) {
                kept[i].open = 0;
            } else if (!partly_open_seen) {
                kept[i].open = repaid + debts;
                partly_open_seen = true;
            } else {
                kept[i].open = d;
            }
        }
    }
    // OLE dates count days, so a row 30.4 days before today is 30 days old.
    for (AgingRow& r : kept) r.days = int(std::lround(today - r.move.date));
    return kept;
}

// The table is rebuilt even when no account matches, leaving it empty. `ok` comes from the commit
// alone.
AgingOutcome rebuild_aging_table(Connection& open_year, const YearChain& chain, const QString& typed_account,
                                 Side side, OleDate today) {
    AgingOutcome outcome;
    const QStringList accounts = aging_leaf_accounts(open_year, typed_account);
    std::vector<LedgerMove> moves;
    if (!read_chain_moves(open_year, chain, accounts, moves, outcome.failed_file)) return outcome;
    const std::vector<AgingRow> rows = settle_aging(moves, side, today);
    Transaction t(open_year);
    shell::execute_sql(open_year, QStringLiteral("delete * from 账龄分析表"));
    insert_rows(open_year, rows);
    outcome.ok = t.commit();
    return outcome;
}

// Buckets the open amounts by age: up to 30, 31–90, 91–180, 181–270, 271–360, and over 360 days.
// For example, 100 days goes to 46月. Rows with nothing open are left out.
bool build_aging_summary(Connection& open_year) {
    Transaction t(open_year);
    shell::execute_sql(open_year, QStringLiteral("delete * from 账龄分析表3"));
    shell::execute_sql(
        open_year,
        QStringLiteral(
            "insert into 账龄分析表3(科目,钱数,1月内,23月,46月,79月,1012月,一年以上) select 科目,sum(钱数),"
            "sum(iif(天数<=30,钱数,0)),sum(iif(天数>30 and 天数<=90,钱数,0)),sum(iif(天数>90 and 天数<=180,钱数,0)),"
            "sum(iif(天数>180 and 天数<=270,钱数,0)),sum(iif(天数>270 and 天数<=360,钱数,0)),sum(iif(天数>360,钱数,0)) "
            "from 账龄分析表 where 钱数>0 group by 科目"));
    return t.commit();
}

// Oldest first, then largest, with ties broken by 编号.
std::vector<AgingRow> read_open_debts(Connection& open_year) {
    std::vector<AgingRow> rows;
    Recordset rs(open_year);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 账龄分析表 where 钱数>0 order by 天数 desc,钱数 desc,编号"));
    for (; !rs.eof(); rs.move_next()) rows.push_back(row_of(rs));
    return rows;
}

std::vector<AgingSummaryRow> read_aging_summary(Connection& open_year) {
    // These column names match the insert in build_aging_summary, in the order of `buckets`.
    static const char* const kBuckets[6] = {"1月内", "23月", "46月", "79月", "1012月", "一年以上"};
    std::vector<AgingSummaryRow> rows;
    Recordset rs(open_year);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 账龄分析表3 order by 科目"));
    for (; !rs.eof(); rs.move_next()) {
        AgingSummaryRow r;
        rs.read_text(QStringLiteral("科目"), r.account);
        rs.read_double(QStringLiteral("钱数"), r.total);
        for (int i = 0; i < 6; ++i) rs.read_double(QString::fromUtf8(kBuckets[i]), r.buckets[i]);
        rows.push_back(std::move(r));
    }
    return rows;
}

// "应收账款\甲" gives "甲". A name without a backslash is returned whole.
QString customer_of(const QString& account) {
    const qsizetype at = account.lastIndexOf(u'\\');
    return at < 0 ? account : account.mid(at + 1);
}

QString voucher_number_text(int number) { return number == kMarkerNumber ? QString() : QString::number(number); }

QString age_text(const QString& summary, int days) {
    const bool at_least = summary == kOpening || summary == kBroughtIn;
    return (at_least ? QStringLiteral("> ") : QString()) + QString::number(days) + QStringLiteral(" 天");
}

// The threshold is in units of ten thousand, and separators are stripped from the shown amount.
// "12,500.00" against "1.2" gives 12500 - 12000 ≥ 0, which is true.
bool reaches_threshold(const QString& shown_amount, const QString& threshold_text) {
    QString plain = shown_amount;
    plain.remove(u',');
    const double amount = platform::text::leading_number(plain);
    const double threshold = platform::text::leading_number(threshold_text);
    return amount - threshold * 10000 >= -kEps;
}

}  // namespace books
