#pragma once
// 账务初始化窗口: the modal window in which a new account set's opening
// figures are entered, tested and saved, and from which the set is enabled.
// Login opens it while the set is not enabled. Entry stays locked until the
// chart of accounts is confirmed (g_accounts_confirmed); the figures of one
// leaf account are typed in 初始化录入窗口.
//
// Closing it by its close box logs the user out unless the set was enabled in
// this run; `关闭` and enabling end the program.
#include <QDialog>

#include "accounts/opening_balances.h"
#include "platform/db/connection.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace accounts {

class 账务初始化窗口 : public QDialog {
public:
    explicit 账务初始化窗口(QWidget* owner = nullptr);
    ~账务初始化窗口() override;

    // Fills the list from the database and runs the balance test. The chart
    // window runs it after 确认科目 while this window is open.
    void opening_window_load();
    // Recomputes the totals from the list, shows the result and enables
    // 启用套账 only when both pairs of totals agree.
    void opening_window_check_balance();
    // Replaces 账务初始化 by the list; ends with "保存成功!" when
    // g_opening_save_announce is 1. False when the save failed (nothing changed).
    bool save_opening_list();

    const OpeningRows& rows() const { return rows_; }

protected:
    void done(int result) override;

private:
    void build_controls();
    void show_rows();
    void show_row(int row);
    void set_entry_locked();
    void row_clicked();
    void chart_settings_clicked();
    void save_clicked();
    void enable_clicked();
    void export_clicked();
    void close_clicked();
    // What happens whichever way the window goes: the set is closed unless it
    // was enabled in this run, and the connection is released.
    void release();

    platform::db::Connection connection_;  // 数据库连接1
    OpeningRows rows_;                      // the list's texts
    QTreeWidget* list_ = nullptr;           // 超级列表框
    QPushButton* save_button_ = nullptr;    // 保存修改
    QPushButton* enable_button_ = nullptr;  // 启用套账
    QLabel* balance_label_ = nullptr;       // 是否平标签
    QLineEdit* debit_opening_ = nullptr;    // 借方年初合计编辑框
    QLineEdit* credit_opening_ = nullptr;   // 贷方年初合计编辑框
    QLineEdit* debit_total_ = nullptr;      // 借方合计框
    QLineEdit* credit_total_ = nullptr;     // 贷方合计框
    QPlainTextEdit* help_box_ = nullptr;    // 帮助编辑框
    bool released_ = false;
};

// Opens 账务初始化窗口 modally over owner (login, for a set not yet enabled).
void open_opening_window(QWidget* owner);

}  // namespace accounts
