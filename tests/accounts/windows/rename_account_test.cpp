/*
 * Tests account changes on the RenameTest fixture. save_account_change shows its own message boxes
 * and returns whether the change was saved. change_account returns a ChangeResult without any UI.
 * Each change gives the old full name, the parent prefix, the new last part, the code and the
 * balance direction. name_in_every_column writes an account name into every column that carries
 * names. everything() and expect_books_hold then show that a refused or code-only change leaves
 * the books' names as they were.
 */
#include "accounts/account_rename.h"
#include "accounts/windows/account_settings_window.h"

#include "platform/db/sql_error_box.h"
#include "platform/ui/script.h"
#include "shell/login_context.h"
#include "../rename_fixture.h"

namespace accounts {
namespace {

TEST_F(RenameTest, FailureHalfWayLeavesEveryTableAsItWasAndKeepsTheWindowOpen) {
    add_account("5602001", "管理费用\\办公费", "管理费用", "损益类", 1);
    add_account("5602001001", "管理费用\\办公费\\文具", "管理费用\\办公费", "损益类", 2);
    name_in_every_column("管理费用\\办公费");
    name_in_every_column("管理费用\\办公费\\文具");
    const QStringList before = everything();
    // Failing the last column carried shows that the updates to all the earlier columns are rolled
    // back.
    make_fail("update of 科目7 on 凭证库");  // the last column carried
    platform::db::clear_sql_error_text();

    platform::ui::Script ui;
    EXPECT_FALSE(save_account_change(nullptr, db_, {"管理费用\\办公费", "管理费用\\", "行政费", "5602009", "贷"}));

    EXPECT_EQ(everything(), before);
    // The SQL error text keeps the underlying cause even though the user sees only the summary
    // box.
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("disk I/O error"));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "科目修改没有完成，账簿中的科目没有任何改变！");
}

TEST_F(RenameTest, DuplicateNameIsRefusedWhileACodeOnlyChangeCarriesNothing) {
    add_account("1002001", "银行存款\\工行", "银行存款", "资产类", 1);
    add_account("1002002", "银行存款\\农行", "银行存款", "资产类", 1);
    name_in_every_column("银行存款\\工行");
    const QStringList before = everything();

    platform::ui::Script ui;
    // Spaces around the new part do not count: " 农行" collides with the existing 银行存款\农行.
    EXPECT_FALSE(save_account_change(nullptr, db_, {"银行存款\\工行", "银行存款\\", " 农行", "1002001", "借"}));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "修改后的科目名称和已有科目相同！");
    EXPECT_EQ(everything(), before);

    // "工行 " keeps the same name, so only the code and direction change and the books keep their
    // name.
    EXPECT_TRUE(save_account_change(nullptr, db_, {"银行存款\\工行", "银行存款\\", "工行 ", "1002005", "贷"}));
    EXPECT_EQ(rows("select 科目代码,余额方向 from 会计科目 where 科目名称='银行存款\\工行'"), QStringList{"1002005|贷"});
    expect_books_hold({"银行存款\\工行"});
}

// The next year's books know the account by its old name: a new name is
// refused while that year exists, a change of code alone is not.
TEST_F(RenameTest, ANewNameIsRefusedWhileTheNextYearExists) {
    add_account("1001001", "库存现金\\人民币", "库存现金", "资产类", 1);
    name_in_every_column("库存现金\\人民币");
    const int year = shell::year_of_folder(charttest::kFolder);
    // A folder for year + 1 is enough to make the rename count as blocked by a later year.
    ASSERT_TRUE(run_dir_.make_year_folder(shell::year_folder(shell::set_name_of_folder(charttest::kFolder), year + 1)));
    const QStringList before = everything();

    const ChangeResult refused = change_account(db_, {"库存现金\\人民币", "库存现金\\", "现金", "1001001", "借"});
    // change_account reports the blocking year so the caller can build the message from it.
    EXPECT_EQ(refused.outcome, ChangeResult::Outcome::later_year);
    EXPECT_EQ(refused.later_year, year + 1);
    platform::ui::Script ui;
    EXPECT_FALSE(save_account_change(nullptr, db_, {"库存现金\\人民币", "库存现金\\", "现金", "1001001", "借"}));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, later_year_rename_message(year + 1));
    EXPECT_EQ(everything(), before);

    // A change of code alone is allowed while the later year exists.
    EXPECT_TRUE(save_account_change(nullptr, db_, {"库存现金\\人民币", "库存现金\\", "人民币", "1001009", "借"}));
    EXPECT_EQ(rows("select 科目代码 from 会计科目 where 科目名称='库存现金\\人民币'"), QStringList{"1001009"});
}

TEST_F(RenameTest, MirrorWhoseNewNameIsTakenKeepsItsName) {
    add_account("5001001", "主营业务收入\\甲产品", "主营业务收入", "损益类", 1);
    add_account("1405001", "库存商品\\甲产品", "库存商品", "资产类", 1);
    add_account("1405002", "库存商品\\乙产品", "库存商品", "资产类", 1);
    name_in_every_column("库存商品\\甲产品");

    platform::ui::Script ui;
    // The save still succeeds, and only the mirror's rename is skipped, with the box naming the
    // account already taken.
    EXPECT_TRUE(save_account_change(nullptr, db_, {"主营业务收入\\甲产品", "主营业务收入\\", "乙产品", "5001001", "贷"}));

    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "已有科目 库存商品\\乙产品 ，对应科目没有随之改名！");
    EXPECT_EQ(accounts_named("库存商品\\甲产品"), 1);
    EXPECT_EQ(accounts_named("库存商品\\乙产品"), 1);
    // The revenue account itself takes the new name, and the mirror keeps 甲产品.
    EXPECT_EQ(accounts_named("主营业务收入\\乙产品"), 1);
    expect_books_hold({"库存商品\\甲产品"});
}

// A new code under the same name: the mirrors take the code along, keep
// their names, and nothing is said about them.
TEST_F(RenameTest, RevenueAccountRecodedUnderItsNameRecodesItsMirrors) {
    add_account("5001001", "主营业务收入\\甲产品", "主营业务收入", "损益类", 1);
    add_account("5401001", "主营业务成本\\甲产品", "主营业务成本", "损益类", 1);
    add_account("1405001", "库存商品\\甲产品", "库存商品", "资产类", 1);
    name_in_every_column("库存商品\\甲产品");

    platform::ui::Script ui;
    EXPECT_TRUE(save_account_change(nullptr, db_, {"主营业务收入\\甲产品", "主营业务收入\\", "甲产品", "5001007", "贷"}));

    EXPECT_TRUE(ui.boxes().empty());
    // Each mirror takes the same last three digits, so 5001007 gives 5401007 and 1405007. Only the
    // edited account's row has a value in the last column.
    EXPECT_EQ(chart_under("主营业务收入"), QStringList{"5001007|主营业务收入\\甲产品|主营业务收入|zyywsr\\jcp"});
    EXPECT_EQ(chart_under("主营业务成本"), QStringList{"5401007|主营业务成本\\甲产品|主营业务成本|"});
    EXPECT_EQ(chart_under("库存商品"), QStringList{"1405007|库存商品\\甲产品|库存商品|"});
    expect_books_hold({"库存商品\\甲产品"});
}

}  // namespace
}  // namespace accounts
