// The yearly figures of the indicators: trial-balance readings with their
// alternative names, the special accounts, loans and fixed-asset pages.
#include <gtest/gtest.h>

#include <cmath>

#include "ledger_books.h"
#include "shell/settings.h"
#include "platform/text/dates.h"
#include "statements/vat_return.h"
#include "statements/yearly_figures.h"

namespace stmttest {
namespace {

using statements::accounts_of_condition;

// Each test starts from an empty trial balance and from fixed conditions for the wage and
// electricity accounts.
class YearlyFiguresTest : public StatementsBooksTest {
protected:
    void SetUp() override {
        StatementsBooksTest::SetUp();
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 试算平衡表")));
        g_wage_account_condition = QStringLiteral("科目='应付职工薪酬'");
        g_electricity_account_condition = QStringLiteral("科目='生产成本'");
    }
    // A row of the analysis build: opening, year to date, and the balance.
    void tb(const QString& account, double open_d, double open_c, double year_d, double year_c) {
        const double net = open_d - open_c + year_d - year_c;
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 试算平衡表 (科目,年初余额借方,年初余额贷方,本年累计借方,本年累计贷方,"
                                               "本月期末余额借,本月期末余额贷) values (?,?,?,?,?,?,?)"),
                                {account, open_d, open_c, year_d, year_c, net >= 0 ? net : 0.0, net < 0 ? -net : 0.0}));
    }
    void general(const QString& date, const QString& summary, const QString& account, double d, double c) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values (?,?,?,?,?)"),
                                {date, summary, account, d, c}));
    }
    // Fills the g_ind_ figures from db_ and adds any messages to notes_.
    void read() { statements::read_yearly_ledger_figures(db_, &notes_); }
    QStringList notes_;
};

TEST_F(YearlyFiguresTest, AdvanceReceiptsCountOnlyAsACreditBalance) {
    read();
    EXPECT_EQ(g_ind_advance_receipts, 0);  // neither name in the chart
    // This row has a debit closing balance of 500, so it adds nothing.
    tb(QStringLiteral("预收账款"), 0, 0, 500, 0);
    read();
    EXPECT_EQ(g_ind_advance_receipts, 0);
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from 试算平衡表")));
    // The other spelling, 帐, is also read, and its closing credit of 100 + 200 = 300 is taken.
    tb(QStringLiteral("预收帐款"), 0, 100, 0, 200);
    read();
    EXPECT_EQ(g_ind_advance_receipts, 300);
}

TEST_F(YearlyFiguresTest, AlternativeNamesExpenseListsAndProfits) {
    tb(QStringLiteral("应收账款"), 10, 0, 100, 0);
    tb(QStringLiteral("应收帐款"), 20, 0, 50, 0);
    tb(QStringLiteral("财务费用"), 0, 0, 10, 0);
    tb(QStringLiteral("管理费用"), 0, 0, 20, 0);
    tb(QStringLiteral("营业费用"), 0, 0, 30, 0);
    tb(QStringLiteral("主营业务成本"), 0, 0, 400, 0);
    tb(QStringLiteral("营业外收入"), 0, 0, 0, 7);
    tb(QStringLiteral("所得税"), 0, 0, 9, 0);
    g_ind_main_revenue = 1000;
    g_ind_other_revenue = 100;
    read();
    // Both spellings have year-to-date debits, 100 and 50; the test accepts either one and does
    // not fix which is used.
    EXPECT_TRUE(g_ind_receivables_debits == 100 || g_ind_receivables_debits == 50) << g_ind_receivables_debits;
    // The current assets add up both spellings: the opening figure is 10 + 20 = 30, and the
    // closing figure is (10 + 100) + (20 + 50) = 180.
    EXPECT_EQ(g_ind_current_assets_open, 30);
    EXPECT_EQ(g_ind_current_assets_close, 180);
    // Period expenses are finance, management and selling expenses: 10 + 20 + 30 = 60. The
    // interest expense equals the finance expense.
    EXPECT_EQ(g_ind_period_expenses, 60);
    EXPECT_EQ(g_ind_selling_expense, 30);
    EXPECT_EQ(g_ind_finance_expense, 10);
    EXPECT_EQ(g_ind_interest_expense, 10);
    EXPECT_EQ(g_ind_cost_of_sales, 400);
    // Operating profit is revenues minus cost of sales minus period expenses, 640. Total profit
    // adds non-operating income, 647, and net profit subtracts income tax, 638.
    EXPECT_EQ(g_ind_operating_profit, 1000 + 100 - 400 - 60);
    EXPECT_EQ(g_ind_total_profit, 640 + 7);
    EXPECT_EQ(g_ind_net_profit, 647 - 9);
}

