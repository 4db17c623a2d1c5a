// The chart of accounts over a connection: class names, the depth setting,
// placing tree rows, the leaf marks, search, deleting and confirming.
#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/chart.h"
#include "chart_fixture.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/gb18030.h"
#include "shell/settings.h"

using namespace accounts;
using charttest::ChartTest;

namespace {

TEST(AccountClasses, NamesFollowTheAccountingSystem) {
    // Class names depend on the system value. Systems 0 and 8 give the first set, while 9 and 10
    // give 净资产类, 收入类 and 支出类 for classes 3 to 5. Class 0 or 6 gives an empty name.
    struct Case {
        int number, system;
        const char* name;
    };
    for (const Case& c : std::initializer_list<Case>{{1, 0, "资产类"},
                                                     {2, 0, "负债类"},
                                                     {3, 0, "权益类"},
                                                     {4, 8, "成本类"},
                                                     {5, 0, "损益类"},
                                                     {1, 9, "资产类"},
                                                     {2, 10, "负债类"},
                                                     {3, 9, "净资产类"},
                                                     {4, 10, "收入类"},
                                                     {5, 9, "支出类"},
                                                     {0, 0, ""},
                                                     {6, 9, ""}})
        EXPECT_EQ(account_class_name(c.number, c.system), QString::fromUtf8(c.name)) << c.number << "/" << c.system;
}

TEST(TreeDepth, OnlyAWholeNumberFromOneToFourCounts) {
    struct Case {
        const char* text;
        int depth;
    };
    // A trimmed whole number from 0 to 4 is kept as it is. Negative, too large, decimal, empty or
    // non-numeric text, including text with trailing words, gives 1.
    for (const Case& c : std::initializer_list<Case>{{"1", 1},
                                                     {" 3 ", 3},
                                                     {"4", 4},
                                                     {"0", 0},
                                                     {"-1", 1},
                                                     {"5", 1},
                                                     {"2.5", 1},
                                                     {"", 1},
                                                     {"abc", 1},
                                                     {"9 or 1=1", 1}})
        EXPECT_EQ(tree_depth_from_text(QString::fromUtf8(c.text)), c.depth) << c.text;
}

TEST_F(ChartTest, TheDepthSettingIsReadWithItsDefaultAndStoredTrimmed) {
    // With nothing stored the depth reads 1. Writing stores the trimmed text under 科目树/级别, and
    // text that cannot be read back as a depth reads as 1.
    EXPECT_EQ(read_tree_depth_setting(), 1);
    write_tree_depth_setting(QStringLiteral("  3 "));
    EXPECT_EQ(shell::read_setting(QStringLiteral("科目树"), QStringLiteral("级别")), QStringLiteral("3"));
    EXPECT_EQ(read_tree_depth_setting(), 3);
    write_tree_depth_setting(QStringLiteral("x"));
    EXPECT_EQ(read_tree_depth_setting(), 1);
}

TEST(PlaceTreeRows, RowsHangUnderTheLatestItemOfTheirParentsName) {
    // Each row hangs under the latest item on the current path whose name is its parent. The path
    // runs from the latest top-level row, so X\Y and the later A\G, whose parent is off that path,
    // are not shown.
    const std::vector<TreeRow> rows = {
        {"A", ""},          // 0
        {"A\\B", "A"},      // 1
        {"A\\B\\C", "A\\B"},  // 2
        {"A\\D", "A"},      // 3: back one level
        {"X\\Y", "X"},      // 4: orphan
        {"E", ""},          // 5
        {"E\\F", "E"},      // 6
        {"A\\G", "A"},      // 7: A is no longer the latest top-level item
    };
    EXPECT_EQ(place_tree_rows(rows), (std::vector<int>{kTopLevel, 0, 1, 0, kNotShown, kTopLevel, 5, kNotShown}));
}

TEST(PlaceTreeRows, ATreeReachesTenLevels) {
    std::vector<TreeRow> rows;
    QString parent;
    // Builds twelve nested rows, each the child of the one before.
    for (int level = 0; level < 12; ++level) {
        const QString name = parent.isEmpty() ? QStringLiteral("L") : parent + "\\L";
        rows.push_back({name, parent});
        parent = name;
    }
    const std::vector<int> place = place_tree_rows(rows);
    EXPECT_EQ(place[0], kTopLevel);
    // Rows 1 to 10 each hang under the previous row. The eleventh level down, row 11, is not
    // shown.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(place[i], i - 1) << i;
    EXPECT_EQ(place[11], kNotShown);
}

TEST(LeafMarks, AnAccountIsALeafWhenNoNameBeginsWithItsNameAndABackslash) {
    std::vector<ChartListRow> rows;
    // Only "A\B" makes A a parent and only "A\B\C" makes A\B a parent. "AB" and "A!x" do not
    // count, and '_' in 应收_款 matches only itself, so 应收X款\甲 does not make it a parent.
    for (const char* name : {"A", "A\\B", "AB", "A!x", "A\\B\\C", "应收_款", "应收X款\\甲", "C"}) {
        rows.emplace_back();
        rows.back().name = QString::fromUtf8(name);
    }
    mark_leaf_rows(rows);
    std::vector<bool> leaf;
    for (const ChartListRow& r : rows) leaf.push_back(r.leaf);
    EXPECT_EQ(leaf, (std::vector<bool>{false, false, true, true, true, true, true, true}));
}

TEST_F(ChartTest, ClassRowsComeInCodeOrderDownToTheDepth) {
    // Collects the names that class_tree_rows returns for 负债类 down to the given depth.
    auto names = [&](int depth) {
        QStringList out;
        for (const TreeRow& r : class_tree_rows(db_, QStringLiteral("负债类"), depth)) out.append(r.name);
        return out;
    };
    const QStringList one = names(1);
    EXPECT_EQ(one.first(), QStringLiteral("短期借款"));
    EXPECT_TRUE(one.contains(QStringLiteral("应交税费\\应交增值税")));
    EXPECT_FALSE(one.contains(QStringLiteral("应交税费\\应交增值税\\进项税额")));
    // A parent comes directly before its first child in code order.
    EXPECT_EQ(one.indexOf(QStringLiteral("应交税费")) + 1, one.indexOf(QStringLiteral("应交税费\\应交增值税")));
    EXPECT_TRUE(names(2).contains(QStringLiteral("应交税费\\应交增值税\\进项税额")));
}

TEST_F(ChartTest, SelectedAccountsReadTheirPlaceAndChildrenInNameOrder) {
    const auto place = read_account_place(db_, QStringLiteral("应交税费\\应交增值税"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->parent, QStringLiteral("应交税费"));
    // Level 1 is one below the top level. An unknown name gives an empty result rather than a
    // place.
    EXPECT_EQ(place->level, 1);
    EXPECT_FALSE(read_account_place(db_, QStringLiteral("没有的科目")));

    const QStringList children = child_accounts(db_, QStringLiteral("应交税费\\应交增值税"));
    EXPECT_EQ(children.size(), 8);
    QStringList sorted = children;
    // The children must already be in GB18030 collation order, which this std::sort reproduces.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return platform::text::compare_gb18030(a.toStdString(), b.toStdString()) < 0;
    });
    EXPECT_EQ(children, sorted);
}

