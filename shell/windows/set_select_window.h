#pragma once
// 选择套账: the way into the books. Lists the account sets found as folders
// under Kvdata/data (one line per set, not per year), runs the login window
// for the chosen set and, once a user is in, prepares the main window.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace shell {

class 选择套账 : public QDialog {
public:
    // Results beyond Accepted/Rejected: what open_set_selection_window does next.
    static constexpr int kOpenChosen = 2;  // the login window for g_chosen_set_name
    static constexpr int kNewSet = 3;      // 新建套账

    explicit 选择套账(QWidget* owner = nullptr);

    // Double-click in 套账列表框 and 打开: ends the window for the login
    // window, or says that no set is chosen.
    void open_chosen_set();
    // 新建: ends the window for 新建套账.
    void new_set_clicked();
    // The lines of 套账列表框bk: every year folder, sorted.
    QStringList folders() const;

    QListWidget* 套账列表框 = nullptr;
    QListWidget* 套账列表框bk = nullptr;  // hidden: every year folder, sorted
    QPlainTextEdit* 编辑框1 = nullptr;     // the help text, in view while the pointer is over 帮助
    QPushButton* 帮助 = nullptr;
    QPushButton* 新建 = nullptr;
    QPushButton* 打开 = nullptr;
    QLabel* 图片框1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill_lists();
    void lay_out();
    void show_help(bool shown);
};

// Runs 选择套账 modally, with the login window for the chosen set and
// 新建套账 as chosen there; whether a user is logged in when it returns.
bool open_set_selection_window(QWidget* owner);

// What logging in to and leaving account sets does to the main window: its
// menus, sidebar and workflow buttons, status bar, period label and connection.
namespace main_window_link {
// Before a password is tested: the five top menus, the nine sidebar buttons
// and the six workflow buttons enabled.
void enable_for_login();
// An accepted password: status bar (company, operator, accounting system) and period label.
void show_logged_in();
// A wrong password: 编制凭证, 凭证登账, 固定资产折旧 and 结转损益 disabled.
void disable_after_wrong_password();
// The menu items and sidebar buttons of the user's role (g_user_role).
void apply_role();
// 选择套账 after a login: workflow buttons recomputed, 编制凭证 enabled, the
// main connection on the open year data set, top-level accounts given the
// empty parent text.
void prepare_after_login();
// 选择套账 after a cancelled login: the six workflow buttons disabled.
void disable_workflow_buttons();
// Closes the open account set, if one is open, so the main window never goes
// on working on a file that is no longer the one logged in to.
void close_open_set();
}  // namespace main_window_link

}  // namespace shell
