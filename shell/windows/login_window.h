#pragma once
// 登陆: login to one year data set of the account set chosen in 选择套账.
// Offers the years of the set and the users of the chosen year, fills the
// login context, tests the password (against its stored hash, or the
// remembered-login token of this machine), remembers the login on request
// and sets the main window for the user's role. A double-click on 图形按钮1
// deletes the chosen year's data set (set_delete.h).
#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/connection.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shell {

struct UserRow;

class 登陆 : public QDialog {
public:
    // The result when the chosen year's data set was deleted: the caller
    // shows 选择套账 afresh.
    static constexpr int kYearDeleted = 2;

    // `year_folders`: every folder of Kvdata/data, sorted (选择套账's hidden list).
    explicit 登陆(const QStringList& year_folders, QWidget* owner = nullptr);

    // False when the chosen year's database could not be connected (the
    // program has then been ended; the window must not be run).
    bool ready() const { return ready_; }

    void year_changed();             // selection in 年度组合框
    void user_changed();             // selection in 用户名选择
    void login_clicked();            // 登陆
    void delete_year_double_clicked();  // 图形按钮1

    // Whether 密码框 holds the password of a user: the typed text against the
    // stored hash, or, while it still shows the remembered placeholder, the
    // remembered token against that user of the chosen set.
    bool password_accepted(const UserRow& user) const;
    // What to tell when it does not: "密码不正确！", or, for a remembered
    // login the machine key no longer takes (nothing was typed),
    // kRememberedPasswordVoidMessage.
    QString password_refusal(const UserRow& user) const;

    QLabel* 透明标签6 = nullptr;
    QComboBox* 年度组合框 = nullptr;
    QComboBox* 用户名选择 = nullptr;
    QLineEdit* 密码框 = nullptr;
    QCheckBox* 选择框1 = nullptr;
    QPushButton* 登陆按钮 = nullptr;  // objectName "登陆"
    QPushButton* 按钮1 = nullptr;     // 关闭
    QPushButton* 帮助 = nullptr;
    QToolButton* 图形按钮1 = nullptr;
    platform::db::Connection 数据库连接1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool open_year();
    void fill_users();
    void fill_remembered_password();

    bool ready_ = false;
    // 密码框 shows the placeholder of the remembered login (nothing typed since).
    bool remembered_ = false;
    QString token_;
};

}  // namespace shell
