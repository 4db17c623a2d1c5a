#pragma once
// The users of the open year data set: 新建用户窗口 adds ordinary users,
// 用户列表窗口 lists the names, 密码修改窗口 changes the logged-in user's own
// password. Each window has its own connection to the year data set named by
// g_set_folder_copy, for as long as it lives.
#include <QDialog>

#include "platform/db/connection.h"

class QListWidget;
class QLineEdit;
class QPushButton;

namespace shell {

class 新建用户窗口 : public QDialog {
public:
    explicit 新建用户窗口(QWidget* owner = nullptr);
    // 确定: checks and adds the user; whether it was added (the window has then closed).
    bool ok_clicked();

    QLineEdit* 用户名编辑框 = nullptr;
    QLineEdit* 用户密码编辑框 = nullptr;
    QLineEdit* 用户密码效验编辑框 = nullptr;
    QPushButton* 确定 = nullptr;
    QPushButton* 用户列表 = nullptr;
    platform::db::Connection 数据库连接1;
};

class 用户列表窗口 : public QDialog {
public:
    explicit 用户列表窗口(QWidget* owner = nullptr);

    QListWidget* 用户列表框 = nullptr;
    platform::db::Connection 数据库连接1;
};

class 密码修改窗口 : public QDialog {
public:
    explicit 密码修改窗口(QWidget* owner = nullptr);
    // 确定: checks the old password and stores the new one; whether it was changed.
    bool ok_clicked();

    QLineEdit* 原密码编辑框 = nullptr;
    QLineEdit* 新密码编辑框 = nullptr;
    QLineEdit* 重复新编辑框 = nullptr;
    QPushButton* 确定 = nullptr;
    QPushButton* 取消 = nullptr;
    platform::db::Connection 数据库连接1;
};

// The main menu's 新建用户 and 修改密码 (both need a login).
void open_new_user_window(QWidget* owner);
void open_password_change_window(QWidget* owner);

}  // namespace shell
