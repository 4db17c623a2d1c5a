// The trend curves and the unit-price curve over a chain of year data sets:
// the values drawn at each point, the indexing of the point store, the
// special-account conditions, the limits of 100 points and of the stores.
#include <gtest/gtest.h>

#include <QDir>

#include "curve_books.h"
#include "platform/db/connection.h"
#include "platform/db/sql_error_box.h"
#include "shell/globals.h"
#include "statements/trend_curves.h"
#include "support/books_generator.h"
#include "support/test_env.h"

using curvetest::CurveBooks;
using statements::build_price_curve;
using statements::build_trend_curves;

namespace {

class TrendCurvesTest : public testsupport::RunDirTest {
protected:
    statements::TrendCurves build(int set, double k = 1) {
        shell::Connection c;
        auto out = build_trend_curves(c, set, k);
        EXPECT_FALSE(c.is_open());
        return out;
    }
    static void expect_curve(const statements::TrendCurves& t, int curve, const std::vector<double>& values) {
        ASSERT_LT(size_t(curve), t.values.size());
        ASSERT_EQ(t.values[size_t(curve)].size(), values.size()) << curve;
        for (size_t j = 0; j < values.size(); ++j)
            EXPECT_NEAR(t.values[size_t(curve)][j], values[j], 1e-9) << "curve " << curve << " point " << j;
    }
    CurveBooks books_{run_dir_};
};

const QString kRevenue = QStringLiteral("主营业务收入");
const QString kCost = QStringLiteral("主营业务成本");

}  // namespace

// Revenue, cost of sales and the period expenses of each month; a month
// without revenue draws a gross margin of 0. The coefficient scales the
// expenses and the margin only.
TEST_F(TrendCurvesTest, SalesSetOverClosedMonths) {
    books_.chain(2015, 2015);
    books_.total(2015, 1, kRevenue, 0, 50000);
    books_.total(2015, 1, kCost, 0, 30000);
    books_.total(2015, 1, QStringLiteral("管理费用"), 8000, 0);
    books_.total(2015, 1, QStringLiteral("财务费用"), 2000, 0);
    books_.total(2015, 2, kRevenue, 0, 100000);
    books_.total(2015, 2, kCost, 0, 60000);
    books_.total(2015, 2, QStringLiteral("营业费用"), 5000, 0);
    books_.total(2015, 3, kRevenue, 0, 0);
    books_.total(2015, 3, kCost, 0, 1000);
    books_.total(2015, 3, QStringLiteral("管理费用"), 1000, 0);
    books_.total(2015, 3, QStringLiteral("销售费用"), 900, 0);  // no period expense of the set

    // The axis holds every curve with room above it: the gross margin
    // (40 % × k) over the largest amount (10 万元), 1.3 times, rounded up.
    for (auto [k, axis] : {std::pair{1.0, 52}, {2.0, 104}, {0.0, 13}}) {
        SCOPED_TRACE(k);
        const auto t = build(1, k);
        EXPECT_EQ(platform::db::last_sql_error_text(), QString());
        EXPECT_EQ(g_scratch_loop_year, 2016);
        EXPECT_EQ(t.set, 1);
        EXPECT_EQ(t.points, 3);
        EXPECT_FALSE(t.too_many_points);
        EXPECT_EQ(t.largest, 100000);
        EXPECT_EQ(t.axis_maximum, axis);
        EXPECT_EQ(t.names, QStringList({"主营业务收入", "主营业务成本", "期间费用", "毛利率%×系数"}));
        EXPECT_EQ(t.labels, QStringList({"201501", "201502", "201503"}));
        expect_curve(t, 0, {5, 10, 0});
        expect_curve(t, 1, {3, 6, 0.1});
        expect_curve(t, 2, {1 * k, 0.5 * k, 0.1 * k});
        expect_curve(t, 3, {40 * k, 40 * k, 0});
        EXPECT_TRUE(t.explanation.startsWith(QStringLiteral("1、常规情况下当企业产品品种单一")));
        EXPECT_TRUE(t.explanation.contains(QStringLiteral("；\r\n2、毛利率")));
    }
}

