/*
 * Tests reinitialise_account_set on the ReinitTest fixture's database db_. everything() takes a
 * snapshot of the books so the tests can show that nothing changed. make_fail forces one step of
 * the reset to fail. A Script answers the confirmation question and records message boxes and
 * program-end requests. The reset runs only when someone is logged in, no other program holds the
 * year, and the question is answered yes.
 */
#include "accounts/windows/reinitialise_command.h"

#include <QAction>

#include "accounts/windows/window_openers.h"
#include "platform/ui/script.h"
#include "../reinit_fixture.h"
#include "shell/globals.h"
#include "shell/set_hold.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"

namespace accounts {
namespace {

using platform::ui::Answer;

TEST_F(ReinitTest, FailureChangesNothingAndTheProgramGoesOn) {
    g_logged_in = 1;
    const QStringList before = everything();
    // Failing the last step shows that every earlier step of the reset is undone as well.
    make_fail("update of 登账 on 凭证库");  // the last step
    platform::ui::Script ui;
    ui.answer(Answer::yes);

    reinitialise_account_set(nullptr, db_);

    EXPECT_EQ(everything(), before);
    // The first box is the question. The second reports that nothing changed, and the program
    // keeps running.
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "重新初始化没有完成，账套数据没有任何改变！");
    EXPECT_TRUE(ui.end_requests().empty());
}

// Another program has the year open: refused in words before the question.
TEST_F(ReinitTest, AYearHeldElsewhereIsRefusedBeforeTheQuestion) {
    g_logged_in = 1;
    g_set_folder = charttest::kFolder;
    // This hold stands for another program that has the same year open.
    shell::SetHold other;
    ASSERT_EQ(other.take(charttest::kFolder), shell::HoldResult::taken);
    const QStringList before = everything();
    platform::ui::Script ui;
    ui.answer(Answer::yes);

    reinitialise_account_set(nullptr, db_);

    EXPECT_EQ(everything(), before);
    // The single box shows that the refusal comes before the question.
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "【" + charttest::kFolder + "】" + shell::kSetHeldElsewhereMessage);
    EXPECT_TRUE(ui.end_requests().empty());
}

TEST_F(ReinitTest, MenuAsksFirstAndEndsTheProgramAfterTheReset) {
    platform::ui::Script ui;
    const QStringList before = everything();

    // g_logged_in is still 0 here, so the only result is the "请先选择套账并登陆！" box.
    reinitialise_account_set(nullptr, db_);  // nobody logged in
    g_logged_in = 1;
    ui.answer(Answer::no);
    reinitialise_account_set(nullptr, db_);
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(ui.end_requests().empty());

    ui.answer(Answer::yes);
    reinitialise_account_set(nullptr, db_);
    // Boxes: the login refusal, the question answered no, the question answered yes, and the final
    // message.
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择套账并登陆！");
    EXPECT_EQ(ui.boxes()[1].caption, "询问");
    EXPECT_TRUE(ui.boxes()[2].text.startsWith("套账启用后一般不能再更改初始化数据！"));
    EXPECT_EQ(ui.boxes()[3].text,
              "重新初始化执行结束!保留了你辛苦录入的凭证,你可通过登账+结账操作快速回到目前状态!现在请退出重新登录系统!");
    EXPECT_EQ(g_last_message, ui.boxes()[3].text);
    EXPECT_EQ(ui.end_requests().size(), 1u);
    // The reset empties 明细账 and then asks for the program to end.
    EXPECT_EQ(number("select count(*) as n from 明细账"), 0);
}

TEST_F(ReinitTest, SupervisorMenuItemsRunOnTheMainWindowsConnection) {
    accounts::install_window_openers();
    platform::ui::Script ui;
    shell::主窗口 w;  // its creation runs the (cancelled) selection
    g_set_folder = charttest::kFolder;
    g_logged_in = 1;
    g_user_role = 1;
    ASSERT_TRUE(w.connect_main_connection());

    ui.answer(Answer::yes);
    w.menu_item(QStringLiteral("重新初始化"))->trigger();
    EXPECT_EQ(ui.end_requests().size(), 1u);
    EXPECT_EQ(number("select count(*) as n from 明细账"), 0);

    w.menu_item(QStringLiteral("清理不用科目,提高运行速度"))->trigger();
    EXPECT_TRUE(ui.dialogs().contains("清理不再使用的科目，有利于提高运行速度"));
    // Removes the openers installed above so that later tests start without them.
    for (const char* opener : {"会计科目窗口", "重新初始化", "清理不再使用的科目，有利于提高运行速度"})
        shell::set_window_opener(QString::fromUtf8(opener), nullptr);
}

}  // namespace
}  // namespace accounts