TEST_F(ChartTest, AmountsAndUseOfAnAccount) {
    const QString cash = QStringLiteral("库存现金");
    // Quantity columns alone do not count as amounts, but 0.01 in an amount column does. Use
    // follows the 是否启用 flag only.
    EXPECT_FALSE(account_has_amounts(db_, cash));
    exec(QStringLiteral("insert into 科目余额表 (科目,数量年初,数量借) values ('库存现金',5,2)"));
    EXPECT_FALSE(account_has_amounts(db_, cash)) << "quantities alone";
    exec(QStringLiteral("insert into 科目余额表 (科目,贷方累计) values ('库存现金',0.01)"));
    EXPECT_TRUE(account_has_amounts(db_, cash));

    EXPECT_FALSE(account_is_in_use(db_, cash));
    exec(QStringLiteral("update 会计科目 set 是否启用=1 where 科目名称='库存现金'"));
    EXPECT_TRUE(account_is_in_use(db_, cash));
}

TEST_F(ChartTest, SearchMatchesThePinyinInitialsAsASubstring) {
    // Adds one sub-account with the mnemonic yszk\hxgs and one with no mnemonic, so the counts
    // below can tell the two apart.
    add_account(QStringLiteral("1122001"), QStringLiteral("应收账款\\华兴公司"), QStringLiteral("应收账款"),
                QStringLiteral("资产类"), 1, QStringLiteral("yszk\\hxgs"));
    add_account(QStringLiteral("1122002"), QStringLiteral("应收账款\\无码"), QStringLiteral("应收账款"),
                QStringLiteral("资产类"), 1);
    const int all = number(QStringLiteral("select count(*) as n from 会计科目"));
    const int below_top = number(QStringLiteral("select count(*) as n from 会计科目 where 科目级别>0"));
    auto names = [&](const char* text) {
        QStringList out;
        for (const SearchHit& h : search_accounts(db_, QString::fromUtf8(text))) out.append(h.name);
        return out;
    };
    // Search matches 记忆码 as a substring after trimming, so " xg " and "\hx" each find only 华兴公司.
    EXPECT_EQ(names("yszk"), (QStringList{"应收账款", "预收账款", "应收账款\\华兴公司"}));
    EXPECT_EQ(names(" xg "), QStringList{"应收账款\\华兴公司"});
    EXPECT_EQ(names("\\hx"), QStringList{"应收账款\\华兴公司"});
    // An empty text matches every account. A lone backslash matches every account below the top
    // except 无码, which has no mnemonic.
    EXPECT_EQ(names("").size(), all) << "the empty mnemonic matches too";
    EXPECT_EQ(names("\\").size(), below_top - 1) << "every account below the top that has a mnemonic";

    platform::db::clear_sql_error_text();
    // Quotes, wildcards and '!' match nothing and raise no SQL error, so the search text is taken
    // literally.
    for (const char* text : {"'", "%", "_", "y%k", "!"}) EXPECT_TRUE(names(text).isEmpty()) << text;
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty());
}