TEST_F(YearlyFiguresTest, ClassTotalsFollowTheChart) {
    books_.chart({QStringLiteral("银行存款"), QStringLiteral("银行存款\\工行")}, QStringLiteral("资产类"));
    books_.chart({QStringLiteral("短期借款")}, QStringLiteral("负债类"));
    books_.chart({QStringLiteral("实收资本")}, QStringLiteral("权益类"));
    tb(QStringLiteral("银行存款"), 500, 0, 100, 0);
    // Only the top-level account counts, so assets are 500 at the opening and 500 + 100 = 600 at
    // the close, not twice that.
    tb(QStringLiteral("银行存款\\工行"), 500, 0, 100, 0);  // a leaf row: not in the class totals
    tb(QStringLiteral("短期借款"), 0, 200, 0, 0);
    tb(QStringLiteral("实收资本"), 0, 300, 0, 100);
    read();
    EXPECT_EQ(g_ind_total_assets_open, 500);
    EXPECT_EQ(g_ind_total_assets_close, 600);
    EXPECT_EQ(g_ind_total_liabilities, 200);
    EXPECT_EQ(g_ind_current_liabilities, 200);
    EXPECT_EQ(g_ind_equity_open, 300);
    // Equity is 300 at the opening and 300 + 100 = 400 at the close. The paid-in capital is the
    // closing 400.
    EXPECT_EQ(g_ind_equity_close, 400);
    EXPECT_EQ(g_ind_paid_in_capital, 400);
}

TEST_F(YearlyFiguresTest, LoanBalancesOfTheTwelveMonthStarts) {
    general(QStringLiteral("2015-01-01"), QStringLiteral("年初余额"), QStringLiteral("短期借款"), 0, 1200);
    read();
    // An opening loan of 1200 stands at all twelve month starts: 12 × 1200 = 14400.
    EXPECT_EQ(g_ind_loan_balance_sum, 14400);
    general(QStringLiteral("2015-12-31"), QStringLiteral("本月合计"), QStringLiteral("长期借款"), 0, 600);
    read();
    // A December month total would first show at the next January's start, so the sum does not
    // change.
    EXPECT_EQ(g_ind_loan_balance_sum, 14400);
    general(QStringLiteral("2015-01-31"), QStringLiteral("本月合计"), QStringLiteral("长期借款"), 0, 600);
    general(QStringLiteral("2015-01-31"), QStringLiteral("本年累计"), QStringLiteral("长期借款"), 0, 600);  // not a month
    read();
    // The January month total stands at the eleven starts from February to December: 14400 + 11 ×
    // 600 = 21000. The 本年累计 row is not added again.
    EXPECT_EQ(g_ind_loan_balance_sum, 21000);
    // A set started in November: the loans taken before the start stand at
    // the November and December starts; a closed month's year to date never
    // moves a month.
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from 总账库")));
    // The date of the year-to-date row brought in at the set's start; iso_to_ole returns false
    // when it cannot convert.
    ASSERT_TRUE(platform::text::iso_to_ole(QStringLiteral("2015-10-31"), g_ind_prestart_totals_date));
    general(QStringLiteral("2015-10-31"), QStringLiteral("本年累计"), QStringLiteral("短期借款"), 100, 1100);
    general(QStringLiteral("2015-11-30"), QStringLiteral("本月合计"), QStringLiteral("短期借款"), 0, 500);
    general(QStringLiteral("2015-11-30"), QStringLiteral("本年累计"), QStringLiteral("短期借款"), 100, 1600);
    read();
    // The brought-in year to date gives 1100 - 100 = 1000 at the November start. November's month
    // total of 500 raises the December start to 1500, and November's 本年累计 is ignored.
    EXPECT_EQ(g_ind_loan_balance_sum, 1000 + 1500);
}

