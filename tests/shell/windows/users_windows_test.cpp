// 新建用户窗口, 用户列表窗口 and 密码修改窗口 on the year data set last logged in to.
#include <QLineEdit>
#include <QListWidget>

#include "platform/db/sql_error_box.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/passwords.h"
#include "shell/windows/user_windows.h"
#include "../sets_test_support.h"
#include "support/test_env.h"

namespace {

using platform::ui::Answer;
using platform::ui::Script;

class UsersWindows : public testsupport::RunDirTest {
protected:
    // Each test starts on a fresh set abc(2015) with user 主管 and password pw, logged in as 主管. The
    // SQL error text is cleared so the isEmpty checks at the end see only that test's errors.
    void SetUp() override {
        g_set_folder_copy = setstest::make_set("abc", 2015, "主管", "pw");
        g_logged_in = 1;
        g_operator_name = "主管";
        platform::db::clear_sql_error_text();
    }
    // A new connection is opened on every call, so the row is read as stored. A failed connect is
    // recorded by EXPECT_TRUE, but read_user still runs.
    static shell::UserRow user(const QString& name) {
        shell::Connection c;
        EXPECT_TRUE(shell::connect_data_set(c, g_set_folder_copy));
        return shell::read_user(c, name);
    }
    static void fill(shell::新建用户窗口& w, const QString& name, const QString& password, const QString& check) {
        w.用户名编辑框->setText(name);
        w.用户密码编辑框->setText(password);
        w.用户密码效验编辑框->setText(check);
    }
};

TEST_F(UsersWindows, NewUsersAreOrdinaryAndKeepTheirPasswordAsTyped) {
    Script ui;
    ui.answer(Answer::yes);
    shell::新建用户窗口 w;
    // The padded name is stored trimmed as O'Neil, while the password " a b " keeps its spaces.
    fill(w, "  O'Neil ", " a b ", " a b ");
    EXPECT_TRUE(w.ok_clicked());
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "是否创建用户：O'Neil  ？  创建后将不能再删除！");
    EXPECT_EQ(ui.boxes()[0].caption, "询问");
    EXPECT_EQ(ui.boxes()[1].text, "O'Neil 用户创建完毕！");
    EXPECT_EQ(ui.boxes()[1].caption, "信息");
    const shell::UserRow row = user("O'Neil");
    ASSERT_TRUE(row.found);
    // Role 0 is what the window gives every new user.
    EXPECT_EQ(row.role, 0);
    EXPECT_TRUE(shell::password_matches(" a b ", row.password));
    EXPECT_FALSE(shell::password_matches("a b", row.password));
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty());

    // The list shows the existing 主管 before the newly added user.
    shell::用户列表窗口 list;
    ASSERT_EQ(list.用户列表框->count(), 2);
    EXPECT_EQ(list.用户列表框->item(0)->text(), "主管");
    EXPECT_EQ(list.用户列表框->item(1)->text(), "O'Neil");
}

TEST_F(UsersWindows, NewUserRefusals) {
    struct Case {
        const char* name;
        const char* password;
        const char* check;
        const char* message;
    };
    // Blank names count as empty. The check must match exactly, so a case difference or a trailing
    // space is refused. " 主管 " is trimmed before comparison, so it clashes with 主管.
    const Case cases[] = {
        {"", "a", "a", "用户名 必须填写！"},
        {"   ", "a", "a", "用户名 必须填写！"},
        {"x", "a", "A", "密码 与 效验  必须相同！"},
        {"x", "a", "a ", "密码 与 效验  必须相同！"},
        {" 主管 ", "a", "a", "新用户名与已有用户名不能相同！"},
    };
    for (const Case& c : cases) {
        Script ui;
        shell::新建用户窗口 w;
        fill(w, c.name, c.password, c.check);
        EXPECT_FALSE(w.ok_clicked());
        ASSERT_EQ(ui.boxes().size(), 1u) << c.message;
        EXPECT_EQ(ui.boxes()[0].text, c.message);
        EXPECT_EQ(g_last_message, c.message);
    }
    // Saying No adds nobody.
    Script ui;
    // Answering No to the confirmation question adds no user.
    ui.answer(Answer::no);
    shell::新建用户窗口 w;
    fill(w, "x", "a", "a");
    EXPECT_FALSE(w.ok_clicked());
    EXPECT_FALSE(user("x").found);
}

TEST_F(UsersWindows, ChangingThePasswordNeedsTheOldOne) {
    struct Case {
        const char* old_password;
        const char* fresh;
        const char* repeat;
        const char* message;
    };
    // The old password must match exactly: "PW" and "pw " both fail. Only the last case changes
    // the password, which the check after the loop confirms.
    const Case cases[] = {
        {"pw", "new", "New", "新密码输入的两次结果不同！"},
        {"PW", "new", "new", "原密码不正确！"},
        {"pw ", "new", "new", "原密码不正确！"},
        {"pw", "new", "new", "新密码修改成功！"},
    };
    for (const Case& c : cases) {
        Script ui;
        shell::密码修改窗口 w;
        w.原密码编辑框->setText(c.old_password);
        w.新密码编辑框->setText(c.fresh);
        w.重复新编辑框->setText(c.repeat);
        w.ok_clicked();
        ASSERT_EQ(ui.boxes().size(), 1u) << c.message;
        EXPECT_EQ(ui.boxes()[0].text, c.message);
    }
    EXPECT_TRUE(shell::password_matches("new", user("主管").password));
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty());
}

TEST_F(UsersWindows, TheMenuCommandsNeedALogin) {
    // Logged out, neither window opens; each command shows the login box instead.
    g_logged_in = 0;
    Script ui;
    shell::open_new_user_window(nullptr);
    shell::open_password_change_window(nullptr);
    EXPECT_TRUE(ui.dialogs().isEmpty());
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择套账并登陆！");
}

}  // namespace
