/*
 * Checks the year data set's ledger tables against each other with plain SQL over one connection,
 * each check returning one text line per violation and an empty list when the books agree. Small
 * readers pull one field of the current row and give back their initial zero or empty value when
 * the read leaves it unset. Every check opens its own Recordset, and a table that will not open
 * yields the single line "<table> unreadable" in place of the violations.
 * ledger_invariant_violations runs all six checks and joins their lines in a fixed order.
 */
#include "support/ledger_invariants.h"

#include <QHash>
#include <QVariantList>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/dates.h"

namespace testsupport {

namespace {

using platform::db::Connection;
using platform::db::Recordset;
using platform::text::OleDate;

// An absolute tolerance used for equality of amounts, for whether an amount counts as nonzero, and
// for the debit, credit or level direction of a balance.
constexpr double kTolerance = 1e-7;

bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

QString text(Recordset& rs, const char* field) {
    QString v;
    rs.read_text(QString::fromUtf8(field), v);
    return v;
}
double number(Recordset& rs, const char* field) {
    double v = 0;
    rs.read_double(QString::fromUtf8(field), v);
    return v;
}
int whole(Recordset& rs, const char* field) {
    int v = 0;
    rs.read_int(QString::fromUtf8(field), v);
    return v;
}
OleDate date(Recordset& rs, const char* field) {
    OleDate v = 0;
    rs.read_date(QString::fromUtf8(field), v);
    return v;
}
QString iso(OleDate d) { return platform::text::ole_to_iso(d); }

// The part before the first backslash, so "管理费用\办公费" gives "管理费用"; a name without one is returned
// whole.
QString top_level(const QString& account) {
    const qsizetype cut = account.indexOf(u'\\');
    return cut < 0 ? account : account.left(cut);
}

// Start month and open month (1 to 12), and the year of the open month.
struct Months {
    int start = 1, period = 1, year = 0;
};
// When 基本信息 cannot be opened or has no row, the defaults start = period = 1 and year = 0 make
// month_marker_violations check no month. The day parts are read and dropped.
Months months(Connection& c) {
    Months m;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 启用日期,会计期间 from 基本信息")) || rs.eof()) return m;
    int y = 0, d = 0;
    platform::text::ymd_from_ole(date(rs, "启用日期"), y, m.start, d);
    platform::text::ymd_from_ole(date(rs, "会计期间"), m.year, m.period, d);
    return m;
}

// The first of the following month minus one day, rolling December into January of the next year:
// (2015, 2) gives 2015-03-01 − 1 = 2015-02-28.
OleDate month_end(int year, int month) {
    OleDate first = 0;
    platform::text::ole_from_ymd(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, first);
    return first - 1;
}

}  // namespace

QStringList ledger_order_violations(Connection& c) {
    QStringList out;
    Recordset rs(c);
    // Sorting by account, then date, then 编号 makes each account's earliest row come first in its
    // group.
    if (!rs.open(QStringLiteral("select 科目,摘要,凭证编号 from 明细账 order by 科目,凭证日期,编号"))) return {"明细账 unreadable"};
    QString account;
    int openings = 0;
    // The account starts null, so the first row always opens a group; `first` holds only for the
    // first row of each group.
    bool first = false;
    // Reports any group whose count of opening rows (摘要 "年初余额" with number 9999) is not exactly
    // one; before any row is read the null account reports nothing.
    auto finish = [&] {
        if (!account.isNull() && openings != 1) out << QStringLiteral("%1: %2 opening rows").arg(account).arg(openings);
    };
    for (; !rs.eof(); rs.move_next()) {
        const QString a = text(rs, "科目");
        const bool opening = text(rs, "摘要") == u"年初余额" && whole(rs, "凭证编号") == 9999;
        if (a != account || account.isNull()) {
            finish();
            account = a;
            openings = 0;
            first = true;
        }
        if (opening) {
            ++openings;
            if (!first) out << QStringLiteral("%1: the opening row is not its first row").arg(a);
        }
        first = false;
    }
    // The last account's group has no following row to close it.
    finish();
    return out;
}

QStringList month_marker_violations(Connection& c) {
    QStringList out;
    const Months m = months(c);
    // Only closed months are checked, from the start month up to the month before the open one:
    // start 3 and open month 6 check 3, 4 and 5.
    for (int k = m.start; k < m.period; ++k) {
        const QString end = iso(month_end(m.year, k));
        for (const QString summary : {QStringLiteral("本月合计"), QStringLiteral("本年累计")}) {
            Recordset rs(c);
            // Counts, for every account that has any row in 明细账, its 9999 rows with this summary
            // dated the month's last day; an account with no entries that month still needs
            // exactly one.
            rs.open(QStringLiteral("select a.科目 as 科目, (select count(*) from 明细账 b where b.科目=a.科目 and "
                                   "b.凭证编号=9999 and b.摘要=? and b.凭证日期=?) as n from (select distinct 科目 from 明细账) a"),
                    {summary, end});
            for (; !rs.eof(); rs.move_next())
                if (whole(rs, "n") != 1)
                    out << QStringLiteral("%1: %2 %3 rows on %4").arg(text(rs, "科目")).arg(whole(rs, "n")).arg(summary, end);
        }
    }
    return out;
}

QStringList general_ledger_violations(Connection& c) {
    using Key = std::tuple<QString, QString, QString>;  // date, summary, top-level account
    std::map<Key, std::pair<double, double>> expected, actual;
    {
        Recordset rs(c);
        if (!rs.open(QStringLiteral("select 凭证日期,摘要,科目,借方,贷方 from 明细账 where 凭证编号=9999")))
            return {"明细账 unreadable"};
        for (; !rs.eof(); rs.move_next()) {
            // Sums the debits and credits of every 9999 row of all subaccounts under one key of
            // date, summary and top-level account.
            auto& sums = expected[{iso(date(rs, "凭证日期")), text(rs, "摘要"), top_level(text(rs, "科目"))}];
            sums.first += number(rs, "借方");
            sums.second += number(rs, "贷方");
        }
    }
    for (auto& [key, sums] : expected) {
        const QString& summary = std::get<1>(key);
        // Opening and carry-forward groups net to one side: debit 100 and credit 30 give 70/0,
        // debit 0 and credit 50 give 0/50.
        if (summary == u"年初余额" || summary == u"结转下年") {
            const double net = sums.first - sums.second;
            sums = net >= 0 ? std::pair{net, 0.0} : std::pair{0.0, -net};
        }
    }
    QStringList out;
    {
        Recordset rs(c);
        if (!rs.open(QStringLiteral("select 凭证日期,摘要,科目,借方,贷方 from 总账库"))) return {"总账库 unreadable"};
        for (; !rs.eof(); rs.move_next()) {
            const Key key{iso(date(rs, "凭证日期")), text(rs, "摘要"), text(rs, "科目")};
            // A key seen twice in 总账库 is reported, and its later row replaces the earlier one.
            if (actual.count(key)) out << QStringLiteral("总账库: %1 %2 %3 twice").arg(std::get<0>(key), std::get<1>(key), std::get<2>(key));
            actual[key] = {number(rs, "借方"), number(rs, "贷方")};
        }
    }
    for (const auto& [key, sums] : expected) {
        const auto found = actual.find(key);
        // A group missing from 总账库 counts as 0/0, so only groups of zeros may be left out.
        const std::pair<double, double> held = found == actual.end() ? std::pair{0.0, 0.0} : found->second;
        if (!near(held.first, sums.first) || !near(held.second, sums.second))
            out << QStringLiteral("总账库: %1 %2 %3 holds %4/%5, the markers sum to %6/%7")
                       .arg(std::get<0>(key), std::get<1>(key), std::get<2>(key))
                       .arg(held.first)
                       .arg(held.second)
                       .arg(sums.first)
                       .arg(sums.second);
    }
    // 总账库 rows with no matching group of marker rows are reported as well.
    for (const auto& [key, sums] : actual)
        if (!expected.count(key))
            out << QStringLiteral("总账库: %1 %2 %3 has no marker rows").arg(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    return out;
}

QStringList balance_table_violations(Connection& c) {
    QStringList out;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select * from 科目余额表"))) return {"科目余额表 unreadable"};
    for (; !rs.eof(); rs.move_next()) {
        // An opening direction of 借 counts +1 and any other value −1; quantities take the same
        // sign. For a 贷 opening of 104,000 with no movement, the balance is −104,000, so the row
        // must hold 104,000 and 贷.
        const double s = text(rs, "方向年初") == u"借" ? 1 : -1;
        const double balance = s * number(rs, "年初余额") + number(rs, "借方累计") - number(rs, "贷方累计");
        const double quantity = s * number(rs, "数量年初") + number(rs, "数量借") - number(rs, "数量贷");
        const QString direction = balance > kTolerance ? QStringLiteral("借")
                                  : balance < -kTolerance ? QStringLiteral("贷")
                                                          : QStringLiteral("平");
        if (!near(number(rs, "余额"), std::fabs(balance)) || !near(number(rs, "数量"), std::fabs(quantity)) ||
            text(rs, "方向") != direction)
            out << QStringLiteral("科目余额表: %1 holds %2 %3 (%4), its formula gives %5 %6 (%7)")
                       .arg(text(rs, "科目"), text(rs, "方向"))
                       .arg(number(rs, "余额"))
                       .arg(number(rs, "数量"))
                       .arg(direction)
                       .arg(std::fabs(balance))
                       .arg(std::fabs(quantity));
    }
    return out;
}

// The pages counted are those whose 登账 is not '-'; each has seven numbered line slots.
QStringList posted_page_violations(Connection& c) {
    // date|number|account|qd|d|qc|c → how many times
    QHash<QString, int> rows;
    auto key = [](const QString& day, int number, const QString& account, double qd, double d, double qc, double cr) {
        // Fifteen significant digits turn equal amounts into equal text, so voucher and ledger
        // amounts must match exactly and not within the tolerance.
        auto n = [](double v) { return QString::number(v, 'g', 15); };
        return QStringList{day, QString::number(number), account, n(qd), n(d), n(qc), n(cr)}.join(u'|');
    };
    {
        Recordset rs(c);
        if (!rs.open(QStringLiteral("select * from 凭证库 where 登账<>'-'"))) return {"凭证库 unreadable"};
        for (; !rs.eof(); rs.move_next()) {
            const QString day = iso(date(rs, "日期"));
            const int number = whole(rs, "月编号");
            for (int i = 1; i <= 7; ++i) {
                const QString n = QString::number(i);
                QString account;
                double d = 0, cr = 0, q = 0;
                rs.read_text("科目" + n, account);
                rs.read_double("借方金额" + n, d);
                rs.read_double("贷方金额" + n, cr);
                rs.read_double("数量" + n, q);
                // Lines without an account, and lines with both a debit and a credit, make no
                // ledger row. A line with neither amount counts as a debit line of zeros.
                if (account.isEmpty()) continue;
                const bool credit = std::fabs(cr) > kTolerance;
                if (credit && std::fabs(d) > kTolerance) continue;
                // A credit line puts its quantity in the credit-quantity slot; a debit line puts
                // it in the debit-quantity slot.
                ++rows[credit ? key(day, number, account, 0, 0, q, cr) : key(day, number, account, q, d, 0, 0)];
            }
        }
    }
    QStringList out;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select * from 明细账 where 凭证编号<>9999"))) return {"明细账 unreadable"};
    for (; !rs.eof(); rs.move_next()) {
        const QString k = key(iso(date(rs, "凭证日期")), whole(rs, "凭证编号"), text(rs, "科目"), number(rs, "数量借"),
                              number(rs, "借方"), number(rs, "数量贷"), number(rs, "贷方"));
        // Each ledger row takes one matching voucher line off the count, so every ledger row
        // beyond the voucher lines it matches is reported.
        if (--rows[k] < 0) out << QStringLiteral("明细账: %1 has no posted page").arg(k);
    }
    // Counts still above zero are voucher lines that never reached the ledger.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value() > 0) out << QStringLiteral("凭证库: %1 posted without its row").arg(it.key());
    return out;
}

QStringList trial_balance_violations(Connection& c) {
    Recordset rs(c);
    // Only posted rows and opening rows are summed; the other 9999 rows (month totals, year
    // totals, carry-forward) are left out.
    if (!rs.open(QStringLiteral("select sum(借方) as d, sum(贷方) as c from 明细账 where 凭证编号<>9999 or 摘要='年初余额'")))
        return {"明细账 unreadable"};
    double d = 0, cr = 0;
    rs.read_double(QStringLiteral("d"), d);
    rs.read_double(QStringLiteral("c"), cr);
    if (near(d, cr)) return {};
    return {QStringLiteral("明细账: debits %1, credits %2").arg(d, 0, 'f', 8).arg(cr, 0, 'f', 8)};
}

QStringList ledger_invariant_violations(Connection& c) {
    return ledger_order_violations(c) + month_marker_violations(c) + general_ledger_violations(c) +
           balance_table_violations(c) + posted_page_violations(c) + trial_balance_violations(c);
}

}  // namespace testsupport