TEST_F(ChartTest, TheListHoldsTheWholeChartInCodeOrderWithItsMarks) {
    exec(QStringLiteral("update 会计科目 set 数量=1 where 科目名称 in ('原材料','应交税费')"));
    // Quantity is switched on for one leaf account and one parent, so the quantity and leaf marks
    // can be checked separately.
    const std::vector<ChartListRow> rows = chart_list_rows(db_);
    ASSERT_EQ(static_cast<int>(rows.size()), number(QStringLiteral("select count(*) as n from 会计科目")));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const ChartListRow& a, const ChartListRow& b) { return a.code < b.code; }));
    auto row = [&](const QString& name) {
        // Returns the row with exactly this name, taken from the whole list.
        return *std::find_if(rows.begin(), rows.end(), [&](const ChartListRow& r) { return r.name == name; });
    };
    const ChartListRow cash = row(QStringLiteral("库存现金"));
    EXPECT_EQ(cash.code, QStringLiteral("1001"));
    EXPECT_EQ(cash.direction, QStringLiteral("借"));
    EXPECT_EQ(cash.class_name, QStringLiteral("资产类"));
    EXPECT_TRUE(cash.leaf);
    EXPECT_FALSE(cash.quantity);
    EXPECT_TRUE(row(QStringLiteral("原材料")).quantity);
    EXPECT_TRUE(row(QStringLiteral("原材料")).leaf);
    EXPECT_TRUE(row(QStringLiteral("应交税费")).quantity);
    EXPECT_FALSE(row(QStringLiteral("应交税费")).leaf);
    EXPECT_FALSE(row(QStringLiteral("应交税费\\应交增值税")).leaf);
    EXPECT_TRUE(row(QStringLiteral("应交税费\\应交增值税\\进项税额")).leaf);
}

