#include "statements/trial_balance.h"

#include <QVariantList>

#include "platform/text/dates.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace statements {
namespace {

using platform::db::Connection;

const QString kLedgers[] = {QStringLiteral("总账库"), QStringLiteral("明细账")};

// "YYYY-MM-DD" of the first day of a month; months past December run on
// into the next year.
QString first_day(int year, int month) {
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    return QStringLiteral("%1-%2-01").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Dates are stored as "YYYY-MM-DD" texts, so a month is the range from its
// first day up to the first day of the next month. The marker rows are read
// from the month's rows (index on 摘要 and 凭证日期, or on 凭证日期 alone in
// sets made before that index), each matched to its row of the table by
// name: "a.科目=+b.科目" keeps the engine from walking every row of each
// account instead.
QVariantList month_range(int year, int month) { return {first_day(year, month), first_day(year, month + 1)}; }

void exec(Connection& c, const QString& sql, const QVariantList& params = {}) {
    if (params.isEmpty()) shell::execute_sql(c, sql);
    else shell::execute_sql(c, sql, params);
}

void insert_rows_all(Connection& c) {
    exec(c, QStringLiteral("INSERT INTO 试算平衡表(科目) SELECT 科目名称 FROM 会计科目 WHERE 科目级别<>0 and "
                           "科目名称 not in (select 上级科目 from 会计科目)"));
    exec(c, QStringLiteral("INSERT INTO 试算平衡表(科目) SELECT 科目名称 FROM 会计科目 WHERE 科目级别=0"));
}

// The rows of the trial-balance listing, as the balance filter chose them.
void insert_rows_filtered(Connection& c, const BalanceFilter& filter) {
    const QString top = QStringLiteral("INSERT INTO 试算平衡表(科目) SELECT 科目名称 FROM 会计科目 WHERE 科目级别=0 and ");
    const QString leaves = QStringLiteral(
        "INSERT INTO 试算平衡表(科目) SELECT 科目名称 FROM 会计科目 WHERE 科目级别<>0 and "
        "科目名称 not in (select 上级科目 from 会计科目) and ");
    if (filter.account == QStringLiteral("[全部]")) {
        QStringList terms;
        QVariantList classes;
        for (const QString& k : filter.classes) {
            terms << QStringLiteral("科目分类=?");
            classes << k;
        }
        const QString condition = terms.isEmpty() ? QStringLiteral("(1=0)") : "(" + terms.join(QStringLiteral(" or ")) + ")";
        exec(c, top + condition, classes);
        if (filter.with_leaf_accounts) exec(c, leaves + condition, classes);
        return;
    }
    exec(c, top + QStringLiteral("科目名称=?"), {filter.account});
    if (filter.with_leaf_accounts) {
        // every leaf below the account: its name, "\" and anything, with the
        // name's own wildcards taken literally
        QString pattern;
        for (QChar ch : filter.account) {
            if (ch == u'%' || ch == u'_' || ch == u'!') pattern.append(u'!');
            pattern.append(ch);
        }
        exec(c, leaves + QStringLiteral("科目名称 like ? escape '!'"), {pattern + QStringLiteral("\\%")});
    }
}

// The year opening from the "年初余额" rows.
void read_year_opening(Connection& c) {
    for (const QString& ledger : kLedgers)
        exec(c, "UPDATE 试算平衡表 AS a, " + ledger +
                    " AS b SET a.年初余额借方 = b.借方, a.年初余额贷方 = b.贷方 where a.科目=+b.科目 and "
                    "b.摘要='年初余额'");
}

// The "本年累计" rows of a closed month into the year to date.
void read_year_to_date(Connection& c, int year, int month) {
    if (month < 1 || month > 12) return;  // before January nothing is closed
    for (const QString& ledger : kLedgers)
        exec(c,
             "UPDATE 试算平衡表 AS a, " + ledger +
                 " AS b SET a.本年累计借方 = b.借方, a.本年累计贷方 = b.贷方 where a.科目=+b.科目 and "
                 "b.摘要='本年累计' and b.凭证日期>=? and b.凭证日期<?",
             month_range(year, month));
}

void read_closed_month(Connection& c, int year, int month) {
    if (month < 1 || month > 12) return;
    for (const QString& ledger : kLedgers) {
        exec(c,
             "UPDATE 试算平衡表 AS a, " + ledger +
                 " AS b SET a.本月发生借方 = b.借方, a.本月发生贷方 = b.贷方 where a.科目=+b.科目 and "
                 "b.摘要='本月合计' and b.凭证日期>=? and b.凭证日期<?",
             month_range(year, month));
        exec(c,
             "UPDATE 试算平衡表 AS a, " + ledger +
                 " AS b SET a.本年累计借方 = b.借方, a.本年累计贷方 = b.贷方 where a.科目=+b.科目 and "
                 "b.摘要='本年累计' and b.凭证日期>=? and b.凭证日期<?",
             month_range(year, month));
    }
}

// The voucher lines of a month, one row (科目, 借方, 贷方) per line, as a
// subquery; `where` narrows the lines (it names the line's account as %1).
// Every subquery reads the month's pages by date; its parameters are the
// month range once per line.
QString voucher_lines(const QString& where, QVariantList& params, int year, int month, bool top_level) {
    QStringList parts;
    for (int n = 1; n <= 7; ++n) {
        const QString account = QStringLiteral("科目%1").arg(n);
        const QString name = top_level ? QStringLiteral("left(%1,instr(%1,'\\')-1)").arg(account) : account;
        QString part = QStringLiteral("select %1 as 科目, 借方金额%2 as 借方, 贷方金额%2 as 贷方 from 凭证库 "
                                      "where 日期>=? and 日期<?")
                           .arg(name)
                           .arg(n);
        if (!where.isEmpty()) part += " and " + where.arg(account);
        if (top_level) part += QStringLiteral(" and instr(%1,'\\')>0").arg(account);
        parts << part;
        params << month_range(year, month);
    }
    return parts.join(QStringLiteral(" union all "));
}

// The open month's movement: every voucher line of the month (audited or
// not) adds to its account's row and, on a sub-account, to the row of its
// top-level account. One grouped statement with exact sums.
void add_open_month_movement(Connection& c, int year, int month) {
    QVariantList params;
    const QString lines = voucher_lines({}, params, year, month, false) + " union all " +
                          voucher_lines({}, params, year, month, true);
    exec(c,
         "UPDATE 试算平衡表 AS a, (select 科目, total(借方) as 借, total(贷方) as 贷 from (" + lines +
             ") group by 科目) AS b SET a.本月发生借方 = a.本月发生借方+b.借, a.本月发生贷方 = a.本月发生贷方+b.贷 "
             "where a.科目=b.科目",
         params);
}

// A build runs as one change: one write of the file instead of one per
// statement. When a statement failed (it is in the error box) the change is
// undone and the table left empty, so no figures of an earlier build or half
// of this one are read as this month's.
template <class Build>
void as_one_change(Connection& c, Build build) {
    bool done = false;
    {
        platform::db::Transaction change(c);
        build();
        done = change.commit();
    }
    if (!done) exec(c, QStringLiteral("delete * from 试算平衡表"));
}

const QString kBalanceExpr = QStringLiteral("年初余额借方-年初余额贷方+本年累计借方-本年累计贷方");

void compute_month_end(Connection& c, const QString& where = {}) {
    exec(c, QStringLiteral("UPDATE 试算平衡表 SET 本月期末余额借 =iif(%1>=0,%1,0), 本月期末余额贷 = iif(%1<0,-(%1),0)")
                    .arg(kBalanceExpr) +
                where);
}

void compute_month_opening(Connection& c, int year, int month) {
    if (month <= 1) {
        exec(c, QStringLiteral("UPDATE 试算平衡表 SET 本月期初余额借 = iif(年初余额借方-年初余额贷方>=0,年初余额借方-"
                               "年初余额贷方,0),本月期初余额贷 = iif(年初余额借方-年初余额贷方<0,-(年初余额借方-"
                               "年初余额贷方),0)"));
        return;
    }
    if (month > 13) return;
    const QString net = QStringLiteral("a.年初余额借方-a.年初余额贷方+b.借方-b.贷方");
    for (const QString& ledger : kLedgers)
        exec(c,
             QStringLiteral("UPDATE 试算平衡表 AS a, %1 AS b SET a.本月期初余额借 = iif(%2>=0,%2,0),a.本月期初余额贷 = "
                            "iif(%2<0,-(%2),0) where a.科目=+b.科目 and b.摘要='本年累计' and b.凭证日期>=? and "
                            "b.凭证日期<?")
                 .arg(ledger, net),
             month_range(year, month - 1));
}

int month_of(platform::text::OleDate date) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(date, y, m, d);
    return m;
}

}  // namespace

