// The financial indicators: the cell forms, the rows of a year, the rows
// comparing two years, and the run over a chain of year data sets.
#include <gtest/gtest.h>

#include <QDir>

#include "ledger_books.h"
#include "shell/login_context.h"
#include "statements/indicators.h"
#include "statements/vat_return.h"

namespace stmttest {
namespace {

using statements::indicator_rows_of_year;
using statements::kNoValue;

// Every figure 0 but those a test sets.
void clear_figures() {
    for (double* v : {&g_ind_main_revenue, &g_ind_other_revenue, &g_ind_sales_revenue, &g_ind_output_vat,
                      &g_ind_input_vat, &g_ind_vat_payable, &g_ind_export_refund, &g_ind_vat_credit_at_end,
                      &g_ind_fixed_asset_purchases, &g_ind_wages_accrued, &g_ind_finance_expense,
                      &g_ind_loan_balance_sum, &g_ind_cost_of_sales, &g_ind_inventory_open, &g_ind_inventory_close,
                      &g_ind_current_assets_close, &g_ind_current_liabilities, &g_ind_total_liabilities,
                      &g_ind_total_assets_open, &g_ind_total_assets_close})
        *v = 0;
}

TEST(IndicatorRowsTest, FormsAndTheWorkedFigures) {
    clear_figures();
    // Sales of 100,000 are the base of most rows checked below.
    g_ind_sales_revenue = g_ind_main_revenue = 100000;
    g_ind_vat_payable = 5000;
    g_ind_fixed_asset_purchases = 10000;
    g_ind_wages_accrued = 5000;
    g_ind_finance_expense = 600;
    // Twelve month-end loan balances of 10,000 each.
    g_ind_loan_balance_sum = 12 * 10000;
    g_ind_cost_of_sales = 9;
    g_ind_inventory_open = 1;
    // Turnover is 9 / ((1 + 3) / 2) = 4.50.
    g_ind_inventory_close = 3;  // turnover 9 / 2 = 4.50
    // The first argument shows as row 63's percentage (12.345 → 12.35%) and the second as row 86
    // (0.30); the last argument is the decimals.
    auto rows = indicator_rows_of_year(12.345, 0.3, 2);
    // Row 3: 5,000 VAT payable / 100,000 sales = 5.00%.
    EXPECT_EQ(rows[3], "5.00%");
    EXPECT_EQ(rows[5], "6.70%");  // 5,000 + 1,700 not covered by a credit
    EXPECT_EQ(rows[7], "100000.00");
    EXPECT_EQ(rows[72], "5.00%");
    // Row 70: 100,000 / 5,000 wages = 20.00元.
    EXPECT_EQ(rows[70], "20.00元");
    // Row 50: 600 / (120,000 / 12) = 6.00%.
    EXPECT_EQ(rows[50], "6.00%");
    EXPECT_EQ(rows[63], "12.35%");
    EXPECT_EQ(rows[84], "4.50");
    // Day counts: 360 / 4.5 = 80 on row 85, 360 / 0.3 = 1,200 on row 87, and their sum of 1,280 on
    // row 88. They carry no decimals but do take a thousands separator.
    EXPECT_EQ(rows[85], "80天");
    EXPECT_EQ(rows[86], "0.30");
    EXPECT_EQ(rows[87], "1,200天");
    EXPECT_EQ(rows[88], "1,280天");
    EXPECT_EQ(rows[28], "0.51");

    g_ind_vat_credit_at_end = 2000;  // covers the 1,700
    EXPECT_EQ(indicator_rows_of_year(0, 0, 2)[5], "5.00%");
    g_ind_export_refund = 1000;  // added to rows 4 and 5, not to row 3
    rows = indicator_rows_of_year(0, 0, 2);
    EXPECT_EQ(rows[3], "5.00%");
    // (5,000 + 1,000) / 100,000 = 6.00%. Row 5 equals row 4 because the 2,000 credit still covers
    // the 1,700.
    EXPECT_EQ(rows[4], "6.00%");
    EXPECT_EQ(rows[5], "6.00%");

    g_amount_decimals = 3;
    // Amounts and percentages take three places, while day counts stay whole.
    rows = indicator_rows_of_year(12.345, 0.3, 3);
    EXPECT_EQ(rows[7], "100000.000");
    EXPECT_EQ(rows[3], "5.000%");
    EXPECT_EQ(rows[70], "20.000元");
    EXPECT_EQ(rows[84], "4.500");
    EXPECT_EQ(rows[85], "80天");
    EXPECT_EQ(rows[88], "1,280天");

    // Solvency: the quick ratio leaves the inventory out.
    g_ind_current_assets_close = 1000;
    g_ind_inventory_close = 200;
    g_ind_current_liabilities = 400;
    rows = indicator_rows_of_year(0, 0, 2);
    // 1,000 / 400 = 2.50 with the inventory; (1,000 − 200) / 400 = 2.00 without it.
    EXPECT_EQ(rows[78], "2.50");
    EXPECT_EQ(rows[79], "2.00");

    // The debt ratio: the liabilities against the assets at the close, not
    // against the mean of opening and close (0.55) nor the opening (0.60).
    g_ind_total_liabilities = 300;
    g_ind_total_assets_open = 500;
    g_ind_total_assets_close = 600;
    // 300 / 600 = 0.50.
    EXPECT_EQ(indicator_rows_of_year(0, 0, 2)[80], "0.50");

    // Interest cover: the interest is added back to the profit (not 9.00).
    g_ind_total_profit = 900;
    g_ind_interest_expense = 100;
    // (900 + 100) / 100 = 10.00.
    EXPECT_EQ(indicator_rows_of_year(0, 0, 2)[82], "10.00");
}

TEST(IndicatorRowsTest, NoSalesGiveNoValueAndTheRunGoesOn) {
    clear_figures();
    const auto rows = indicator_rows_of_year(0, 0, 2);
    // With every figure at 0, each listed row must show kNoValue, and the call still returns all
    // rows.
    for (int row : {3, 4, 5, 30, 31, 72, 73, 33, 34, 71, 84, 85, 87}) EXPECT_EQ(rows.at(row), kNoValue) << row;
    EXPECT_EQ(rows.at(88), "0天");  // the two day counts read back as 0
    EXPECT_EQ(rows.at(7), "0.00");
    // kNoValue reads back as 0, which is how row 88 comes to 0天. The thousands separator and the
    // unit are dropped when reading.
    EXPECT_EQ(statements::indicator_value(kNoValue), 0);
    EXPECT_EQ(statements::indicator_value(QStringLiteral("-1,234.5天")), -1234.5);
}

TEST(IndicatorRowsTest, ComparisonRowsReadTheShownValues) {
    std::map<int, QString> before{{7, "100000.00"}, {8, "17000.00"}, {10, "5000.00"}, {3, "5.00%"}};
    std::map<int, QString> now{{7, "120000.00"}, {8, "20400.00"}, {10, "5000.00"}, {3, "4.17%"}};
    // Rows are computed from both years' formatted strings, and each change is taken against the
    // current year's value: (120,000 − 100,000) / 120,000 = 16.67%.
    const auto rows = statements::comparison_rows(now, before, 2);
    EXPECT_EQ(rows.at(16), "16.67%");
    EXPECT_EQ(rows.at(76), "16.67%");
    // (20,400 − 17,000) / 20,400 = 16.67%.
    EXPECT_EQ(rows.at(17), "16.67%");
    // An unchanged 5,000 gives 0.00%.
    EXPECT_EQ(rows.at(19), "0.00%");
    EXPECT_EQ(rows.at(22), kNoValue);  // against an unchanged VAT payable
    // Row 3 went from 5.00% to 4.17%: (4.17 − 5.00) / 4.17 = −19.90%.
    EXPECT_EQ(rows.at(6), "-19.90%");
    EXPECT_EQ(rows.at(52), kNoValue);  // a current value of 0
    // The comparison gives 25 rows in all.
    EXPECT_EQ(rows.size(), 25u);
}

// A chain of year data sets made by hand: started in April 2014, June 2016
// open.
class IndicatorRunTest : public testsupport::RunDirTest {
protected:
    // Builds one year in a new folder with its tables emptied. 基本信息 gets the start date and open
    // period, and the output-VAT account gets an opening row. May then gets one posted sale with
    // VAT at 0.17 of the revenue, and May is closed.
    void make_year(int year, const QString& start, const QString& period, double revenue) {
        const QString folder = shell::year_folder(kSet, year);
        ASSERT_TRUE(run_dir_.make_year_folder(folder));
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, folder));
        for (const char* t : {"会计科目", "明细账", "总账库", "凭证库", "基本信息"})
            ASSERT_TRUE(c.execute(QStringLiteral("delete from %1").arg(QString::fromUtf8(t))));
        ASSERT_TRUE(c.execute(QStringLiteral("insert into 基本信息 (启用日期,会计期间,是否启用) values (?,?,1)"), {start, period}));
        LedgerBooks books(c, year);
        books.chart({QStringLiteral("主营业务收入")}, QStringLiteral("损益类"));
        books.chart({QStringLiteral("应交税费"), QStringLiteral("应交税费\\应交增值税"),
                     QStringLiteral("应交税费\\应交增值税\\销项税额")},
                    QStringLiteral("负债类"));
        const QString out = QStringLiteral("应交税费\\应交增值税\\销项税额");
        books.opening(out, 0, 0);
        // The set started in April, so 2014's 300 brought in lands on a 本年累计 row dated 31 March
        // 2014.
        if (year == 2014) books.brought_in(4, out, 0, 300);
        books.post(5, 10, {{QStringLiteral("银行存款"), revenue * 1.17, 0},
                           {QStringLiteral("主营业务收入"), 0, revenue},
                           {out, 0, revenue * 0.17}});
        books.close(5);
    }
    void SetUp() override {
        // All years share the April 2014 start. The periods give 2014 and 2015 twelve months each
        // and 2016 six.
        make_year(2014, QStringLiteral("2014-04-01"), QStringLiteral("2015-01-01"), 100000);
        make_year(2015, QStringLiteral("2014-04-01"), QStringLiteral("2016-01-01"), 120000);
        make_year(2016, QStringLiteral("2014-04-01"), QStringLiteral("2016-06-01"), 50000);
        g_set_base_name = kSet;
        g_first_chain_year = 2014;
        g_set_year = 2016;
        g_amount_decimals = 2;
        platform::db::clear_sql_error_text();
    }
    static QString iso(platform::text::OleDate d) { return platform::text::ole_to_iso(d); }
    inline static const QString kSet = QStringLiteral("指标测试");
};