// Deleting: each case puts rows into the books, then deletes.
struct DeleteCase {
    const char* title;
    const char* account;
    // Setup statements in which the quoted placeholder '@' stands for the account.
    std::vector<const char*> setup;
    DeleteOutcome outcome;
    // Expected message text, with @ in place of the account name.
    const char* message;
};

// Makes gtest print a case's title in place of its raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.title; }

class DeleteAccount : public ChartTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteAccount, GuardsRefuseOrTheAccountGoesWithItsRows) {
    const DeleteCase& c = GetParam();
    SCOPED_TRACE(c.title);
    const QString name = QString::fromUtf8(c.account);
    // Names the template chart lacks are added under 银行存款 with code 1002001. 应交税费 and 短期投资 already
    // exist.
    if (accounts_named(name) == 0)
        add_account(QStringLiteral("1002001"), name, QStringLiteral("银行存款"), QStringLiteral("资产类"), 1);
    for (const char* sql : c.setup)
        exec(QString::fromUtf8(sql).replace(QStringLiteral("'@'"), platform::db::sql_quote(name)));
    auto rows_of_account = [&] {
        int n = 0;
        for (const char* table : {"科目余额表", "账务初始化", "明细账", "总账库"})
            n += number("select count(*) as n from " + QString::fromUtf8(table) + " where 科目=" +
                        platform::db::sql_quote(name));
        return n;
    };
    // The count taken before deleting is what a refused delete must leave unchanged.
    const int before = rows_of_account();

    EXPECT_EQ(delete_account(db_, name), c.outcome);
    // A case's outcome also picks its message, with @ replaced by the name.
    EXPECT_EQ(delete_outcome_message(c.outcome, name), QString::fromUtf8(c.message).replace("@", name));
    const bool deleted = c.outcome == DeleteOutcome::deleted;
    EXPECT_EQ(accounts_named(name), deleted ? 0 : 1);
    if (deleted) EXPECT_EQ(rows_of_account(), 0);
    else EXPECT_EQ(rows_of_account(), before) << "nothing of a refused account is touched";
}

// Zero-amount 明细账 marker rows, which the deleted cases show do not block a delete.
const char* const kZeroMarkerRows =
    "insert into 明细账 (科目,摘要,借方,贷方) values ('@','年初余额',0,0),('@','本月合计',0,0),('@','本年累计',0,0)";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteAccount,
    ::testing::Values(
        DeleteCase{"parent", "应交税费", {}, DeleteOutcome::has_children, "@   科目无法删除！（需先删除其下级科目）"},
        DeleteCase{"posting", "银行存款\\农行", {"insert into 明细账 (科目,摘要,借方) values ('@','付货款',0)"},
                   DeleteOutcome::has_ledger_rows, "@科目本年度有发生额或年初余额！无法删除！"},
        DeleteCase{"opening ledger row",
                   "银行存款\\农行",
                   {"insert into 明细账 (科目,摘要,贷方) values ('@','年初余额',3)",
                    "insert into 账务初始化 (科目) values ('@')"},
                   DeleteOutcome::has_ledger_rows,
                   "@科目本年度有发生额或年初余额！无法删除！"},
        DeleteCase{"opening balance", "银行存款\\农行", {"insert into 账务初始化 (科目,借方累计) values ('@',1)"},
                   DeleteOutcome::has_opening, "@科目有年初余额数！无法删除！"},
        DeleteCase{"credit opening total", "银行存款\\农行", {"insert into 账务初始化 (科目,贷方累计) values ('@',1)"},
                   DeleteOutcome::has_opening, "@科目有年初余额数！无法删除！"},
        DeleteCase{"voucher of any month",
                   "银行存款\\农行",
                   {"insert into 凭证库 (日期,科目6) values (#2024-11-3#,'@')"},
                   DeleteOutcome::on_vouchers,
                   "@科目本月有凭证发生额！无法删除！"},
        DeleteCase{"the last line of a voucher page",
                   "银行存款\\农行",
                   {"insert into 凭证库 (日期,科目7) values (#2015-1-3#,'@')"},
                   DeleteOutcome::on_vouchers,
                   "@科目本月有凭证发生额！无法删除！"},
        DeleteCase{"zero rows go with it",
                   "银行存款\\农行",
                   {kZeroMarkerRows, "insert into 科目余额表 (科目) values ('@')",
                    "insert into 账务初始化 (科目,数量年初,数量借,数量贷) values ('@',3,4,5)",
                    "insert into 总账库 (科目,摘要) values ('@','年初余额')"},
                   DeleteOutcome::deleted,
                   "已经成功删除 @科目！"},
        DeleteCase{"top level", "短期投资", {"insert into 总账库 (科目,摘要) values ('@','本年累计')"},
                   DeleteOutcome::deleted, "已经成功删除 @科目！"},
        DeleteCase{"a quote in the name", "银行存款\\O'Neil", {kZeroMarkerRows}, DeleteOutcome::deleted,
                   "已经成功删除 @科目！"}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ChartTest, DeletingSomethingThatIsNotThereNeverReportsSuccess) {
    // A missing name yields not_found and an empty message, never the success text.
    EXPECT_EQ(delete_account(db_, QStringLiteral("没有的科目")), DeleteOutcome::not_found);
    EXPECT_TRUE(delete_outcome_message(DeleteOutcome::not_found, QStringLiteral("没有的科目")).isEmpty());
}