TEST_F(YearlyFiguresTest, SpecialAccountsCountTheYearToDateBroughtIn) {
    const auto detail = [&](const char* date, const char* summary, const char* account, double d) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,9999,?,?,?,0)"),
                                {QString::fromUtf8(date), QString::fromUtf8(summary), QString::fromUtf8(account), d}));
    };
    detail("2015-10-31", "本年累计", "应付职工薪酬", 3000);
    detail("2015-10-31", "本年累计", "生产成本", 2000);
    detail("2015-11-30", "本月合计", "应付职工薪酬", 1000);
    detail("2015-11-30", "本年累计", "应付职工薪酬", 4000);
    ASSERT_TRUE(platform::text::iso_to_ole(QStringLiteral("2015-10-31"), g_ind_prestart_totals_date));
    read();
    // The year to date brought in, 3000, plus November's month total, 1000. November's 本年累计 of
    // 4000 is not added.
    EXPECT_EQ(g_ind_production_wages, 4000);
    EXPECT_EQ(g_ind_electricity, 2000);
    // With no pre-start date, only month totals count, so wages fall to 1000 and electricity to 0.
    g_ind_prestart_totals_date = statements::no_prestart_date();  // a set started in January has no such row
    read();
    EXPECT_EQ(g_ind_production_wages, 1000);
    EXPECT_EQ(g_ind_electricity, 0);
}

TEST_F(YearlyFiguresTest, FixedAssetsCountOnlyOnPagesWithInputVat) {
    const QString vat = QStringLiteral("应交税费\\应交增值税\\进项税额");
    books_.voucher(3, 1, {{QStringLiteral("固定资产\\设备"), 10000, 0}, {vat, 1700, 0}, {QStringLiteral("银行存款"), 0, 11700}},
                   false);
    books_.voucher(4, 1, {{QStringLiteral("固定资产"), 8000, 0}, {QStringLiteral("银行存款"), 0, 8000}}, true);
    books_.voucher(4, 1, {{vat, 1360, 0}, {QStringLiteral("银行存款"), 0, 1360}}, true);  // the VAT on another page
    books_.voucher(5, 1, {{vat, 85, 0}, {QStringLiteral("固定资产清理"), 500, 0}, {QStringLiteral("银行存款"), 0, 585}}, true);
    // Full pages: the asset on the seventh line of one, the VAT on the
    // seventh line of the other.
    const Line cash{QStringLiteral("库存现金"), 0, 1};
    books_.voucher(6, 1, {{vat, 340, 0}, cash, cash, cash, cash, cash, {QStringLiteral("固定资产"), 2000, 0}}, true);
    books_.voucher(6, 2, {{QStringLiteral("固定资产"), 3000, 0}, cash, cash, cash, cash, cash, {vat, 510, 0}}, true);
    read();
    // The expected 15500 is 10000 + 500 + 2000 + 3000. This leaves out the 8000 of the month-4
    // voucher whose input VAT was entered on a separate voucher.
    EXPECT_EQ(g_ind_fixed_asset_purchases, 15500);
}

TEST_F(YearlyFiguresTest, SpecialAccountConditions) {
    const auto month_total = [&](const QString& account, double debit) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values "
                                               "('2015-01-31',9999,'本月合计',?,?,0)"),
                                {account, debit}));
    };
    month_total(QStringLiteral("生产成本\\电费"), 100);
    month_total(QStringLiteral("制造费用\\电费"), 50);
    month_total(QStringLiteral("应付职工薪酬"), 70);
    // A condition in the saved form, with two accounts joined by or, sums both of them: 100 + 50 =
    // 150.
    g_electricity_account_condition = QStringLiteral("科目='生产成本\\电费' or 科目='制造费用\\电费'");
    read();
    EXPECT_EQ(g_ind_electricity, 150);
    EXPECT_EQ(g_ind_production_wages, 70);
    EXPECT_TRUE(notes_.isEmpty());

    // A condition that accounts_of_condition rejects gives 0 and a note naming 生产用电科目. An empty
    // wage condition also gives 0, but adds no note of its own.
    g_electricity_account_condition = QStringLiteral("科目 like '%电费' or 1=1");
    g_wage_account_condition = QString();
    read();
    // A second reading still leaves exactly one note.
    read();
    EXPECT_EQ(g_ind_electricity, 0);
    EXPECT_EQ(g_ind_production_wages, 0);
    ASSERT_EQ(notes_.size(), 1);
    EXPECT_TRUE(notes_[0].contains(QStringLiteral("生产用电科目")));
}