TEST_F(IndicatorRunTest, EveryYearOfTheChainInTurn) {
    shell::Connection c;
    // The connection is passed unopened and must be closed again after the run.
    const statements::IndicatorRun run = statements::compute_financial_indicators(c);
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());
    ASSERT_EQ(run.years.size(), 3u);
    EXPECT_FALSE(c.is_open());
    // The year counter ends one past the chain's last year.
    EXPECT_EQ(g_scratch_loop_year, 2017);
    const int months[] = {12, 12, 6};
    // 2014's prestart is the day before its start; the later years expect the fixed value given
    // here.
    const char* prestart[] = {"2014-03-31", "1976-01-13", "1976-01-13"};
    const char* sales[] = {"100000.00", "120000.00", "50000.00"};
    const char* output[] = {"17300.00", "20400.00", "8500.00"};  // 2014: with the 300 brought in
    for (int k = 0; k < 3; ++k) {
        const auto& y = run.years[size_t(k)];
        SCOPED_TRACE(y.year);
        EXPECT_EQ(y.year, 2014 + k);
        EXPECT_EQ(y.month, months[k]);
        EXPECT_EQ(iso(y.prestart), prestart[k]);
        EXPECT_EQ(y.rows.at(7), sales[k]);
        EXPECT_EQ(y.rows.at(8), output[k]);
        // Only years after the first get comparison row 16.
        EXPECT_EQ(y.rows.count(16), k == 0 ? 0u : 1u);
    }
    // (120,000 − 100,000) / 120,000 = 16.67%, and (50,000 − 120,000) / 50,000 = −140.00%.
    EXPECT_EQ(run.years[1].rows.at(16), "16.67%");
    EXPECT_EQ(run.years[2].rows.at(16), "-140.00%");

    // Each year keeps its rebuilt VAT table: 2014 with the pre-start row.
    shell::Connection y2014;
    ASSERT_TRUE(shell::connect_data_set(y2014, shell::year_folder(kSet, 2014)));
    shell::Recordset rs(y2014);
    // Read straight from 2014's file after the run: its 增值税申报 must hold the 本年累计 row of 31 March
    // with the 300.
    ASSERT_TRUE(rs.open(QStringLiteral("select 销项税 from 增值税申报 where 摘要='本年累计' and 凭证日期='2014-03-31'")));
    ASSERT_FALSE(rs.eof());
    double brought_in = 0;
    rs.read_double(QStringLiteral("销项税"), brought_in);
    EXPECT_EQ(brought_in, 300);
}

