/*
 * Checks the opening-balance list: the balance test and its label, how figures become row texts
 * and back, how parent rows lose their figures, and, on a data set, loading, saving as one change
 * and the leaf and quantity lookups by literal name. Rows come from row(), with dashes in the
 * figure columns when none are given.
 */
#include "accounts/opening_balances.h"

#include <sqlite3.h>

#include "opening_fixture.h"
#include "platform/db/sql_error_box.h"
#include "support/planted_triggers.h"

namespace {

using namespace accounts;
using openingtest::OpeningSetTest;
OpeningRow row(const char* account, const QStringList& figures = {}) { return openingtest::list_row(account, figures); }

TEST(OpeningBalanceTest, LabelTellsWhichPairDiffers) {
    struct Case {
        OpeningRows rows;
        const char* label;
        bool balanced;
    };
    // Each difference is debit minus credit: in the third case a credit total of 20.5 against no
    // debit gives -20.5. The first label holds both differences, the second the spaced form for
    // the opening pair alone.
    const Case cases[] = {
        // both pairs unequal
        {{row("甲", {"0", "100", "借", "0", "50", "0", "0"}), row("乙")}, "借贷不平,累计数相差:50年初数相差:100", false},
        // only the opening pair
        {{row("甲", {"0", "100", "借", "0", "50", "0", "50"})}, "借贷不平, 年初数相差:100", false},
        // only the year-to-date pair
        {{row("甲", {"0", "80", "借", "0", "0", "0", "20.5"}), row("乙", {"0", "80", "贷", "0", "0", "0", "0"})},
         "借贷不平,累计数相差:-20.5", false},
        // equal; a negative debit balance lowers the debit side
        {{row("甲", {"0", "100", "借", "0", "7", "0", "0"}), row("乙", {"0", "-30", "借", "0", "0", "0", "7"}),
          row("丙", {"0", "70", "贷", "0", "0", "0", "0"})},
         "借贷平", true},
        // sums that agree to 13 significant digits balance
        {{row("甲", {"0", "0.1", "借", "0", "0", "0", "0"}), row("乙", {"0", "0.2", "借", "0", "0", "0", "0"}),
          row("丙", {"0", "0.3", "贷", "0", "0", "0", "0"})},
         "借贷平", true},
        // one cent is a difference
        {{row("甲", {"0", "0.02", "借", "0", "0", "0", "0"}), row("乙", {"0", "0.01", "贷", "0", "0", "0", "0"})},
         "借贷不平, 年初数相差:0.01", false},
    };
    for (const Case& c : cases) {
        // Copied because test_opening_balance may change the rows, as the next test shows.
        OpeningRows rows = c.rows;
        const BalanceTest t = test_opening_balance(rows);
        EXPECT_EQ(t.label, QString::fromUtf8(c.label));
        EXPECT_EQ(t.balanced, c.balanced) << c.label;
    }
}

TEST(OpeningBalanceTest, TotalsAndTheLevelDirectionOfAZeroOpening) {
    // 甲 has no amount but a direction, 丁 is level already but keeps a quantity.
    OpeningRows rows = {row("甲", {"5", "0", "借", "1", "40", "0", "0"}), row("乙", {"0", "12.5", "贷", "0", "0", "0", "40"}),
                        row("丙"), row("丁", {"5", "0", "平", "0", "0", "0", "0"})};
    std::vector<int> changed;
    // 甲 has no opening amount but a direction and a quantity, so it becomes 平 with quantity 0; 丁,
    // already 平, loses its quantity; both indexes are reported and 丙 keeps its dashes. Totals are
    // texts: opening 0 against 12.5, year-to-date 40 on each side.
    const BalanceTest t = test_opening_balance(rows, &changed);
    EXPECT_EQ(t.debit_opening, "0");
    EXPECT_EQ(t.credit_opening, "12.5");
    EXPECT_EQ(t.debit_total, "40");
    EXPECT_EQ(t.credit_total, "40");
    EXPECT_EQ(changed, (std::vector<int>{0, 3}));
    EXPECT_EQ(rows[0][kDirectionColumn], "平");
    EXPECT_EQ(rows[0][kOpeningQuantityColumn], "0");
    EXPECT_EQ(rows[2][kDirectionColumn], "-");
    EXPECT_EQ(rows[3][kDirectionColumn], "平");
    EXPECT_EQ(rows[3][kOpeningQuantityColumn], "0");
}

TEST(OpeningRowTexts, NoAmountShowsDashesAndEditsRoundToTwoPlaces) {
    OpeningRow r = row("甲");
    put_figures(r, {7, 0, "借", 3, 0, 0, 0});  // quantities alone are no figures
    EXPECT_EQ(r, row("甲"));
    // Any one amount alone is a figure: an account started within the year
    // may hold only a year-to-date total.
    const struct {
        OpeningFigures figures;
        QStringList texts;
    } alone[] = {
        {{0, 250, "借", 0, 0, 0, 0}, {"0", "250", "借", "0", "0", "0", "0"}},
        {{0, 0, "平", 0, 250, 0, 0}, {"0", "0", "平", "0", "250", "0", "0"}},
        {{0, 0, "平", 0, 0, 0, 500}, {"0", "0", "平", "0", "0", "0", "500"}},
    };
    for (const auto& a : alone) {
        OpeningRow one = row("甲");
        put_figures(one, a.figures);
        EXPECT_EQ(one, row("甲", a.texts)) << a.texts.join(u'|').toStdString();
    }
    // With two places 1.005 becomes 1.01 and -3.333 becomes -3.33, quantities rounded like
    // amounts; with no place count 1/3 keeps 13 significant digits.
    put_figures(r, {1.005, 1234.5678, "贷", 0, 0, 2, -3.333}, 2);
    EXPECT_EQ(r, row("甲", {"1.01", "1234.57", "贷", "0", "0", "2", "-3.33"}));
    put_figures(r, {0, 1.0 / 3, "借", 0, 0, 0, 0});
    EXPECT_EQ(r[kOpeningBalanceColumn], "0.3333333333333");
    // A dashed row reads back as zero amounts with direction "-".
    const OpeningFigures f = figures_of_row(row("甲"));
    EXPECT_EQ(f.opening_balance, 0);
    EXPECT_EQ(f.direction, "-");
}

TEST(OpeningRowTexts, ParentsLoseTheirFigures) {
    OpeningRows rows = {row("银行存款", {"0", "5", "借", "0", "0", "0", "0"}), row("银行存款\\工行"),
                        row("银行存款2", {"0", "6", "借", "0", "0", "0", "0"}), row("应收账款\\甲"),
                        row("应收账款", {"0", "7", "借", "0", "0", "0", "0"})};
    EXPECT_TRUE(list_has_sub_accounts(rows, "应收账款"));
    EXPECT_FALSE(list_has_sub_accounts(rows, "银行存款2"));
    // Indexes 0 and 4 are parents, of 工行 and of 甲, and a sub-account may come before its parent;
    // their figure texts become empty, while 银行存款2, with nothing beneath it, keeps its 6.
    EXPECT_EQ(drop_parent_figures(rows), (std::vector<int>{0, 4}));
    EXPECT_EQ(rows[0][kOpeningBalanceColumn], "");
    EXPECT_EQ(rows[2][kOpeningBalanceColumn], "6");
    EXPECT_EQ(rows[4][kCreditTotalColumn], "");
}

class OpeningBalancesDb : public OpeningSetTest {};

TEST_F(OpeningBalancesDb, LoadGivesEveryAccountARowInCodeOrder) {
    exec("insert into 账务初始化(科目,数量年初,年初余额,方向年初,数量借,借方累计,数量贷,贷方累计) "
         "values('银行存款\\建行',0,250.75,'借',0,0,0,10)");
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('已删除科目',5,'借')");
    const OpeningRows rows = load_opening_rows(c_);
    // One row per chart account in code order (1002, 1002001, 1002002, 1405, 2001); 已删除科目, absent
    // from the chart, gets none, and after loading four rows of 账务初始化 have direction 平.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], row("银行存款"));
    EXPECT_EQ(rows[2], row("银行存款\\建行", {"0", "250.75", "借", "0", "0", "0", "10"}));
    EXPECT_EQ(rows[4][kAccountColumn], "短期借款");
    EXPECT_EQ(query("select count(*) from 账务初始化 where 方向年初='平'"), QStringList{"4"});
}

TEST_F(OpeningBalancesDb, SaveKeepsOnlyRowsWithFigures) {
    OpeningRows rows = load_opening_rows(c_);
    rows[1] = row("银行存款\\工行", {"0", "100", "借", "0", "0", "0", "0"});
    rows[3] = row("库存商品", {"2", "0", "平", "1", "60", "0", "0"});
    rows[4] = row("短期借款", {"", "", "", "", "", "", ""});
    int advanced = 0;
    // The callback runs once for each of the five rows.
    ASSERT_TRUE(save_opening_rows(c_, rows, [&] { ++advanced; }));
    EXPECT_EQ(advanced, 5);
    // A row of empty texts turns back into dashes and, like the untouched dashed rows, is not
    // stored; 库存商品 is kept for its quantity and total.
    EXPECT_EQ(rows[4], row("短期借款"));
    EXPECT_EQ(query("select 科目,数量年初,年初余额,方向年初,数量借,借方累计,数量贷,贷方累计 from 账务初始化 order by 科目"),
              (QStringList{"库存商品|2|0|平|1|60|0|0", "银行存款\\工行|0|100|借|0|0|0|0"}));
}

// Delete and inserts are one change: a failing insert leaves the table as it was.
TEST_F(OpeningBalancesDb, AFailedSaveChangesNothing) {
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\工行',9,'借')");
    testsupport::allow_triggers(c_.handle());
    ASSERT_EQ(sqlite3_exec(c_.handle(),
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON 账务初始化 WHEN NEW.科目='短期借款' "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    OpeningRows rows = {row("银行存款\\工行", {"0", "1", "借", "0", "0", "0", "0"}),
                        row("短期借款", {"0", "1", "贷", "0", "0", "0", "0"})};
    // The trigger refuses only the 短期借款 insert, yet the delete of 工行's row at 9 is undone with it,
    // and an SQL error text is left.
    EXPECT_FALSE(save_opening_rows(c_, rows));
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    EXPECT_EQ(query("select 科目,年初余额 from 账务初始化"), QStringList{"银行存款\\工行|9"});
}

TEST_F(OpeningBalancesDb, LeafAndQuantityTestsTakeNamesLiterally) {
    add_account({"1122", "应收账款"});
    add_account({"1122001", "应收账款\\O'Neil_%"});
    add_account({"1122002", "应收账款\\O'Neil_%\\甲"});
    add_account({"1122003", "应收账款\\OxNeil_X"});
    add_account({"1122004", "应收账款\\OxNeil_X\\乙"});
    add_account({"1122005", "应收账款\\O_Neil"});
    add_account({"1122006", "应收账款\\OxNeil"});
    add_account({"1122007", "应收账款\\OxNeil\\乙"});
    // Names match as written: 应收账款\O'Neil is a leaf though another name starts with it, and
    // 应收账款\O_Neil has no child because "_" does not stand for the x of OxNeil.
    EXPECT_FALSE(opening_account_is_leaf(c_, "应收账款"));
    EXPECT_FALSE(opening_account_is_leaf(c_, "应收账款\\O'Neil_%"));
    EXPECT_TRUE(opening_account_is_leaf(c_, "应收账款\\O'Neil_%\\甲"));
    EXPECT_TRUE(opening_account_is_leaf(c_, "应收账款\\O'Neil"));
    EXPECT_TRUE(opening_account_is_leaf(c_, "应收账款\\O_Neil"));  // "_" is no wildcard: OxNeil's child is not its own
    EXPECT_FALSE(opening_account_is_leaf(c_, "应收账款\\OxNeil"));
    EXPECT_TRUE(account_keeps_quantities(c_, "库存商品"));
    EXPECT_FALSE(account_keeps_quantities(c_, "短期借款"));
    // A name holding SQL text is only looked up: the chart keeps its 13 rows, the 5 of the small
    // chart and the 8 added here.
    EXPECT_FALSE(account_keeps_quantities(c_, "'; delete from 会计科目; --"));
    EXPECT_EQ(query("select count(*) from 会计科目"), QStringList{"13"});
}

}  // namespace
