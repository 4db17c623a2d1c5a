#pragma once
// 科目设置窗口: the modal dialog in which the chart window adds an account
// beside or under the selected one, or changes the selected account. The
// chart window assigns its requests, runs the dialog (platform::ui::exec_dialog)
// and reloads its tree when it returns; nothing is handed back.
//   g_account_setup_mode       "增加同级科目", "增加下级科目" or "修改科目辅助"
//   g_picked_account           the new account's parent (add under) or the
//                              account to change
//   g_selected_account_parent  the parent of an account added beside (empty:
//                              the top level)
//   g_selected_account_level   the level of the selected account
//   g_selected_account_class   the class of a new account
// In the add modes 确定 saves and closes, 保存并添加下一个 saves and proposes
// the next code for the same parent. In the change mode 确定 saves the change
// and carries a new name through the books (account_rename.h); the window
// stays open when that was refused or failed.
#include <QDialog>

#include <array>

#include "accounts/account_codes.h"
#include "accounts/account_rename.h"
#include "platform/db/connection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace accounts {

class 科目设置窗口 : public QDialog {
public:
    explicit 科目设置窗口(QWidget* owner = nullptr);

private:
    enum class Mode { add_beside, add_under, change };

    void build_controls();
    void show_account();
    // Shows the parent part and proposes the code of a new account, then
    // completes the set-up; false (after its message) when the parent's code
    // leaves no deeper group.
    bool propose();
    // The class label, and the mirror boxes shown only when adding under
    // 主营业务收入.
    void complete_setup();
    void show_code_boxes(const CodeBoxes& boxes);
    void ok_clicked();
    void save_and_next_clicked();
    // The name and direction checks, with their message; false when one refused.
    bool typed_input_passes();
    // The code boxes joined.
    QString typed_code() const;
    // The checks and the insert; false when a check refused the save.
    bool save_new_account();
    // The parent of the account being added.
    const QString& new_parent() const;

    Mode mode_;
    platform::db::Connection connection_;  // 数据库连接1
    std::array<QLineEdit*, kCodeBoxCount> code_boxes_{};
    QLabel* parent_label_ = nullptr;  // 标签1
    QLabel* class_label_ = nullptr;   // 标签2
    QLineEdit* name_box_ = nullptr;
    QRadioButton* debit_ = nullptr;
    QRadioButton* credit_ = nullptr;
    QCheckBox* quantity_box_ = nullptr;
    QCheckBox* mirror_cost_box_ = nullptr;   // 选择框1
    QCheckBox* mirror_stock_box_ = nullptr;  // 选择框2
    QPushButton* next_button_ = nullptr;
};

// 确定 in the change mode: the change with the progress window 进度窗口 while
// the names are carried, then the messages of a refusal, a failure or a
// skipped mirror. True when the window may close (the change was saved).
bool save_account_change(QWidget* owner, Connection& c, const AccountChange& change);

}  // namespace accounts
