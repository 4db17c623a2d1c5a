#include "accounts/cleanup.h"

#include <QListWidget>
#include <QPushButton>

#include "accounts/windows/cleanup_window.h"
#include "platform/ui/script.h"
#include "../rename_books_fixture.h"

namespace accounts {
namespace {

using platform::ui::Answer;

// Sub-accounts of 银行存款 in every way of being used or not.
class CleanupTest : public bookstest::BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        const char* banks[] = {"工行", "建行", "农行", "中行", "交行", "招行"};
        for (const char* bank : banks) add_account("1002001", "银行存款\\" + QString::fromUtf8(bank), "银行存款", "资产类", 1);
        add_account("1002009001", "银行存款\\招行\\一分行", "银行存款\\招行", "资产类", 2);
        for (const char* sql : {
                 // 工行: only in a voucher not yet posted, on its fourth line.
                 "insert into 凭证库(月编号,科目4,贷方金额4) values(1,'银行存款\\工行',50)",
                 // 建行: equal movement on both sides.
                 "insert into 明细账(科目,借方,贷方) values('银行存款\\建行',100,0)",
                 "insert into 明细账(科目,借方,贷方) values('银行存款\\建行',0,100)",
                 // 交行: an opening balance.
                 "insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\交行',20,'贷')",
                 // 农行: named with zero amounts only, and rows in every table keyed by account.
                 "insert into 凭证库(月编号,科目1) values(2,'银行存款\\农行')",
                 "insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\农行',0,'平')",
                 "insert into 明细账(科目) values('银行存款\\农行')",
                 "insert into 总账库(科目) values('银行存款\\农行')",
                 "insert into 试算平衡表(科目) values('银行存款\\农行')",
                 "insert into 科目余额表(科目) values('银行存款\\农行')",
                 // 中行 and 招行\一分行: nothing at all; 招行 has a sub-account.
                 "insert into 科目余额表(科目) values('银行存款\\中行')",
             })
            exec(sql);
    }

    int rows_naming(const char* table, const char* column, const QString& name) {
        return number(QStringLiteral("select count(*) as n from %1 where %2=").arg(table, column) +
                      platform::db::sql_quote(name));
    }
};

TEST_F(CleanupTest, ListsUnusedLeafSubAccountsOnlyAndDeletesThemFromEveryTable) {
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\农行", "银行存款\\招行\\一分行", "银行存款\\中行"}));

    std::vector<QString> told;
    ASSERT_TRUE(delete_accounts(db_, {"银行存款\\农行", "银行存款\\招行\\一分行"},
                                [&](const QString& name) { told.push_back(name); }));
    EXPECT_EQ(told, (std::vector<QString>{"银行存款\\农行", "银行存款\\招行\\一分行"}));
    for (const auto& [table, column] : {std::pair{"会计科目", "科目名称"}, {"账务初始化", "科目"}, {"明细账", "科目"},
                                        {"总账库", "科目"}, {"试算平衡表", "科目"}, {"科目余额表", "科目"}})
        EXPECT_EQ(rows_naming(table, column, "银行存款\\农行"), 0) << table;
    EXPECT_EQ(rows_naming("凭证库", "科目1", "银行存款\\农行"), 1);  // vouchers keep their lines
    EXPECT_EQ(rows_naming("科目余额表", "科目", "银行存款\\中行"), 1);

    // 招行 lost its last sub-account and is unused itself.
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\招行", "银行存款\\中行"}));
}

// An amount and its red-ink reversal sum to nothing, yet the account is
// named in the books; stock-out notes and asset cards name accounts too.
TEST_F(CleanupTest, AccountsNamedWithReversedAmountsOrByNotesAndCardsAreInUse) {
    const char* names[] = {"冲销凭证", "冲销明细", "存货", "对应", "折旧"};
    for (const char* name : names) add_account("1002001", "银行存款\\" + QString::fromUtf8(name), "银行存款", "资产类", 1);
    for (const char* sql : {
             "insert into 凭证库(月编号,科目2,借方金额2) values(3,'银行存款\\冲销凭证',100)",
             "insert into 凭证库(月编号,科目5,借方金额5) values(4,'银行存款\\冲销凭证',-100)",
             "insert into 明细账(科目,贷方) values('银行存款\\冲销明细',80)",
             "insert into 明细账(科目,贷方) values('银行存款\\冲销明细',-80)",
             "insert into 出库单(存货科目,对应科目) values('银行存款\\存货','银行存款\\对应')",
             "insert into 固定资产卡片(折旧科目) values('银行存款\\折旧')",
             "insert into 出库单(存货科目) values(null)",
         })
        exec(sql);
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\农行", "银行存款\\招行\\一分行", "银行存款\\中行"}));
}

TEST_F(CleanupTest, FailedCleanupDeletesNothing) {
    const QStringList before = everything();
    make_fail("delete on 科目余额表");
    EXPECT_FALSE(delete_accounts(db_, {"银行存款\\农行", "银行存款\\中行"}));
    EXPECT_EQ(everything(), before);
}