QStringList all_account_classes() {
    return {QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"), QStringLiteral("成本类"),
            QStringLiteral("损益类")};
}

QStringList classes_from_path(const QString& class_path) {
    QStringList out;
    for (const QString& k : class_path.split(u'/', Qt::SkipEmptyParts))
        if (all_account_classes().contains(k)) out << k;
    return out;
}

void build_statement_trial_balance(Connection& c, int year, int month, const BalanceFilter& filter) {
    // The analysis lists must not take this table for their build.
    g_analysis_trial_balance_built = 0;
    as_one_change(c, [&] {
    exec(c, QStringLiteral("delete * from 试算平衡表"));
    if (g_trial_balance_mode == 1) insert_rows_filtered(c, filter);
    else insert_rows_all(c);
    read_year_opening(c);

    const int open_month = month_of(g_current_period);
    if (month < open_month) {
        read_closed_month(c, year, month);
    } else if (month == open_month) {
        read_year_to_date(c, year, month - 1);
        int open_year = 0, m = 0, d = 0;
        platform::text::ymd_from_ole(g_current_period, open_year, m, d);
        add_open_month_movement(c, open_year, open_month);
        exec(c, QStringLiteral("UPDATE 试算平衡表 SET 本年累计借方=本年累计借方+本月发生借方,"
                               "本年累计贷方=本年累计贷方+本月发生贷方"));
    }
    compute_month_end(c);
    compute_month_opening(c, year, month);
    });
}

