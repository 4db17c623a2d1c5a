/*
 * Windows that manage the users of the year data set last logged in to. Each constructor first
 * calls set_up, which names and sizes the window and opens the window's own 数据库连接1 on
 * g_set_folder_copy; every later read and write goes through that connection. 新建用户窗口 checks the
 * name and both password boxes, asks for confirmation and then adds the user. 密码修改窗口 checks the
 * old password against the stored record of g_operator_name before storing the new one. The two
 * openers do nothing unless require_login lets them through.
 */
#include "shell/windows/user_windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/names.h"
#include "platform/ui/ui.h"
#include "shell/account_sets.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/login_window.h"
#include "shell/windows/messages.h"
#include "shell/passwords.h"

namespace shell {
namespace {

// Every user window works on the year data set last logged in to.
void set_up(QDialog* window, platform::db::Connection& c, const QString& name, QSize size) {
    name_window(window, name, size);
    connect_data_set(c, g_set_folder_copy);
}

// The label spans x 20 to 110 and the box 110 to 270 on the same row; callers space rows 32 apart
// (20, 52, 84).
QLineEdit* place_labelled_password_box(QWidget* parent, const char* name, const QString& caption, int top) {
    place_label(parent, caption, {20, top, 90, 24});
    return place_password_box(parent, name, {110, top, 160, 24});
}

}  // namespace

新建用户窗口::新建用户窗口(QWidget* owner) : QDialog(owner) {
    set_up(this, 数据库连接1, QStringLiteral("新建用户窗口"), {300, 175});
    place_label(this, QStringLiteral("用户名："), {20, 20, 90, 24});
    用户名编辑框 = place<QLineEdit>(this, "用户名编辑框", {110, 20, 160, 24});
    用户密码编辑框 = place_labelled_password_box(this, "用户密码编辑框", QStringLiteral("密  码："), 52);
    用户密码效验编辑框 = place_labelled_password_box(this, "用户密码效验编辑框", QStringLiteral("密码效验："), 84);
    确定 = place_button(this, "确定", QStringLiteral("确定"), {40, 125, 90, 30});
    确定->setDefault(true);
    用户列表 = place_button(this, "用户列表", QStringLiteral("用户列表"), {160, 125, 90, 30});
    connect(确定, &QPushButton::clicked, this, &新建用户窗口::ok_clicked);
    // The list window opens modally over this one, with its own connection.
    connect(用户列表, &QPushButton::clicked, this, [this] { open_modal<用户列表窗口>(this); });
}

bool 新建用户窗口::ok_clicked() {
    // Checks run in order and stop at the first failure; each says why and leaves the window open
    // so the user can correct it.
    const QString name = 用户名编辑框->text().trimmed();
    // A name of blanks would be stored empty: a user nobody can choose at login.
    if (name.isEmpty()) {
        store_and_inform(this, QStringLiteral("用户名 必须填写！"));
        return false;
    }
    if (platform::text::has_control_characters(name)) {
        store_and_inform(this, platform::text::kControlCharactersRefusal);
        return false;
    }
    // The raw texts are compared, untrimmed; two empty boxes are equal, so this check does not
    // refuse an empty password.
    if (用户密码编辑框->text() != 用户密码效验编辑框->text()) {
        store_and_inform(this, QStringLiteral("密码 与 效验  必须相同！"));
        return false;
    }
    // The duplicate check comes before the question, so the user is never asked to confirm a name
    // that would be refused.
    if (read_user(数据库连接1, name).found) {
        store_and_inform(this, QStringLiteral("新用户名与已有用户名不能相同！"));
        return false;
    }
    if (!store_and_ask(this, QStringLiteral("是否创建用户：") + name + QStringLiteral("  ？  创建后将不能再删除！")))
        return false;
    // Cleared so that the message below carries only the failure words of this add_user call.
    platform::db::clear_sql_failure_words();
    if (!add_user(数据库连接1, name, 用户密码效验编辑框->text(), 0)) {
        store_and_inform(this, platform::db::with_last_failure_words(QStringLiteral("用户没有创建！")));
        return false;
    }
    store_and_inform(this, name + QStringLiteral(" 用户创建完毕！"));
    accept();
    return true;
}

用户列表窗口::用户列表窗口(QWidget* owner) : QDialog(owner) {
    set_up(this, 数据库连接1, QStringLiteral("用户列表窗口"), {220, 260});
    用户列表框 = place<QListWidget>(this, "用户列表框", {10, 10, 200, 240});
    用户列表框->addItems(user_names(数据库连接1));
    // A double-click on a name just closes the list.
    connect(用户列表框, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

密码修改窗口::密码修改窗口(QWidget* owner) : QDialog(owner) {
    set_up(this, 数据库连接1, QStringLiteral("密码修改窗口"), {300, 175});
    原密码编辑框 = place_labelled_password_box(this, "原密码编辑框", QStringLiteral("原密码："), 20);
    新密码编辑框 = place_labelled_password_box(this, "新密码编辑框", QStringLiteral("新密码："), 52);
    重复新编辑框 = place_labelled_password_box(this, "重复新编辑框", QStringLiteral("重复新密码："), 84);
    确定 = place_button(this, "确定", QStringLiteral("确定"), {40, 125, 90, 30});
    确定->setDefault(true);
    取消 = place_button(this, "取消", QStringLiteral("取消"), {160, 125, 90, 30});
    connect(确定, &QPushButton::clicked, this, &密码修改窗口::ok_clicked);
    connect(取消, &QPushButton::clicked, this, &QDialog::reject);
}

bool 密码修改窗口::ok_clicked() {
    // The new password is compared first, so a mismatch is reported before the database is read.
    if (新密码编辑框->text() != 重复新编辑框->text()) {
        store_and_inform(this, QStringLiteral("新密码输入的两次结果不同！"));
        return false;
    }
    const UserRow user = read_user(数据库连接1, g_operator_name);
    // A missing record and a wrong old password get the same message.
    if (!user.found || !password_matches(原密码编辑框->text(), user.password)) {
        store_and_inform(this, QStringLiteral("原密码不正确！"));
        return false;
    }
    platform::db::clear_sql_failure_words();
    // Stored under the name from the record that was read, not the text of g_operator_name.
    if (!change_password(数据库连接1, user.name, 新密码编辑框->text())) {
        store_and_inform(this, platform::db::with_last_failure_words(QStringLiteral("密码没有修改，仍是原密码！")));
        return false;
    }
    store_and_inform(this, QStringLiteral("新密码修改成功！"));
    accept();
    return true;
}

void open_new_user_window(QWidget* owner) {
    // Without a login, require_login returns false and no window opens.
    if (require_login(owner)) open_modal<新建用户窗口>(owner);
}

void open_password_change_window(QWidget* owner) {
    if (require_login(owner)) open_modal<密码修改窗口>(owner);
}

}  // namespace shell
