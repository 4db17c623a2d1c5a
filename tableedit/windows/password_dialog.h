#pragma once
#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tableedit {

// The table file's password prompt (objectName 数据库密码), for attempt 0, 1 or 2.
class TableFilePasswordDialog : public QDialog {
    Q_OBJECT
public:
    TableFilePasswordDialog(int attempt, QWidget* parent = nullptr);
    int attempt() const { return attempt_; }
    QLabel* prompt;              // 提示标签
    QLineEdit* password;         // 密码框
    QPushButton* ok_button;      // 确定按钮
    QPushButton* cancel_button;  // 取消按钮

private:
    int attempt_;
};

// Runs the prompt; the password typed, nothing when cancelled.
std::optional<QString> ask_table_file_password(QWidget* parent, int attempt);

}  // namespace tableedit