// A year whose file cannot be opened is written from figures that start at
// 0, never from the year before; the run goes on with the next year.
TEST_F(IndicatorRunTest, AYearThatCannotBeOpenedShowsNoFiguresOfAnother) {
    // Deleting 2015's folder makes that year fail to open.
    ASSERT_TRUE(QDir(shell::set_folder_path(shell::year_folder(kSet, 2015))).removeRecursively());
    shell::Connection c;
    const statements::IndicatorRun run = statements::compute_financial_indicators(c);
    ASSERT_EQ(run.years.size(), 3u);
    // The failure is recorded, yet all three years still come back.
    EXPECT_NE(platform::db::last_sql_error_text(), QString());
    EXPECT_EQ(run.years[1].rows.at(7), "0.00");
    EXPECT_EQ(run.years[1].rows.at(8), "0.00");
    // With 2015's sales at 0, row 3 has nothing to divide by.
    EXPECT_EQ(run.years[1].rows.at(3), kNoValue);
    // 2016 still shows its own 50,000.
    EXPECT_EQ(run.years[2].rows.at(7), "50000.00");
    // Clears the recorded error so it does not carry into a later test.
    platform::db::clear_sql_error_text();
}

TEST_F(IndicatorRunTest, AChainOfOneYearStartedInApril) {
    // The chain holds 2016 alone.
    g_first_chain_year = g_set_year = 2016;
    {
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, shell::year_folder(kSet, 2016)));
        // Moving the start to April 2016 puts the prestart on 31 March 2016.
        ASSERT_TRUE(c.execute(QStringLiteral("update 基本信息 set 启用日期='2016-04-01'")));
    }
    shell::Connection c;
    const statements::IndicatorRun run = statements::compute_financial_indicators(c);
    ASSERT_EQ(run.years.size(), 1u);
    // The open period of June 2016 gives six months.
    EXPECT_EQ(run.years[0].month, 6);
    EXPECT_EQ(iso(run.years[0].prestart), "2016-03-31");
    // With only one year there is nothing to compare, so there is no row 16.
    EXPECT_EQ(run.years[0].rows.count(16), 0u);
    EXPECT_EQ(run.years[0].rows.at(7), "50000.00");
}

}  // namespace
}  // namespace stmttest
