#pragma once
// 主窗口: the program's first window, alive for the whole run. Every other
// window is opened from its menus, toolbar, sidebar and workflow buttons or
// from a window opened there. It owns the main database connection, the SQL
// error box, the status bar and the date, lunar date, weekday and clock.
//
// Controls are public under the names other windows use for them (login
// enables the workflow buttons and fills the status bar; other windows bind
// their recordsets to the main connection).
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/dates.h"
#include "shell/flow_buttons.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace shell {

// The program's title and version, shown as the caption while no account set is open.
inline const QString kProgramTitle = QStringLiteral("Varnel V2015.12.02");

// The windows that must be closed before the close box or the toolbar's 退出
// may end the program: they hold work in progress on the books.
inline const QStringList kWindowsBlockingClose = {
    QStringLiteral("凭证窗口"),           QStringLiteral("财务分析"),
    QStringLiteral("查阅凭证"),           QStringLiteral("初始化录入窗口"),
    QStringLiteral("计提固定资产折旧"),   QStringLiteral("说明：为简化核算，发生日为凭证日期"),
    QStringLiteral("明细账窗口"),         QStringLiteral("出库"),
};

// Texts of the date labels for one day.
struct DateLabels {
    QString year_month;  // 透明标签1: "2015年12月"
    QString day;         // 透明标签2: "2"
    QString weekday;     // 透明标签3: "星期三"
    QString lunar;       // 透明标签4: "农历[羊年] 10月21日"
};
DateLabels date_labels(platform::text::OleDate day);

// The clock text: hours, minutes and seconds without leading zeros ("9:5:3").
QString clock_text(int hour, int minute, int second);

// "会计期间〔2015年3月〕".
QString period_label_text(platform::text::OleDate period);


class 主窗口 : public QMainWindow {
public:
    explicit 主窗口(QWidget* parent = nullptr);
    ~主窗口() override;

    // The main window of the run; null while there is none.
    static 主窗口* instance();

    // The current year's main connection (shell::current_connection()) and
    // the window's recordsets on it.
    platform::db::Connection& 数据库连接1;
    platform::db::Recordset 记录集1;
    platform::db::Recordset 记录集2;
    // Connects 数据库连接1 to the year data set named by g_set_folder and binds
    // both recordsets to it; whether it connected.
    bool connect_main_connection();

    // Creation (runs from the constructor), the close test, the shut-down
    // (runs whichever way the window closes) and the two ways to close.
    void main_window_created();
    bool main_window_can_close();
    void main_window_closing();
    void main_menu_exit_selected();  // closes without the close test
    void toolbar_exit_clicked();     // the close test, then closes
    // 打开套账 and 管理套账: closes the open set, then opens the selection.
    void open_account_set();

    // Status bar parts 0 to 4.
    void set_status_part(int part, const QString& text);
    QString status_part(int part) const;
    // The period label for an open period, or the state of no open set
    // ("〔还未登录账套〕" and the program title as caption).
    void show_period(platform::text::OleDate period);
    void show_no_set_open();

    // The five state-driven workflow buttons, and all six at once.
    FlowButtons flow_buttons() const;
    void set_flow_buttons(const FlowButtons& b);
    void set_all_flow_buttons_enabled(bool enabled);

    // The menu items and the sidebar of the user's role (g_user_role): the
    // supervisor's items enabled (财务分析 shown) and nine sidebar buttons for
    // role 1, eight otherwise.
    void apply_user_role();
    // Shows the toolbar's 出库单 only while g_costing_method is "月末一次加权".
    void follow_costing_method();
    // Lays the window out for its size (runs at every change of size).
    void lay_out();
    // Stacks the sidebar for the current role, centred in the space below the clock.
    void stack_sidebar();

    // A menu item by its caption, a top-level menu by its caption, a toolbar
    // button by its name; null when there is none.
    QAction* menu_item(const QString& caption) const;
    QMenu* top_menu(const QString& caption) const;
    QAction* toolbar_button(const QString& name) const;
    // The style of the menu bar, 1 to 6, chosen at random at each start.
    int menu_style() const { return menu_style_; }

    QToolBar* 工具条1 = nullptr;
    std::array<QToolButton*, 9> 图形按钮{};  // 图形按钮1 … 图形按钮9
    QLabel* 透明标签1 = nullptr;
    QLabel* 透明标签2 = nullptr;
    QLabel* 透明标签3 = nullptr;
    QLabel* 透明标签4 = nullptr;
    QLabel* 透明标签5 = nullptr;
    QLabel* 透明标签6 = nullptr;
    QLabel* 透明标签7 = nullptr;
    QWidget* 主窗口图片框 = nullptr;
    QToolButton* 编制凭证按钮 = nullptr;
    QToolButton* 审核凭证按钮 = nullptr;
    QToolButton* 凭证登账按钮 = nullptr;
    QToolButton* 结转损益按钮 = nullptr;
    QToolButton* 期末结账按钮 = nullptr;
    QToolButton* 固定资产折旧按钮 = nullptr;
    QPlainTextEdit* sql错误标签 = nullptr;
    QLabel* 图片框3 = nullptr;
    QLabel* 图片框5 = nullptr;
    QLabel* 图片框13 = nullptr;
    QTimer* 测试主按钮时钟 = nullptr;

    struct Command;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_toolbar();
    void build_sidebar();
    void build_work_area();
    void build_labels();
    void build_status_bar();
    void run(const Command& command);
    QAction* add_command(QMenu* menu, const Command& command);
    void show_dates();
    void show_clock();
    void open_set_selection();

    std::array<QLabel*, 5> status_parts_{};
    QList<QAction*> commands_;
    QAction* analysis_separator_ = nullptr;
    QAction* stock_out_button_ = nullptr;
    int menu_style_ = 1;
    bool close_allowed_ = false;  // the close test passed or is waived
    bool closing_ = false;        // the shut-down is running
};

}  // namespace shell
