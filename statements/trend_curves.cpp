/*
 * Builds the data of the trend charts, and of one account's unit-price chart, from several years
 * of ledgers. Both walk the years g_first_chain_year to g_set_year through the shared global
 * g_scratch_loop_year, opening each year's data set read-only with open_year and closing it before
 * the next year. For a curve set, the set's queries of month totals fill a point store by row
 * position, the first query gives the labels, and curve_value then turns each point's series into
 * the set's curves. The price chart keeps the newest debit lines. Both end with an axis maximum
 * from axis_of, at 1.3 times the largest value.
 */
#include "statements/trend_curves.h"

#include <QVariantList>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/mnemonic.h"
#include "statements/yearly_figures.h"

namespace statements {

namespace {

using platform::db::Connection;
// The tolerance of every comparison of amounts here: a value must exceed the largest so far by
// more than this to replace it.
constexpr double kEpsilon = 1e-7;
const QString kMonthTotal = QStringLiteral("本月合计");

// One query of a set: the rows' values of `column` go into series `series`.
struct Query {
    QString sql;
    QVariantList params;
    QString column;
    // The index into a point's four series, 0 to 3; curve_value reads the series by that index.
    int series = 0;
};

// Gives n placeholders joined by commas, so 3 gives "?,?,?". For 0 it gives an empty list, which
// build_trend_curves never runs, because it skips a query that has no account parameter.
QString in_list(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

// The month totals of `column` of the accounts, one row per account and month.
Query totals(const QString& table, const QString& column, const QStringList& accounts, int series) {
    // The first parameter binds 摘要 to 本月合计, and the accounts follow in the order of the
    // placeholders.
    QVariantList params{kMonthTotal};
    for (const QString& a : accounts) params << a;
    // Rows are not summed, so two of the accounts with totals in the same month give two rows.
    return {QStringLiteral("SELECT 凭证日期,科目,%1 from %2 where 摘要=? and 科目 in (%3) order by 凭证日期")
                .arg(column, table, in_list(int(accounts.size()))),
            params, column, series};
}

// The month totals of the debits of the accounts, added up per month.
Query summed(const QString& table, const QStringList& accounts, int series) {
    QVariantList params{kMonthTotal};
    for (const QString& a : accounts) params << a;
    return {QStringLiteral("SELECT 凭证日期,sum(借方) as 借 from %1 where 摘要=? and 科目 in (%2) group by 凭证日期 "
                           "order by 凭证日期")
                .arg(table, in_list(int(accounts.size()))),
            params, QStringLiteral("借"), series};
}

const QString kGeneral = QStringLiteral("总账库");
const QString kDetail = QStringLiteral("明细账");
const QString kCredit = QStringLiteral("贷方");
const QString kDebit = QStringLiteral("借方");

// The accounts a special-account condition names; an unknown shape names
// none and leaves a note (once per text).
QStringList special_accounts(const QString& condition, const QString& key, QStringList& notes) {
    const std::optional<QStringList> accounts = accounts_of_condition(condition);
    if (accounts) return *accounts;
    const QString note = QStringLiteral("特别科目“%1”的设置无法识别，按未选科目计算：%2").arg(key, condition);
    if (!notes.contains(note)) notes << note;
    return {};
}

// Series 1 and 2 of set 2 come from the special-account conditions. A condition that names no
// account leaves its query holding only the 本月合计 parameter.
std::vector<Query> queries_of_set(int set, QStringList& notes) {
    switch (set) {
    case 1:
        return {totals(kGeneral, kCredit, {"主营业务收入", "商品销售收入", "营业收入", "产品销售收入"}, 0),
                totals(kGeneral, kCredit, {"主营业务成本", "商品销售成本", "营业成本", "产品销售成本"}, 1),
                summed(kGeneral, {"营业费用", "产品销售费用", "管理费用", "财务费用"}, 2)};
    case 2:
        return {totals(kGeneral, kCredit, {"原材料", "材料"}, 0),
                summed(kDetail, special_accounts(g_wage_account_condition, QStringLiteral("生产用工资科目"), notes), 1),
                summed(kDetail, special_accounts(g_electricity_account_condition, QStringLiteral("生产用电科目"), notes), 2),
                totals(kGeneral, kDebit, {"生产成本"}, 3)};
    case 3:
        return {totals(kGeneral, kDebit, {"应收账款", "应收帐款"}, 0),
                totals(kDetail, kCredit, {"应交税费\\应交增值税\\销项税额"}, 1)};
    case 4:
        return {totals(kGeneral, kCredit, {"应付账款", "应付帐款"}, 0),
                totals(kDetail, kDebit, {"应交税费\\应交增值税\\进项税额"}, 1)};
    case 5:
        return {totals(kGeneral, kCredit, {"库存商品", "产成品"}, 0),
                totals(kGeneral, kDebit, {"主营业务成本", "营业成本"}, 1)};
    default:
        return {};
    }
}

// A quotient drawn only when its divisor is not 0.
double ratio(double a, double b) { return std::fabs(b) > kEpsilon ? a / b : 0; }

// The value of curve `curve` of the set from the series at one point.
double curve_value(int set, int curve, const std::array<double, 4>& s, double k) {
    constexpr double wan = 10000;
    switch (set) {
    case 1: {
        const double R = s[0], C = s[1], E = s[2];
        // Amounts are in 万 (÷10000), and the expenses are scaled by k. Curve 3 is the gross margin
        // in per cent times k: R 200000, C 150000 and k 1 give 25.
        const double v[] = {R / wan, C / wan, E / wan * k, ratio(R - C, R) * k * 100};
        return v[curve];
    }
    case 2: {
        const double A = s[0], W = s[1], L = s[2], P = s[3];
        // The order follows curve_names: material, production cost, wages, electricity, then wages
        // and electricity per material, in per cent times k.
        const double v[] = {A / wan, P / wan, W / wan * k, L / wan * k, ratio(W, A) * k * 100, ratio(L, A) * k * 100};
        return v[curve];
    }
    case 3:
    case 4: {
        // The third curve is s[0] in 万 times 0.17/1.17, since 11700 = 10000 × 1.17: 117000 gives
        // 1.7.
        const double v[] = {s[0] / wan, s[1] / wan, s[0] * 0.17 / 11700};
        return v[curve];
    }
    case 5: {
        const double v[] = {s[0] / wan, s[1] / wan};
        return v[curve];
    }
    default:
        return 0;
    }
}

// A whole-number axis maximum the chart can hold, rounded up so that the
// largest amount stays inside the frame (1.3 × 2.1 gives 3, not 2).
int axis_of(double maximum) { return int(std::clamp(std::ceil(maximum - 1e-7), 0.0, 10'000'000.0)); }

// Points `c` at the year's data set, read-only, closing what it held.
void open_year(Connection& c, int year) {
    // Closing first lets the same Connection move on from year to year.
    if (c.is_open()) c.close();
    shell::connect_data_set(c, shell::year_folder(g_set_base_name, year), platform::db::OpenMode::ReadOnly);
}

}  // namespace

const QStringList& curve_set_items() {
    static const QStringList items{QStringLiteral("主营业务收入\\主营业务成本\\毛利率\\期间费用"),
                                   QStringLiteral("原材料\\生产用电\\生成工人工资\\生产成本"),
                                   QStringLiteral("应收账款\\销项税额"), QStringLiteral("应付账款\\进项税额"),
                                   QStringLiteral("库存商品变动\\销售成本")};
    return items;
}

int curve_set_of_item(const QString& text) {
    const int i = int(curve_set_items().indexOf(text));
    // Items count from 1 as sets. A text not in the list gives 0, for which build_trend_curves
    // returns an empty result.
    return i < 0 ? 0 : i + 1;
}

QStringList curve_names(int set) {
    switch (set) {
    case 1:
        return {"主营业务收入", "主营业务成本", "期间费用", "毛利率%×系数"};
    case 2:
        return {"生产领用原材料", "生产成本", "生产工人工资", "生产用电", "工资/材料×系数%", "电费/材料×系数%"};
    case 3:
        return {"应收账款", "销项税额", "应收账款*0.17/1.17"};
    case 4:
        return {"应付账款", "进项税额", "应付账款*0.17/1.17"};
    case 5:
        return {"库存商品", "营业成本"};
    default:
        return {};
    }
}

QString curve_explanation(int set) {
    QStringList lines;
    switch (set) {
    case 1:
        lines << QStringLiteral("1、常规情况下当企业产品品种单一或各产品毛利率相近时，企业的毛利率在一段时间内应该是较稳定的，"
                                "因此主营业务收入与主营业务成本的曲线应该波动相同或相似；")
              << QStringLiteral("2、毛利率 即：（收入-成本）/收入 这个曲线应该近似为直线；");
        break;
    case 2:
        lines << QStringLiteral("1、常规情况下原材料、生产工人工资等占生产成本的比例是较稳定的，在曲线上就表现为波动相同或相似；")
              << QStringLiteral("2、由于电费发票入账时间可能迟后1月，分析电费时要结合实际情况");
        break;
    case 3:
        lines << QStringLiteral("1、常规情况下如果入账时不是直接收现，一般情况下应收账款*0.17/1.17应和销项税额一致，曲线会重复");
        break;
    case 4:
        lines << QStringLiteral("1、常规情况下应付账款*0.17/1.17应和进项税额一致，曲线会重复")
              << QStringLiteral("2、当某月应付账款*0.17/1.17曲线大（高）于进项税额时，一般是发生预估、应付账款列支除进料外的其他费用、"
                                "发生营改增低税率进项等")
              << QStringLiteral("3、当某月应付账款*0.17/1.17曲线小（低）于进项税额时，一般是部分购货用现金或银行存款直接支付，"
                                "未走往来科目，当较多时应分析是否有接受虚开发票风险");
        break;
    case 5:
        lines << QStringLiteral("1、常规情况下库存商品发出主要用于销售，每月库存商品（产成品）的贷方发出额应与营业成本的结转额一致，"
                                "两条曲线会重复或波动相同；")
              << QStringLiteral("2、当某月库存商品发出曲线大（高）于营业成本时，一般是存货用于在建工程、职工福利、对外投资、捐赠，"
                                "或发生盘亏、毁损等非销售出库，应核实是否需要视同销售或作进项税额转出；")
              << QStringLiteral("3、当某月营业成本曲线大（高）于库存商品发出时，一般是成本未通过库存商品结转（如直接结转劳务成本）、"
                                "暂估或多转成本，应核对成本结转的依据；两条曲线长期不一致时应检查是否存在收入、成本不配比");
        break;
    default:
        break;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString too_many_points_message() {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    // y − 7 is the oldest of the eight years that end with the current period's year: a period in
    // 2015 names 2008.
    return QStringLiteral("X轴数据点超过了100，无法显示，只能显示连续8个年度数据，请将") + QString::number(y - 7) +
           QStringLiteral("年以前的帐套数据备份转移到其他文件夹，再建一个运行环境");
}

TrendCurves build_trend_curves(Connection& c, int set, double k) {
    TrendCurves out;
    // An unknown set returns an empty result, with set left at its default.
    if (set < 1 || set > kCurveSets) return out;
    out.set = set;
    out.explanation = curve_explanation(set);
    out.names = curve_names(set);

    // The point store, entries 1–101; entry 0 is unused.
    std::array<QString, kCurveStoreEntries + 1> labels;
    std::array<std::array<double, 4>, kCurveStoreEntries + 1> series{};
    int p = 1;
    double M = 0;
    const std::vector<Query> queries = queries_of_set(set, out.notes);
    // The loop counter is the shared global, so after the walk it stands one past g_set_year.
    for (g_scratch_loop_year = g_first_chain_year; g_scratch_loop_year <= g_set_year; ++g_scratch_loop_year) {
        open_year(c, g_scratch_loop_year);
        int last_rows = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            const Query& query = queries[q];
            int rows = 0;
            // An empty condition names no account: its series stays 0.
            if (query.params.size() > 1) {
                shell::Recordset rs(c);
                shell::open_recordset_sql(rs, query.sql, query.params);
                for (; !rs.eof(); rs.move_next(), ++rows) {
                    double v = 0;
                    rs.read_double(query.column, v);
                    // M is the largest raw amount of any query and any year, counting rows that
                    // lie past the store.
                    if (v - M > kEpsilon) M = v;
                    // Rows go by position, not by date: the n-th row of every query of the year
                    // lands on point p + n, whatever month it holds.
                    const int at = p + rows;
                    if (at > kCurveStoreEntries) continue;  // counted, never stored
                    series[size_t(at)][size_t(query.series)] = v;
                    // Only the first query's dates label the points, as the year and a two-digit
                    // month, e.g. 201503.
                    if (q == 0) {
                        platform::text::OleDate date = 0;
                        rs.read_date(QStringLiteral("凭证日期"), date);
                        int y = 0, m = 0, d = 0;
                        platform::text::ymd_from_ole(date, y, m, d);
                        labels[size_t(at)] = QString::number(y) + shell::zero_pad_number_text(QString::number(m), 2);
                    }
                }
                rs.close();
            }
            last_rows = rows;
        }
        // The year adds as many points as its last query had rows. Extra rows of the other queries
        // lie past those points, where the next year writes again.
        p += last_rows;
        c.close();
    }

    out.points = p - 1;
    out.largest = M;
    // This is set here as well, so that a result refused for too many points still carries an
    // axis.
    out.axis_maximum = axis_of(M / 10000 * 1.3);
    if (out.points > kMaxDrawnPoints) {
        out.too_many_points = true;
        out.message = too_many_points_message();
        return out;
    }
    // With no rows, the chart gets one point with an empty label and every curve at 0.
    const int drawn = std::max(out.points, 1);  // the chart holds at least one point
    out.values.assign(size_t(out.names.size()), std::vector<double>(size_t(drawn), 0.0));
    for (int j = 1; j <= drawn; ++j) {
        out.labels << labels[size_t(j)];
        for (int curve = 0; curve < int(out.names.size()); ++curve)
            out.values[size_t(curve)][size_t(j - 1)] = curve_value(set, curve, series[size_t(j)], k);
    }
    // The one value axis holds every curve drawn: the ratio curves (per
    // cent) and the scaled ones too, with the same room above them.
    double highest = M / 10000;
    for (const std::vector<double>& curve : out.values)
        for (double v : curve) highest = std::max(highest, v);
    // Example: M 273000 gives 27.3; with a margin curve of 40 the highest value is 40 and the axis
    // is 52.
    out.axis_maximum = axis_of(highest * 1.3);
    return out;
}

QString price_point_label(int voucher_number, int year, int month) {
    // Voucher 12 of March 2015 gives "12#15/3": the year's last two digits, then the month
    // unpadded.
    return QString::number(voucher_number) + u'#' + QString::number(year).right(2) + u'/' + QString::number(month);
}

PriceCurve build_price_curve(Connection& c, const QString& account) {
    PriceCurve out;
    out.title = account + QStringLiteral(" 单价变动曲线图");
    struct Line {
        QString label;
        double price;
    };
    std::deque<Line> store;  // the latest 300 lines
    // Summary rows are left out, and only debit lines with a non-zero quantity count, so the price
    // 借方 / 数量借 never divides by zero.
    const QString sql = QStringLiteral(
        "SELECT 凭证日期,凭证编号,数量借,借方 FROM 明细账 where 科目=? and 摘要<>'本月合计' and 摘要<>'本年累计' "
        "and 摘要<>'年初余额' and 摘要<>'结转下年' and 借方>0 and 数量借<>0 order by 凭证日期");
    for (g_scratch_loop_year = g_first_chain_year; g_scratch_loop_year <= g_set_year; ++g_scratch_loop_year) {
        open_year(c, g_scratch_loop_year);
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs, sql, {account});
        for (; !rs.eof(); rs.move_next()) {
            platform::text::OleDate date = 0;
            int number = 0;
            double quantity = 0, debit = 0;
            rs.read_date(QStringLiteral("凭证日期"), date);
            rs.read_int(QStringLiteral("凭证编号"), number);
            rs.read_double(QStringLiteral("数量借"), quantity);
            rs.read_double(QStringLiteral("借方"), debit);
            int y = 0, m = 0, d = 0;
            platform::text::ymd_from_ole(date, y, m, d);
            const double price = debit / quantity;
            // The highest counts every line of every year, including those later dropped from the
            // store.
            if (price - out.highest > kEpsilon) out.highest = price;
            // The deque keeps the newest kPriceStoreEntries lines and drops the oldest first.
            if (store.size() == size_t(kPriceStoreEntries)) store.pop_front();
            store.push_back({price_point_label(number, y, m), price});
            ++out.lines;
        }
        rs.close();
        c.close();
    }
    out.axis_maximum = axis_of(out.highest * 1.3);
    // lines counts every line read; only the newest kMaxDrawnPoints lines of the store are drawn,
    // oldest first.
    out.points = std::min(out.lines, kMaxDrawnPoints);
    // The latest lines, oldest first; at least the chart's one point.
    const size_t first = store.size() - size_t(out.points);
    for (size_t i = first; i < store.size(); ++i) {
        out.labels << store[i].label;
        out.prices.push_back(store[i].price);
    }
    // Even with no line at all, the chart still gets one empty point at 0.
    if (out.points == 0) {
        out.labels << QString();
        out.prices.push_back(0);
    }
    return out;
}

}  // namespace statements
