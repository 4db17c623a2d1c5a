// What logging in to and leaving account sets does to the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/new_set_window.h"
#include "shell/windows/set_select_window.h"
#include "../sets_test_support.h"
#include "support/test_env.h"

namespace {

using platform::ui::Script;
using shell::登陆;
using shell::主窗口;

// Each test starts with set abc(2015), with 主管 (password pw) at index 0 and 会计 (password u, role
// 0) at index 1, and abc as the chosen set.
class SetsMainWindow : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        setstest::make_set("abc", 2015, "主管", "pw");
        setstest::execute_on("abc(2015)", "insert into 用户(用户名,密码,权限) values('会计',?,0)",
                             {shell::hash_password("u")});
        g_chosen_set_name = "abc";
    }
    // Logs the user in through the login window, as 选择套账 does.
    static void log_in(主窗口& w, int user, const QString& password) {
        登陆 login(shell::year_folders(), &w);
        login.用户名选择->setCurrentIndex(user);
        login.user_changed();
        login.密码框->setText(password);
        login.login_clicked();
        // The main window is prepared for the set only after a successful login, so a wrong
        // password leaves it as it was.
        if (g_logged_in == 1) shell::main_window_link::prepare_after_login();
    }
};

TEST_F(SetsMainWindow, ALoginFillsTheStatusBarAndOpensTheMainConnection) {
    // The script first: the main window's creation may open 选择套账.
    Script ui;
    主窗口 w;
    w.set_all_flow_buttons_enabled(false);
    // A wrong password keeps the user logged out, yet the supervisor items are already enabled for
    // the chosen user.
    log_in(w, 0, "wrong");
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_FALSE(w.编制凭证按钮->isEnabled());
    EXPECT_FALSE(w.凭证登账按钮->isEnabled());
    EXPECT_TRUE(w.审核凭证按钮->isEnabled());
    EXPECT_TRUE(w.期末结账按钮->isEnabled());
    EXPECT_TRUE(w.menu_item("套账参数设置")->isEnabled()) << "the role of the chosen user, even before a right password";

    // Part 4 holds the accounting-system text before the login; after the login that text is in
    // part 3 and part 4 is empty.
    w.set_status_part(4, "  新会计准则2007年1月1日实施");  // as an earlier 反结账 left it
    log_in(w, 0, "pw");
    ASSERT_EQ(g_logged_in, 1);
    EXPECT_EQ(w.status_part(1), "  abc公司");
    EXPECT_EQ(w.status_part(2), "  操作员：主管");
    EXPECT_EQ(w.status_part(3), "  新会计准则2007年1月1日实施");
    EXPECT_EQ(w.status_part(4), "") << "the accounting system is named once";
    EXPECT_EQ(w.透明标签6->text(), "会计期间〔2015年3月〕");
    EXPECT_TRUE(w.数据库连接1.is_open());
    EXPECT_TRUE(w.编制凭证按钮->isEnabled());
    shell::Recordset rs(w.数据库连接1);
    // After the login, no 会计科目 row is left without a 上级科目.
    ASSERT_TRUE(rs.open("select count(*) as n from 会计科目 where 上级科目 is null"));
    int without_parent = -1;
    rs.read_int("n", without_parent);
    EXPECT_EQ(without_parent, 0);
}

// After the year end the year's December is carried forward: the login
// leaves entering vouchers closed, as the refresh decided.
TEST_F(SetsMainWindow, ALoginToACarriedForwardDecemberLeavesEnteringVouchersClosed) {
    setstest::execute_on("abc(2015)", "update 基本信息 set 会计期间='2015-12-01'");
    // The 结转下年 entry on 31 December marks the year as carried forward.
    setstest::execute_on("abc(2015)", "insert into 总账库(凭证日期,摘要,科目) values('2015-12-31','结转下年','库存现金')");
    Script ui;
    主窗口 w;
    log_in(w, 0, "pw");
    ASSERT_EQ(g_logged_in, 1);
    EXPECT_EQ(g_year_carried_forward, 1);
    EXPECT_FALSE(w.编制凭证按钮->isEnabled());
    // Fixed-asset depreciation stays enabled while entering vouchers is closed.
    EXPECT_TRUE(w.固定资产折旧按钮->isEnabled());
}

TEST_F(SetsMainWindow, AnOrdinaryUserGetsNoSupervisorItems) {
    Script ui;
    主窗口 w;
    log_in(w, 1, "u");
    ASSERT_EQ(g_logged_in, 1);
    EXPECT_FALSE(w.menu_item("套账参数设置")->isEnabled());
    EXPECT_FALSE(w.menu_item("重新初始化")->isEnabled());
    // The ninth graphic button is hidden for a role-0 user.
    EXPECT_FALSE(w.图形按钮[8]->isVisible());
}

TEST_F(SetsMainWindow, ANewSetMadeWhileASetIsOpenClosesThatSetFirst) {
    Script ui;
    主窗口 w;
    log_in(w, 0, "pw");
    ASSERT_TRUE(w.数据库连接1.is_open());
    ui.dialog([](QDialog& d) {
        auto& n = static_cast<shell::新建套账&>(d);
        n.套账名称编辑框->setText("xyz");
        n.管理员名编辑框->setText("x");
        EXPECT_TRUE(n.ok_clicked());
    });
    // By the time the selection window opens, the old set's connection is closed and nobody is
    // logged in.
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "选择套账");
        EXPECT_FALSE(主窗口::instance()->数据库连接1.is_open());
        EXPECT_EQ(g_logged_in, 0);
    });
    shell::open_new_set_window(&w);
    // After the new set is made, the status bar and the voucher button show no set open.
    EXPECT_TRUE(w.status_part(1).isEmpty());
    EXPECT_FALSE(w.编制凭证按钮->isEnabled());
}

}  // namespace