// The wage and electricity series sum the month totals of 明细账 for the
// accounts their conditions name, bound as names: by default 应付职工薪酬 and
// 生产成本 itself. A condition of another shape names no account.
TEST_F(TrendCurvesTest, ProductionSetReadsTheSpecialAccounts) {
    books_.chain(2015, 2015);
    books_.total(2015, 1, QStringLiteral("原材料"), 0, 10000);
    books_.total(2015, 1, QStringLiteral("生产成本"), 20000, 0);
    books_.detail_total(2015, 1, QStringLiteral("生产成本"), 3000, 0);
    books_.detail_total(2015, 1, QStringLiteral("生产成本\\电费"), 999, 0);
    books_.detail_total(2015, 1, QStringLiteral("应付职工薪酬"), 2000, 0);
    books_.detail_total(2015, 1, QStringLiteral("应付职工薪酬\\工资"), 400, 0);
    books_.detail_total(2015, 1, QStringLiteral("O'Brien"), 100, 0);
    books_.total(2015, 2, QStringLiteral("原材料"), 0, 0);  // no materials used
    books_.total(2015, 2, QStringLiteral("生产成本"), 5000, 0);
    books_.detail_total(2015, 2, QStringLiteral("生产成本"), 1000, 0);
    books_.detail_total(2015, 2, QStringLiteral("应付职工薪酬"), 500, 0);

    g_electricity_account_condition = QStringLiteral("科目='生产成本'");
    g_wage_account_condition = QStringLiteral("科目='应付职工薪酬'");
    auto t = build(2);
    EXPECT_EQ(t.points, 2);
    EXPECT_TRUE(t.notes.isEmpty());
    EXPECT_EQ(t.names[4], "工资/材料×系数%");
    expect_curve(t, 0, {1, 0});
    expect_curve(t, 1, {2, 0.5});
    expect_curve(t, 2, {0.2, 0.05});
    expect_curve(t, 3, {0.3, 0.1});
    expect_curve(t, 4, {20, 0});
    expect_curve(t, 5, {30, 0});

    // Two named accounts, a quote inside a name; an injected text reads nothing.
    g_wage_account_condition = QStringLiteral("科目='应付职工薪酬\\工资' or 科目='O''Brien'");
    g_electricity_account_condition = QStringLiteral("科目='生产成本') or (1=1");
    t = build(2);
    expect_curve(t, 2, {0.05, 0});
    expect_curve(t, 3, {0, 0});
    ASSERT_EQ(t.notes.size(), 1);
    EXPECT_TRUE(t.notes[0].contains(QStringLiteral("生产用电科目")));
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());

    // Nothing ticked: no accounts, no failing query.
    g_wage_account_condition.clear();
    t = build(2);
    expect_curve(t, 2, {0, 0});
    expect_curve(t, 4, {0, 0});
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());
}

// The first query of a year labels its points, the last one decides how
// many it adds; every query writes from the year's first index.
TEST_F(TrendCurvesTest, PointsAreCountedByTheLastQueryAndLabelledByTheFirst) {
    books_.chain(2015, 2016);
    for (int m = 1; m <= 3; ++m) {
        books_.total(2015, m, kRevenue, 0, m * 10000);
        books_.total(2015, m, kCost, 0, m * 5000);
    }
    books_.total(2015, 1, QStringLiteral("管理费用"), 100, 0);
    books_.total(2015, 2, QStringLiteral("管理费用"), 200, 0);
    books_.total(2016, 1, kRevenue, 0, 70000);
    books_.total(2016, 1, QStringLiteral("管理费用"), 300, 0);
    books_.total(2016, 2, QStringLiteral("管理费用"), 400, 0);

    const auto t = build(1);
    EXPECT_EQ(t.points, 4);
    EXPECT_EQ(t.labels, QStringList({"201501", "201502", "201601", ""}));
    expect_curve(t, 0, {1, 2, 7, 0});        // 2015's March lies under 2016's January
    expect_curve(t, 1, {0.5, 1, 1.5, 0});    // 2016 has no cost: 2015's March stays
    expect_curve(t, 2, {0.01, 0.02, 0.03, 0.04});
    EXPECT_EQ(t.largest, 70000);
}