void build_analysis_trial_balance(Connection& c, int year, int month) {
    as_one_change(c, [&] {
    exec(c, QStringLiteral("delete * from 试算平衡表"));
    insert_rows_all(c);
    read_year_opening(c);
    // The last closed month: January is closed only once the period moved
    // on, so while it is open no rows match and the year to date stays 0.
    int closed = month - 1;
    if (month == 1) closed = 1;
    else if (month == 12) closed = shell::year_carried_forward(c) ? 12 : 11;
    read_year_to_date(c, year, closed);
    compute_month_end(c);
    });
    g_analysis_trial_balance_built = 1;
    g_analysis_open_month_added = 0;
}

void add_open_month_receivable_payable_lines(Connection& c, int year, int month) {
    if (g_analysis_open_month_added == 1) return;
    if (month < 1 || month > 12) return;
    if (month == 12 && shell::year_carried_forward(c)) return;
    const QString subs = QStringLiteral("(%1 like '预付账款\\%' or %1 like '应付账款\\%' or %1 like '预收账款\\%' or "
                                        "%1 like '应收账款\\%')");
    as_one_change(c, [&] {
    QVariantList params;
    const QString lines = voucher_lines(subs, params, year, month, false);
    exec(c,
         "UPDATE 试算平衡表 AS a, (select 科目, total(借方) as 借, total(贷方) as 贷 from (" + lines +
             ") group by 科目) AS b SET a.本年累计借方 = a.本年累计借方+b.借, a.本年累计贷方 = a.本年累计贷方+b.贷 "
             "where a.科目=b.科目",
         params);
    compute_month_end(c, " where " + subs.arg(QStringLiteral("科目")));
    });
    g_analysis_open_month_added = 1;
}

FigureLookup trial_balance_lookup(Connection& c) {
    return [&c](const QString& account) -> std::optional<TrialBalanceFigures> {
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs, QStringLiteral("SELECT * from 试算平衡表 where 科目=?"), {account});
        if (rs.eof()) return std::nullopt;
        TrialBalanceFigures f;
        rs.read_double(QStringLiteral("年初余额借方"), f.opening_debit);
        rs.read_double(QStringLiteral("年初余额贷方"), f.opening_credit);
        rs.read_double(QStringLiteral("本月期初余额借"), f.month_opening_debit);
        rs.read_double(QStringLiteral("本月期初余额贷"), f.month_opening_credit);
        rs.read_double(QStringLiteral("本月发生借方"), f.month_debit);
        rs.read_double(QStringLiteral("本月发生贷方"), f.month_credit);
        rs.read_double(QStringLiteral("本年累计借方"), f.year_debit);
        rs.read_double(QStringLiteral("本年累计贷方"), f.year_credit);
        rs.read_double(QStringLiteral("本月期末余额借"), f.closing_debit);
        rs.read_double(QStringLiteral("本月期末余额贷"), f.closing_credit);
        return f;
    };
}

}  // namespace statements