TEST_F(YearlyFiguresTest, ConditionsComeFromTheSettingsFile) {
    // Before anything is written to the settings, reading the conditions gives the same strings
    // the fixture set.
    statements::read_special_account_conditions();
    EXPECT_EQ(g_electricity_account_condition, QStringLiteral("科目='生产成本'"));
    EXPECT_EQ(g_wage_account_condition, QStringLiteral("科目='应付职工薪酬'"));
    ASSERT_TRUE(shell::write_setting(QStringLiteral("特别科目"), QStringLiteral("生产用电科目"),
                                     QStringLiteral("科目='生产成本\\电费' or 科目='制造费用\\电费'")));
    statements::read_special_account_conditions();
    // The condition written to the settings parses back into its two accounts, in order.
    EXPECT_EQ(accounts_of_condition(g_electricity_account_condition),
              (QStringList{QStringLiteral("生产成本\\电费"), QStringLiteral("制造费用\\电费")}));
}

// The only form accepted is 科目='name' terms joined by OR, in either case, with a space on each
// side of OR. A doubled quote stands for one quote, and blank text gives an empty list. Anything
// else gives nullopt.
TEST(AccountConditionTest, OnlyTheSavedFormIsAccepted) {
    const struct {
        const char* text;
        std::optional<QStringList> accounts;
    } cases[] = {
        {"科目='生产成本'", QStringList{"生产成本"}},
        {"  科目 = '生产成本\\电费'  OR 科目='制造费用\\电费' ", QStringList{"生产成本\\电费", "制造费用\\电费"}},
        {"科目='老王''s'", QStringList{"老王's"}},
        {"", QStringList{}},
        {"   ", QStringList{}},
        {"科目 like '生产%'", std::nullopt},
        {"科目='a' and 科目='b'", std::nullopt},
        {"科目='a' or", std::nullopt},
        {"科目='a' or 1=1", std::nullopt},
        {"科目='a'; delete from 明细账", std::nullopt},
        {"科目='a", std::nullopt},
        {"科目=''", std::nullopt},
        {"科目='a'or科目='b'", std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(accounts_of_condition(QString::fromUtf8(k.text)), k.accounts);
    }
    const QStringList names{QStringLiteral("生产成本"), QStringLiteral("老王's")};
    // condition_of_accounts writes names, including one with a quote, in a form that
    // accounts_of_condition reads back unchanged.
    EXPECT_EQ(accounts_of_condition(statements::condition_of_accounts(names)), names);
}

// A query that cannot run (no trial balance table) leaves 0, not the figure
// of the year read before; the quotients then have no value.
TEST_F(YearlyFiguresTest, FailedReadingsStartFromZero) {
    g_ind_cost_of_sales = 999;
    g_ind_current_assets_close = 999;
    g_ind_loan_balance_sum = 999;
    // With the table dropped, every query on the trial balance fails.
    ASSERT_TRUE(db_.execute(QStringLiteral("drop table 试算平衡表")));
    read();
    EXPECT_EQ(g_ind_cost_of_sales, 0);
    EXPECT_EQ(g_ind_current_assets_close, 0);
    EXPECT_EQ(g_ind_loan_balance_sum, 0);
    EXPECT_FALSE(std::isfinite(statements::depreciation_rate_of_year(db_)));
    g_ind_sales_revenue = 100;
    // The turnover has no finite value even when the sales revenue is set to 100.
    EXPECT_FALSE(std::isfinite(statements::receivables_turnover_of_year(db_)));
    // Clears the SQL error text left by the failed queries.
    platform::db::clear_sql_error_text();
}

TEST_F(YearlyFiguresTest, DepreciationRateAndReceivablesTurnover) {
    tb(QStringLiteral("累计折旧"), 0, 100, 5, 45);
    tb(QStringLiteral("固定资产"), 1000, 0, 200, 0);
    tb(QStringLiteral("应收账款"), 300, 0, 100, 0);
    g_ind_sales_revenue = 700;
    // Depreciation for the year is 45 - 5 = 40, and the closing fixed assets are 1000 + 200 =
    // 1100, so the rate is 40 / 1100 × 100.
    EXPECT_DOUBLE_EQ(statements::depreciation_rate_of_year(db_), 40.0 / 1100 * 100);
    // Revenue 700 divided by the average receivables, (300 + 400) / 2 = 350, gives 2.
    EXPECT_DOUBLE_EQ(statements::receivables_turnover_of_year(db_), 2);
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from 试算平衡表 where 科目='固定资产'")));
    // With no fixed-asset row, the rate has no finite value.
    EXPECT_FALSE(std::isfinite(statements::depreciation_rate_of_year(db_)));
}

}  // namespace
}  // namespace stmttest
