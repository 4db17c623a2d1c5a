#include "statements/analysis_lists.h"

#include <QVariantList>

#include "platform/text/bytes.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "statements/trial_balance.h"

namespace statements {
namespace {

using platform::db::Connection;

QString amount(double value, int decimals) { return platform::text::format_number(value, decimals, false); }

// "YYYY-MM-DD" of the first day of a month; month 13 is January of the next year.
QString first_day(int year, int month) {
    if (month > 12) {
        ++year;
        month = 1;
    }
    return QStringLiteral("%1-%2-01").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// The margin table's steps. The marker rows of one month are found by their
// date range (stored dates are "YYYY-MM-DD" texts), which the index on
// 摘要 and 凭证日期 answers.
void fill_margin_table(Connection& c) {
    shell::execute_sql(c, QStringLiteral("delete * from 报表临时1"));

    // The last closed month: the latest year-to-date row of sales or cost.
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("SELECT max(凭证日期) as rq FROM 明细账 WHERE (科目 like '主营业务收入%' "
                                                 "or 科目 like '主营业务成本%') and 摘要='本年累计'"));
    platform::text::OleDate rq = 0;
    const bool closed = rs.read_date(QStringLiteral("rq"), rq);
    rs.close();
    if (!closed) return;  // no month closed yet: nothing sold to the year's end of a month
    int year = 0, month = 0, day = 0;
    platform::text::ymd_from_ole(rq, year, month, day);
    const QVariantList range{first_day(year, month), first_day(year, month + 1)};

    shell::execute_sql(c,
                       QStringLiteral("insert into 报表临时1(科目,贷方,数量) SELECT 科目,贷方,数量贷 FROM 明细账 WHERE "
                                      "科目 like '主营业务收入%' and 摘要='本年累计' and 凭证日期>=? and 凭证日期<?"),
                       range);
    // Each product takes the cost of the cost account of the same name after
    // "主营业务收入\" / "主营业务成本\" (seven characters each).
    shell::execute_sql(c,
                       QStringLiteral("update 报表临时1 a,(SELECT 科目,借方 FROM 明细账 WHERE 科目 like '主营业务成本%' and "
                                      "摘要='本年累计' and 凭证日期>=? and 凭证日期<?) b set a.借方=b.借方 where "
                                      "mid(a.科目,8)=mid(b.科目,8)"),
                       range);
    shell::execute_sql(c, QStringLiteral("delete * from 报表临时1 where 贷方=0 or 数量=0"));
    shell::execute_sql(c, QStringLiteral("update 报表临时1 set 毛利=贷方-借方,毛利率=(贷方-借方)/贷方,均价=贷方/数量,"
                                         "成本价=借方/数量"));

    // The highest and lowest unit price of the posted sales lines (marker
    // rows and carry-forward lines left out), in one pass over the ledger:
    // the cheap tests first, and grouped by the name's own text (mid gives
    // it without the column's collation, so the groups are sorted bytewise;
    // equal names are equal texts either way).
    shell::execute_sql(c, QStringLiteral("update 报表临时1 a,(SELECT mid(科目,1) as 名称,max(贷方/数量贷) as 高价,"
                                         "min(贷方/数量贷) as 低价 FROM 明细账 WHERE 凭证编号<>9999 and 数量贷<>0 and "
                                         "科目 like '主营业务收入%' and 摘要<>'自动结转凭证' group by mid(科目,1)) b "
                                         "set a.高价=b.高价,a.低价=b.低价 where a.科目=b.名称"));
}

}  // namespace

bool build_margin_table(Connection& c) {
    bool done = false;
    {
        platform::db::Transaction change(c);
        fill_margin_table(c);
        done = change.commit();
    }
    // A failed rebuild leaves no rows of an earlier one to be read as this one.
    if (!done) shell::execute_sql(c, QStringLiteral("delete * from 报表临时1"));
    return done;
}

ListLines margin_lines(Connection& c, MarginOrder order, int decimals) {
    // Equal values keep the name order.
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, order == MarginOrder::Rate
                                      ? QStringLiteral("SELECT * FROM 报表临时1 order by 毛利率 desc,科目")
                                      : QStringLiteral("SELECT * FROM 报表临时1 order by 毛利 desc,科目"));
    ListLines lines;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        double sales = 0, cost = 0, quantity = 0, profit = 0, rate = 0, average = 0, cost_price = 0, high = 0, low = 0;
        rs.read_text(QStringLiteral("科目"), name);
        rs.read_double(QStringLiteral("贷方"), sales);
        rs.read_double(QStringLiteral("借方"), cost);
        rs.read_double(QStringLiteral("数量"), quantity);
        rs.read_double(QStringLiteral("毛利"), profit);
        rs.read_double(QStringLiteral("毛利率"), rate);
        rs.read_double(QStringLiteral("均价"), average);
        rs.read_double(QStringLiteral("成本价"), cost_price);
        rs.read_double(QStringLiteral("高价"), high);
        rs.read_double(QStringLiteral("低价"), low);
        lines.push_back({QString::number(lines.size() + 1), platform::text::mid_bytes(name, 14),
                         amount(sales, decimals), amount(cost, decimals), amount(profit, decimals),
                         amount(rate * 100, decimals) + u'%', amount(average, decimals), amount(high, decimals),
                         amount(low, decimals), amount(cost_price, decimals), amount(quantity, decimals)});
    }
    rs.close();
    return lines;
}

