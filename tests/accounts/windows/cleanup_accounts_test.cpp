/*
 * Drives the account-cleanup window headless against the CleanupTest data: the fixture builds the
 * window, finds its check list, and a Script records every message box and supplies answers to
 * questions. Tests press buttons by object name and compare the list's rows, ticks included, with
 * the expected accounts.
 */
#include "accounts/cleanup.h"

#include <QListWidget>
#include <QPushButton>

#include "accounts/windows/cleanup_window.h"
#include "platform/ui/script.h"
#include "../cleanup_fixture.h"

namespace accounts {
namespace {

using platform::ui::Answer;

class CleanupWindowTest : public CleanupTest {
protected:
    void SetUp() override {
        CleanupTest::SetUp();
        w_ = std::make_unique<清理科目窗口>();
        list_ = w_->findChild<QListWidget*>("选择列表框1");
        ASSERT_NE(list_, nullptr);
    }
    void click(const char* button) { w_->findChild<QPushButton*>(button)->click(); }
    // Marks checked rows with "[x] ", so one comparison covers both names and ticks.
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
    // A second press of the select-all button unticks every row and restores its 全选 label.
    click("按钮3");
    EXPECT_EQ(w_->findChild<QPushButton*>("按钮3")->text(), "全选");
    list_->item(1)->setCheckState(Qt::Checked);

    // Answering no to the question leaves the account in place; the yes run then makes three boxes
    // in all: two questions and the success message.
    ui_.answer(Answer::no);
    click("按钮1");
    EXPECT_EQ(accounts_named("银行存款\\招行\\一分行"), 1);

    ui_.answer(Answer::yes);
    click("按钮1");
    ASSERT_EQ(ui_.boxes().size(), 3u);
    EXPECT_EQ(ui_.boxes()[2].text, "已经成功删除所选择的科目！");
    EXPECT_EQ(accounts_named("银行存款\\招行\\一分行"), 0);
    // The rebuilt list shows 银行存款\招行 where its deleted sub-account was.
    EXPECT_EQ(listed(), QStringList({"银行存款\\农行", "银行存款\\招行", "银行存款\\中行"}));
}

TEST_F(CleanupWindowTest, RepairTellsWhetherSomethingWasMissing) {
    click("按钮4");
    // Removing a parent account gives the second repair something to restore.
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
    // Runs when the modal window shows, so visibility and row count are read while it is open.
    ui.dialog([&](QDialog& window) {
        ready = !picture.isVisible() && window.findChild<QListWidget*>("选择列表框1")->count() == 3;
    });
    open_cleanup_window(nullptr, &picture);
    EXPECT_EQ(ui.dialogs(), QStringList{"清理不再使用的科目，有利于提高运行速度"});
    EXPECT_TRUE(ready);
}

}  // namespace
}  // namespace accounts