TEST_F(ChartTest, AGuardThatCannotBeReadRefuses) {
    // Dropping 凭证库 makes a guard query fail, so the delete refuses with check_failed, records SQL
    // error text and keeps the account.
    exec(QStringLiteral("drop table 凭证库"));
    platform::db::clear_sql_error_text();
    EXPECT_EQ(delete_account(db_, QStringLiteral("库存现金")), DeleteOutcome::check_failed);
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    EXPECT_EQ(accounts_named(QStringLiteral("库存现金")), 1);
}

TEST_F(ChartTest, AFailedDeleteRollsTheWholeChangeBack) {
    // Dropping 总账库 after a ledger row exists makes the delete fail partway. Both the account and
    // its 明细账 row remain, so the change is undone as a whole.
    exec(QStringLiteral("insert into 明细账 (科目,摘要) values ('库存现金','年初余额')"));
    exec(QStringLiteral("drop table 总账库"));
    EXPECT_EQ(delete_account(db_, QStringLiteral("库存现金")), DeleteOutcome::failed);
    EXPECT_EQ(accounts_named(QStringLiteral("库存现金")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) as n from 明细账 where 科目='库存现金'")), 1);
}

TEST_F(ChartTest, ConfirmingMarksTheChartAndReportsAFailure) {
    exec(QStringLiteral("delete from 基本信息"));
    exec(QStringLiteral("insert into 基本信息 (单位名称,科目确认) values ('测试公司',0)"));
    // Sets 科目确认 to 1. It returns false once 基本信息 cannot be updated.
    EXPECT_TRUE(confirm_chart(db_));
    EXPECT_EQ(number(QStringLiteral("select 科目确认 as n from 基本信息")), 1);
    exec(QStringLiteral("drop table 基本信息"));
    EXPECT_FALSE(confirm_chart(db_));
}

TEST_F(ChartTest, MissingParentsBecomeEmpty) {
    // Null parents become empty text, so class_tree_rows reports top-level rows with an empty
    // parent.
    exec(QStringLiteral("update 会计科目 set 上级科目=null where 科目级别=0"));
    repair_missing_parents(db_);
    EXPECT_EQ(number(QStringLiteral("select count(*) as n from 会计科目 where 上级科目 is null")), 0);
    EXPECT_EQ(class_tree_rows(db_, QStringLiteral("资产类"), 1).front().parent, QString());
}

}  // namespace
