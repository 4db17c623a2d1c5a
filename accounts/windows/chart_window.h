#pragma once
// 会计科目窗口: the chart of accounts, one tree per account class, and the
// account picker of the whole program. It always runs modally; when the open
// call returns the opener reads the picker's results:
//   g_account_picked      1 when the window closed with a choice (an account or a blank)
//   g_account_pick_blank  1 when that choice was 插入空白
//   g_picked_account      full name of the account selected or chosen, or empty
//   g_selected_account_parent, g_selected_account_level
//                         parent and level of the account last selected (never emptied)
// Opening clears both flags; the first tree load empties g_picked_account.
#include <QDialog>

#include <functional>

#include "platform/db/connection.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace accounts {

class 会计科目窗口 : public QDialog {
public:
    explicit 会计科目窗口(QWidget* owner = nullptr);

    // Refills the tree of class number 1 to 5 down to the depth setting read
    // at opening; nothing is selected afterwards.
    void load_account_tree(int class_number);

    // Run after the chart was confirmed and the window closed: the opening
    // balances window reloads its list, which then shows the chart confirmed.
    void set_on_chart_confirmed(std::function<void()> reload) { on_chart_confirmed_ = std::move(reload); }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void build_controls();
    void build_search_panel();
    void build_account_list();
    QTreeWidget* tree(int class_number) const;

    void select_account_class(int class_number);
    void on_tab_changed(int index);
    void on_current_item_changed(QTreeWidgetItem* item);
    void read_selected_account();
    void choose(bool blank);
    void choose_search_hit();
    void set_all_expanded(bool expanded);
    void on_depth_step(int step);
    // An account must be selected; tells the user otherwise.
    bool require_selection();
    void add_sibling();
    void add_child();
    void modify_selected();
    void open_account_settings(const QString& mode);
    void delete_selected();
    void confirm_chart_clicked();
    void search(const QString& text);
    void fill_account_list();
    void set_account_list_shown(bool shown);
    void show_help(bool shown);

    platform::db::Connection connection_;  // 数据库连接1
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* help_box_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QPushButton* confirm_button_ = nullptr;
    QLineEdit* depth_box_ = nullptr;
    QLineEdit* search_box_ = nullptr;
    QLabel* hit_count_ = nullptr;
    QTreeWidget* search_list_ = nullptr;
    QTreeWidget* account_list_ = nullptr;
    QLabel* busy_picture_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* close_list_button_ = nullptr;
    std::function<void()> on_chart_confirmed_;
    bool closed_ = false;
};

// Opens 会计科目窗口 modally over owner; the results are in the values above.
void open_chart_window(QWidget* owner);

}  // namespace accounts