TEST_F(CleanupTest, RepairInsertsMissingParentChainsOnce) {
    add_account("1122001", "应收账款\\甲", "应收账款", "资产类", 1);
    add_account("1122001001", "应收账款\\甲\\一", "应收账款\\甲", "资产类", 2);
    add_account("1122001001001", "应收账款\\甲\\一\\a", "应收账款\\甲\\一", "资产类", 3);
    add_account("1122001001002", "应收账款\\甲\\一\\b", "应收账款\\甲\\一", "资产类", 3);
    add_account("9001001", "无上级\\子", "无上级", "资产类", 1);  // a missing top level is not recreated
    exec("update 会计科目 set 系统预设=true where 科目名称='应收账款\\甲\\一\\a'");
    exec("delete from 会计科目 where 科目名称 in ('应收账款\\甲','应收账款\\甲\\一')");

    EXPECT_EQ(add_missing_parents(db_), 2);
    EXPECT_EQ(rows("select 科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,系统预设 from 会计科目"
                   " where 科目名称 like '应收账款\\甲%' order by 科目名称"),
              QStringList({"1122001|应收账款\\甲|应收账款|资产类|借|1|True",
                           "1122001001|应收账款\\甲\\一|应收账款\\甲|资产类|借|2|True",
                           "1122001001001|应收账款\\甲\\一\\a|应收账款\\甲\\一|资产类|借|3|True",
                           "1122001001002|应收账款\\甲\\一\\b|应收账款\\甲\\一|资产类|借|3|False"}));
    EXPECT_EQ(add_missing_parents(db_), 0);
}

class CleanupWindowTest : public CleanupTest {
protected:
    void SetUp() override {
        CleanupTest::SetUp();
        w_ = std::make_unique<清理科目窗口>();
        list_ = w_->findChild<QListWidget*>("选择列表框1");
        ASSERT_NE(list_, nullptr);
    }
    void click(const char* button) { w_->findChild<QPushButton*>(button)->click(); }
    QStringList listed() {
        QStringList out;
        for (int i = 0; i < list_->count(); ++i)
            out << (list_->item(i)->checkState() == Qt::Checked ? "[x] " : "") + list_->item(i)->text();
        return out;
    }

    std::unique_ptr<清理科目窗口> w_;
    QListWidget* list_ = nullptr;
    platform::ui::Script ui_;
};

TEST_F(CleanupWindowTest, NothingTickedDeletesNothingAndSaysSo) {
    click("按钮1");
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "没有勾选要清理的科目，没有删除任何科目！");
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(CleanupWindowTest, TickedAccountsGoAfterTheQuestionAndTheListIsBuiltAgain) {
    click("按钮3");
    EXPECT_EQ(listed(), QStringList({"[x] 银行存款\\农行", "[x] 银行存款\\招行\\一分行", "[x] 银行存款\\中行"}));
    click("按钮3");
    EXPECT_EQ(w_->findChild<QPushButton*>("按钮3")->text(), "全选");
    list_->item(1)->setCheckState(Qt::Checked);

    ui_.answer(Answer::no);
    click("按钮1");
    EXPECT_EQ(accounts_named("银行存款\\招行\\一分行"), 1);

    ui_.answer(Answer::yes);
    click("按钮1");
    ASSERT_EQ(ui_.boxes().size(), 3u);
    EXPECT_EQ(ui_.boxes()[2].text, "已经成功删除所选择的科目！");
    EXPECT_EQ(accounts_named("银行存款\\招行\\一分行"), 0);
    EXPECT_EQ(listed(), QStringList({"银行存款\\农行", "银行存款\\招行", "银行存款\\中行"}));
}

TEST_F(CleanupWindowTest, RepairTellsWhetherSomethingWasMissing) {
    click("按钮4");
    exec("delete from 会计科目 where 科目名称='银行存款\\招行'");
    click("按钮4");
    ASSERT_EQ(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes()[0].text, "没有bug需要修复。");
    EXPECT_EQ(ui_.boxes()[1].text, "已完成修复！");
    EXPECT_EQ(ui_.boxes()[1].caption, "信息：");
}

TEST_F(CleanupTest, MenuRunsTheWindowOnItsBuiltListWithTheBusyPictureHiddenAgain) {
    QWidget picture;
    platform::ui::Script ui;
    bool ready = false;
    ui.dialog([&](QDialog& window) {
        ready = !picture.isVisible() && window.findChild<QListWidget*>("选择列表框1")->count() == 3;
    });
    open_cleanup_window(nullptr, &picture);
    EXPECT_EQ(ui.dialogs(), QStringList{"清理不再使用的科目，有利于提高运行速度"});
    EXPECT_TRUE(ready);
}

}  // namespace
}  // namespace accounts