// Eight full years draw; more than 100 points give the message naming the
// year seven years before the open one, however many rows there are.
TEST_F(TrendCurvesTest, AHundredPointsAtMost) {
    books_.chain(2008, 2016);
    auto fill = [this](int year, int from, int to) {
        platform::db::Transaction t(books_.db(year));
        for (int m = from; m <= to; ++m) {
            books_.total(year, m, QStringLiteral("库存商品"), 0, 1000.0 * m);
            books_.total(year, m, kCost, 1000.0 * m, 0);
        }
        ASSERT_TRUE(t.commit());
    };
    for (int y = 2008; y <= 2015; ++y) fill(y, 1, 12);
    platform::text::ole_from_ymd(2016, 6, 1, g_current_period);

    struct Case {
        int months_of_2016;
        int points;
        bool too_many;
    };
    for (const Case& k : {Case{0, 96, false}, Case{5, 101, true}, Case{12, 108, true}}) {
        SCOPED_TRACE(k.points);
        if (k.months_of_2016 > 0) fill(2016, k.months_of_2016 == 5 ? 1 : 6, k.months_of_2016);
        const auto t = build(5);
        EXPECT_EQ(t.points, k.points);
        EXPECT_EQ(t.too_many_points, k.too_many);
        if (k.too_many) {
            EXPECT_EQ(t.message, QStringLiteral("X轴数据点超过了100，无法显示，只能显示连续8个年度数据，请将2009年以前的帐套数据"
                                                "备份转移到其他文件夹，再建一个运行环境"));
            EXPECT_TRUE(t.values.empty());
        } else {
            ASSERT_EQ(t.labels.size(), 96);
            EXPECT_EQ(t.labels.front(), "200801");
            EXPECT_EQ(t.labels.back(), "201512");
            std::vector<double> cost;
            for (int y = 0; y < 8; ++y)
                for (int m = 1; m <= 12; ++m) cost.push_back(0.1 * m);
            expect_curve(t, 1, cost);
        }
    }
}

// No closed month: the one point the chart keeps, empty and 0. The axis
// maximum is rounded up to a whole number, never down below the amounts.
TEST_F(TrendCurvesTest, EmptyChainsAndTheAxisMaximum) {
    books_.chain(2015, 2015);
    auto t = build(3);
    EXPECT_EQ(t.points, 0);
    EXPECT_EQ(t.labels, QStringList({""}));
    ASSERT_EQ(t.values.size(), 3u);
    expect_curve(t, 2, {0});
    EXPECT_EQ(t.axis_maximum, 0);
    EXPECT_EQ(t.explanation.count(QStringLiteral("\r\n")), 0);

    EXPECT_EQ(build(0).set, 0);
    EXPECT_EQ(build(6).names, QStringList());

    struct Case {
        double amount;
        int axis;
    };
    int month = 0;
    for (const Case& k : {Case{7692, 1}, Case{7693, 2}, Case{-50000, 2}, Case{1234567, 161}}) {
        SCOPED_TRACE(k.amount);
        books_.total(2015, ++month, QStringLiteral("应收账款"), k.amount, 0);
        books_.detail_total(2015, month, QStringLiteral("应交税费\\应交增值税\\销项税额"), 0, 0);
        t = build(3);
        EXPECT_EQ(t.axis_maximum, k.axis);  // a negative amount never raises it
    }
    expect_curve(t, 2, {7692 * 0.17 / 11700, 7693 * 0.17 / 11700, -50000 * 0.17 / 11700, 1234567 * 0.17 / 11700});
}

// Books closed by the program's own month end: one point per closed month
// with the month totals that closing wrote.
TEST_F(TrendCurvesTest, GeneratedBooksWithClosedMonths) {
    testsupport::BooksSpec spec;
    spec.set_name = curvetest::kCurveSet;
    spec.accounts = 60;
    spec.voucher_pages = 120;
    spec.audited = true;
    spec.closed_months = 3;
    const auto made = testsupport::generate_books(spec);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    g_set_base_name = curvetest::kCurveSet;
    g_first_chain_year = g_set_year = 2015;

    const auto t = build(5);
    EXPECT_EQ(t.labels, QStringList({"201501", "201502", "201503"}));
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, made.folder));
    for (int m = 1; m <= 3; ++m) {
        shell::Recordset rs(c);
        ASSERT_TRUE(rs.open(QStringLiteral("select 借方 from 总账库 where 摘要='本月合计' and 科目='主营业务成本' "
                                           "and 凭证日期=?"),
                            {CurveBooks::last_day(2015, m)}));
        double cost = 0;
        rs.read_double(QStringLiteral("借方"), cost);
        EXPECT_NEAR(t.values[1][size_t(m - 1)], cost / 10000, 1e-9) << m;
    }
}

