/*
 * Builds the table file's password prompt and runs it modally. The dialog lays out a prompt label,
 * a masked line edit and OK and Cancel buttons. ask_table_file_password turns the dialog's result
 * into an optional password.
 */
#include "tableedit/windows/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/ui.h"
#include "tableedit/windows/placing.h"

namespace tableedit {

TableFilePasswordDialog::TableFilePasswordDialog(int attempt, QWidget* parent) : QDialog(parent), attempt_(attempt) {
    setObjectName(QStringLiteral("数据库密码"));
    setWindowTitle(QStringLiteral("数据库密码"));
    resize(300, 130);
    // Attempt 0 asks plainly. Later attempts say the password was wrong and show the try counted
    // from one, so attempt 1 reads 第2次.
    const QString text = attempt == 0 ? QStringLiteral("请输入数据库密码：")
                                      : QStringLiteral("密码不正确，请重新输入数据库密码（第%1次）：").arg(attempt + 1);
    prompt = place_label(this, QStringLiteral("提示标签"), text, QRect(12, 12, 276, 22));
    password = place_named(new QLineEdit(this), QStringLiteral("密码框"), QRect(12, 42, 276, 24));
    password->setEchoMode(QLineEdit::Password);
    ok_button = place_button(this, QStringLiteral("确定按钮"), QStringLiteral("确定"), QRect(60, 86, 80, 26));
    cancel_button = place_button(this, QStringLiteral("取消按钮"), QStringLiteral("取消"), QRect(160, 86, 80, 26));
    // As the default button, OK also accepts when Enter is pressed in the password box.
    ok_button->setDefault(true);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> ask_table_file_password(QWidget* parent, int attempt) {
    TableFilePasswordDialog dialog(attempt, parent);
    // Any result but Accepted, including closing the window, yields no value, so a caller can tell
    // a cancel from an empty password.
    if (platform::ui::exec_dialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.password->text();
}

}  // namespace tableedit
