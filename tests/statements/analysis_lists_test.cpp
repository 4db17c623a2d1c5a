// The analysis lists over the fixture books: product margins from the last
// closed month's year to date, prepayments and advances with the open
// month's vouchers, and the quantity accounts.
#include <gtest/gtest.h>

#include "analysis_books.h"
#include "shell/globals.h"
#include "statements/analysis_lists.h"
#include "statements/trial_balance.h"

using namespace analysistest;
using statements::BalanceSide;
using statements::ListLines;
using statements::MarginOrder;

namespace {

// Marker rows for February's year to date are dated kFeb, which makes February the last closed
// month in the margin cases. The kJan year-to-date rows are an earlier month's figures, and the
// expected lines show they are passed over.
const QString kFeb = QStringLiteral("2015-02-28");
const QString kJan = QStringLiteral("2015-01-31");

// Each test runs on the fixture books through AnalysisBooks::SetUp, which also clears the recorded
// SQL error text that the tests check at their end.
class AnalysisListsTest : public AnalysisBooks {};

// One table-driven margin case: the ledger rows written after 明细账 is emptied, the decimals passed
// to margin_lines, the sort order, and the expected lines with their leading row number.
struct MarginCase {
    const char* name;
    std::vector<LedgerRow> rows;
    int decimals;
    MarginOrder order;
    ListLines expected;
};

TEST_F(AnalysisListsTest, MarginTableFromTheLastClosedMonth) {
    // The quote in 乙'号 must come back unchanged in the name column of b_line.
    const QString a = QStringLiteral("主营业务收入\\甲"), b = QStringLiteral("主营业务收入\\乙'号");
    // 甲: 1000 sold for 50 units at 16 and 24, cost 600; a carry-forward line
    // and January's year to date do not count. 乙'号 has no cost account.
    // 丙 sold nothing, 丁 has no quantity.
    const std::vector<LedgerRow> products = {
        year_to_date(kJan, a, 0, 400, 25),
        year_to_date(kFeb, a, 0, 1000, 50),
        year_to_date(kFeb, QStringLiteral("主营业务成本\\甲"), 600, 0),
        sale(QStringLiteral("2015-01-10"), a, 400, 25),
        sale(QStringLiteral("2015-02-05"), a, 600, 25),
        {QStringLiteral("2015-02-28"), 7, QStringLiteral("自动结转凭证"), a, 0, 0, 1, 5000},
        year_to_date(kFeb, b, 0, 300, 10),
        sale(QStringLiteral("2015-02-06"), b, 300, 10),
        year_to_date(kFeb, QStringLiteral("主营业务收入\\丙"), 0, 0, 0),
        year_to_date(kFeb, QStringLiteral("主营业务收入\\丁"), 0, 200, 0),
    };
    // Traced for 甲: 1000 revenue, 600 cost, 1000 − 600 = 400 profit, 400 / 1000 = 40%, 1000 / 50 =
    // 20.00, the two sales give 600 / 25 = 24.00 and 400 / 25 = 16.00, 600 / 50 = 12.00, then 50
    // units. The carry-forward line's 5000 for 1 unit shows in none of these.
    const QStringList a_line = {"甲", "1000.00", "600.00", "400.00", "40.00%", "20.00", "24.00", "16.00", "12.00", "50.00"};
    // 乙'号 has no cost row, so both cost columns are 0 and the rate is 100%. Its one sale of 300
    // for 10 units gives 30.00 in all three price columns.
    const QStringList b_line = {"乙'号", "300.00", "0.00", "300.00", "100.00%", "30.00", "30.00", "30.00", "0.00", "10.00"};
    // Takes the line by value, so each case gets its own copy with the row number put first.
    auto numbered = [](int n, QStringList line) {
        line.prepend(QString::number(n));
        return line;
    };
    // By rate, 乙'号 (100%) comes before 甲 (40%); by profit, 甲 (400) comes before 乙'号 (300), and 丙
    // and 丁 give no line in either. On the top-level account the name column is empty, with 300 /
    // 500 = 60%, 500 / 5 = 100 and 200 / 5 = 40. With a sale line but no year-to-date row, nothing
    // is listed.
    const MarginCase cases[] = {
        {"by rate", products, 2, MarginOrder::Rate, {numbered(1, b_line), numbered(2, a_line)}},
        {"by profit", products, 2, MarginOrder::Profit, {numbered(1, a_line), numbered(2, b_line)}},
        {"three decimals",
         {year_to_date(kFeb, a, 0, 1000, 50), year_to_date(kFeb, QStringLiteral("主营业务成本\\甲"), 600, 0),
          sale(QStringLiteral("2015-02-05"), a, 1000, 50)},
         3,
         MarginOrder::Rate,
         {{"1", "甲", "1000.000", "600.000", "400.000", "40.000%", "20.000", "20.000", "20.000", "12.000", "50.000"}}},
        {"revenue on the top-level account",
         {year_to_date(kFeb, QStringLiteral("主营业务收入"), 0, 500, 5),
          year_to_date(kFeb, QStringLiteral("主营业务成本"), 200, 0),
          sale(QStringLiteral("2015-02-05"), QStringLiteral("主营业务收入"), 500, 5)},
         2,
         MarginOrder::Rate,
         {{"1", "", "500.00", "200.00", "300.00", "60.00%", "100.00", "100.00", "100.00", "40.00", "5.00"}}},
        {"no month closed", {sale(QStringLiteral("2015-02-05"), a, 1000, 50)}, 2, MarginOrder::Rate, {}},
    };
    for (const MarginCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Every case starts from an empty 明细账 and a leftover 报表临时1 row. No expected line carries
        // 旧, so each build must drop what an earlier build left.
        exec("delete from 明细账");
        exec("insert into 报表临时1(科目,贷方,数量) values('主营业务收入\\旧',1,1)");  // an earlier build's row
        write(t.rows);
        // build_margin_table fills the table; margin_lines only reads and formats it, taking order
        // and decimals on each call.
        ASSERT_TRUE(statements::build_margin_table(c_));
        EXPECT_EQ(statements::margin_lines(c_, t.order, t.decimals), t.expected);
    }
    // Checked once after all cases: none of the builds may have recorded an SQL error.
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty()) << platform::db::last_sql_error_text().toStdString();
}