namespace {

class PriceCurveTest : public TrendCurvesTest {
protected:
    statements::PriceCurve price(const QString& account = kSteel) {
        shell::Connection c;
        auto out = build_price_curve(c, account);
        EXPECT_FALSE(c.is_open());
        return out;
    }
    // Line i of a year: voucher i dated `step` days apart from 1 January, price i.
    void lines(int year, int from, int to, int step, bool reversed = false) {
        platform::db::Transaction t(books_.db(year));
        platform::text::OleDate jan1 = 0;
        platform::text::ole_from_ymd(year, 1, 1, jan1);
        for (int n = 0; n <= to - from; ++n) {
            const int i = reversed ? to - n : from + n;
            books_.line(year, platform::text::ole_to_iso(jan1 + (i - from) * step), i, QStringLiteral("购入"), kSteel,
                        i * 10.0, 10);
        }
        ASSERT_TRUE(t.commit());
    }
    inline static const QString kSteel = QStringLiteral("原材料\\钢材");
};

}  // namespace

// 150 purchase lines over two years draw lines 51 to 150 in date order;
// marker rows, credit lines, lines without quantity or amount and other
// accounts are never points.
TEST_F(PriceCurveTest, TheLatestHundredLinesInDateOrder) {
    books_.chain(2014, 2015);
    lines(2014, 1, 60, 6);
    lines(2015, 61, 150, 4, true);
    for (int year : {2014, 2015}) {
        for (const char* marker : {"本月合计", "本年累计", "年初余额", "结转下年"})
            books_.line(year, CurveBooks::day(year, 12, 31), 9999, QString::fromUtf8(marker), kSteel, 99999, 1);
        books_.line(year, CurveBooks::day(year, 3, 3), 7, QStringLiteral("领用"), kSteel, 0, 0, 5000);
        books_.line(year, CurveBooks::day(year, 3, 3), 8, QStringLiteral("购入"), kSteel, 5000, 0);
        books_.line(year, CurveBooks::day(year, 3, 3), 9, QStringLiteral("购入"), kSteel, 0, 3);
        books_.line(year, CurveBooks::day(year, 3, 3), 10, QStringLiteral("购入"), kSteel, -30, 3);
        books_.line(year, CurveBooks::day(year, 3, 3), 11, QStringLiteral("购入"), QStringLiteral("原材料\\铜"), 99999, 1);
    }
    const auto p = price();
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());
    EXPECT_EQ(p.lines, 150);
    EXPECT_EQ(p.points, 100);
    EXPECT_EQ(p.highest, 150);
    EXPECT_EQ(p.axis_maximum, 195);
    EXPECT_EQ(p.title, QStringLiteral("原材料\\钢材 单价变动曲线图"));
    ASSERT_EQ(p.prices.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p.prices[size_t(i)], 51 + i) << i;
    EXPECT_EQ(p.labels.front(), "51#14/10");  // 2014-01-01 + 300 days
    EXPECT_EQ(p.labels[10], "61#15/1");
    EXPECT_EQ(p.labels.back(), "150#15/12");
}

// The store keeps the latest 300 lines: any number of lines draws the
// latest 100. A negative quantity gives a negative price, which is still a
// line; no line gives the chart's one empty point.
TEST_F(PriceCurveTest, StoreLimitsAndOddLines) {
    books_.chain(2015, 2015);
    auto p = price();
    EXPECT_EQ(p.lines, 0);
    EXPECT_EQ(p.labels, QStringList({""}));
    EXPECT_EQ(p.prices, std::vector<double>({0}));
    EXPECT_EQ(p.title, QStringLiteral("原材料\\钢材 单价变动曲线图"));

    books_.line(2015, CurveBooks::day(2015, 1, 5), 3, QStringLiteral("购入"), kSteel, 100, -2);
    books_.line(2015, CurveBooks::day(2015, 1, 6), 4, QStringLiteral("购入"), kSteel, 25, 2.5);
    p = price();
    EXPECT_EQ(p.prices, std::vector<double>({-50, 10}));
    EXPECT_EQ(p.highest, 10);
    EXPECT_EQ(p.labels, QStringList({"3#15/1", "4#15/1"}));

    lines(2015, 5, 354, 1);  // 350 more lines, 2015-01-01 onwards
    p = price();
    EXPECT_EQ(p.lines, 352);
    ASSERT_EQ(p.prices.size(), 100u);
    EXPECT_EQ(p.prices.front(), 255);
    EXPECT_EQ(p.prices.back(), 354);
    EXPECT_EQ(p.highest, 354);
}
