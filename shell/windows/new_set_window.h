#pragma once
// 新建套账: creates an account set, a year data set folder whose database
// starts as a copy of the template database, with its 基本信息 row and its
// supervisor (会计主管).
#include <QDialog>

#include "shell/account_sets.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {

class 新建套账 : public QDialog {
public:
    explicit 新建套账(QWidget* owner = nullptr);

    // 确定: checks the entries, then creates the set; whether it was created
    // (the window has then closed).
    bool ok_clicked();
    // The entries as typed.
    NewSetInput entries() const;

    QLineEdit* 单位名称编辑框 = nullptr;
    QLineEdit* 套账名称编辑框 = nullptr;
    QComboBox* 会计制度组合框 = nullptr;
    QLineEdit* 管理员名编辑框 = nullptr;
    QLineEdit* 管理密码编辑框 = nullptr;
    QLineEdit* 密码效验编辑框 = nullptr;
    QDateEdit* 启用日期框 = nullptr;
    QLineEdit* 编辑框2 = nullptr;  // decimal places of amounts
    QLineEdit* 编辑框3 = nullptr;  // of quantities
    QLineEdit* 编辑框4 = nullptr;  // of unit prices
    QPushButton* 确定 = nullptr;
    QPushButton* 帮助1 = nullptr;  // 关闭
    QPushButton* 帮助 = nullptr;
    QPlainTextEdit* 编辑框1 = nullptr;  // the help text, shown while the pointer is over 帮助

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs 新建套账 modally. After a set was created, the open account set (if
// any) is closed and 选择套账 opens, so that the user can log in to the new set.
void open_new_set_window(QWidget* owner);

}  // namespace shell