TEST_F(AnalysisListsTest, MarginListIsBuiltOncePerOpening) {
    // margin_list takes no decimals argument, so the amount decimals are set globally before
    // calling it.
    g_amount_decimals = 2;
    const QString a = QStringLiteral("主营业务收入\\甲");
    write({year_to_date(kFeb, a, 0, 1000, 50), sale(kFeb, a, 1000, 50)});
    const ListLines first = statements::margin_list(c_, MarginOrder::Rate);
    ASSERT_EQ(first.size(), 1u);
    // The first call builds the table and sets the flag to 1.
    EXPECT_EQ(g_margin_table_built, 1);
    // A product is written after the build. While the flag stays set, a call with another order
    // must return the first list unchanged.
    write({year_to_date(kFeb, QStringLiteral("主营业务收入\\乙"), 0, 10, 1)});
    EXPECT_EQ(statements::margin_list(c_, MarginOrder::Profit), first);
    g_margin_table_built = 0;  // the window opened again
    // With the flag cleared, the next call rebuilds the table and picks up 乙.
    EXPECT_EQ(statements::margin_list(c_, MarginOrder::Profit).size(), 2u);
}

TEST_F(AnalysisListsTest, PrepaymentsAndAdvancesTakeTheOpenMonthOnce) {
    g_amount_decimals = 2;
    balance_books();
    // 丁厂: a 1000 opening debit less a 200 credit leaves 800 借. 甲厂's opening credit of 100 shows as
    // −100; its debit is February's 500 plus the open March voucher's 50, so −100 + 550 = 450 借.
    // 乙厂 (−300 + 100) and 丙厂 (−80) end on the credit side and are not expected here.
    const ListLines prepaid = {{"1", "丁厂", "1000.00", "0.00", "200.00", "800.00", "借"},
                               {"2", "甲厂", "-100.00", "550.00", "0.00", "450.00", "借"}};
    // 戊: 700 up to February plus March's 30 gives 730 贷. 己's opening debit of 50 shows as −50, and
    // −50 + 150 = 100 贷.
    const ListLines advances = {{"1", "戊", "0.00", "0.00", "730.00", "730.00", "贷"},
                                {"2", "己", "-50.00", "0.00", "150.00", "100.00", "贷"}};
    auto both_lists = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(statements::balance_list(c_, BalanceSide::Prepayments), prepaid);
        EXPECT_EQ(statements::balance_list(c_, BalanceSide::Advances), advances);
        // Both counters stay at 1: the table is built once for both lists, and March's vouchers
        // are added once, which the 550 and 730 also show.
        EXPECT_EQ(g_analysis_trial_balance_built, 1);
        EXPECT_EQ(g_analysis_open_month_added, 1);
    };
    both_lists("first visit");
    both_lists("visited again");
    // The statements window builds the open month (its lines in the year to
    // date) and then February in the same data set: each time the lists build
    // their own table again.
    for (int month : {3, 2}) {
        statements::build_statement_trial_balance(c_, 2015, month);
        both_lists(month == 3 ? "after a statement of March" : "after a statement of February");
    }
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty()) << platform::db::last_sql_error_text().toStdString();
}

TEST_F(AnalysisListsTest, QuantityAccountsOfPostedLines) {
    const QString goods = QStringLiteral("库存商品\\甲"), steel = QStringLiteral("原材料\\钢");
    // Four marker rows with quantities, one for each summary; none of their accounts is expected.
    // Steel and goods have debit quantities on posted lines, while copper has a quantity only on
    // the credit side.
    write({{"2015-01-01", 9999, "年初余额", "库存商品\\年初", 5, 100, 0, 0},
           {"2015-01-31", 9999, "本年累计", "库存商品\\累计", 5, 100, 0, 0},
           {"2015-01-31", 9999, "本月合计", "库存商品\\合计", 5, 100, 0, 0},
           {"2015-12-31", 9999, "结转下年", "库存商品\\下年", 5, 100, 0, 0},
           {"2015-01-05", 1, "购入", steel, 2, 20, 0, 0},
           {"2015-01-06", 2, "购入", goods, 3, 30, 0, 0},
           {"2015-01-07", 3, "购入", goods, 1, 10, 0, 0},
           {"2015-01-08", 4, "领用", QStringLiteral("原材料\\铜"), 0, 0, 2, 20}});
    // Goods appear on two posted lines but are listed once.
    EXPECT_EQ(statements::quantity_accounts(c_), (QStringList{goods, steel}));
}

}  // namespace