ListLines margin_list(Connection& c, MarginOrder order) {
    if (g_margin_table_built != 1 && build_margin_table(c)) g_margin_table_built = 1;
    return margin_lines(c, order, g_amount_decimals);
}

ListLines balance_list(Connection& c, BalanceSide side) {
    int year = 0, month = 0, day = 0;
    platform::text::ymd_from_ole(g_current_period, year, month, day);
    if (g_analysis_trial_balance_built == 0) {
        build_analysis_trial_balance(c, year, month);
        g_analysis_trial_balance_built = 1;
    }
    add_open_month_receivable_payable_lines(c, year, month);

    const bool prepaid = side == BalanceSide::Prepayments;
    shell::Recordset rs(c);
    shell::open_recordset_sql(
        rs, prepaid ? QStringLiteral("SELECT * FROM 试算平衡表 where (科目 like '预付账款\\%' or 科目 like '应付账款\\%') "
                                     "and 本月期末余额借>0 order by 本月期末余额借 desc,科目")
                    : QStringLiteral("SELECT * FROM 试算平衡表 where (科目 like '预收账款\\%' or 科目 like '应收账款\\%') "
                                     "and 本月期末余额贷>0 order by 本月期末余额贷 desc,科目"));
    const int decimals = g_amount_decimals;
    ListLines lines;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        double opening_debit = 0, opening_credit = 0, year_debit = 0, year_credit = 0, closing = 0;
        rs.read_text(QStringLiteral("科目"), name);
        rs.read_double(QStringLiteral("年初余额借方"), opening_debit);
        rs.read_double(QStringLiteral("年初余额贷方"), opening_credit);
        rs.read_double(QStringLiteral("本年累计借方"), year_debit);
        rs.read_double(QStringLiteral("本年累计贷方"), year_credit);
        rs.read_double(prepaid ? QStringLiteral("本月期末余额借") : QStringLiteral("本月期末余额贷"), closing);
        const double opening = prepaid ? opening_debit - opening_credit : opening_credit - opening_debit;
        lines.push_back({QString::number(lines.size() + 1), platform::text::mid_bytes(name, 10),
                         amount(opening, decimals), amount(year_debit, decimals), amount(year_credit, decimals),
                         amount(closing, decimals), prepaid ? QStringLiteral("借") : QStringLiteral("贷")});
    }
    rs.close();
    return lines;
}

QStringList quantity_accounts(Connection& c) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select distinct 科目 from 明细账 where 数量借>0 and 摘要<>'年初余额' "
                                                 "and 摘要<>'本月合计' and 摘要<>'本年累计' and 摘要<>'结转下年' "
                                                 "order by 科目"));
    QStringList names;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目"), name);
        names << name;
    }
    rs.close();
    return names;
}

}  // namespace statements
