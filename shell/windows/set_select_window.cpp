/*
 * Lets the user pick an account set and log in to it, then readies the main window for work. The
 * dialog keeps two lists: a hidden one with every year folder and a visible one with one name per
 * set, and it records the chosen name in g_chosen_set_name. open_set_selection_window runs the
 * dialog, runs the login window for each 打开, shows the dialog again after a login without a user,
 * and rebuilds it after a year is deleted. The main_window_link functions act on the main window
 * instance and do nothing when there is none.
 */
#include "shell/windows/set_select_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "platform/ui/ui.h"
#include "shell/windows/account_set_close.h"
#include "shell/account_sets.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/flow_buttons.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/hover_help.h"
#include "shell/globals.h"
#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"
#include "shell/windows/new_set_window.h"
#include "shell/windows/program.h"
#include "shell/settings.h"

namespace shell {
namespace {

constexpr int kWidth = 363;     // also the left edge of the help text out of view
constexpr int kHelpInView = 3;  // its left edge in view
constexpr int kListTop = 5;

const char* const kHelpParagraphs[] = {
    "点【新建】按钮，可以新建一个套账；",
    "点【删除】按钮，可以删除一个套账（需主管会计身份登录），慎用。",
    "所谓“套账”是财务软件的说法，其实相当于一个文件柜，里面存放着一家企业的所有凭证、账薄、报表等财务数据，“套账”"
    "就是财务数据的电子版。",
    "代理记账人员可将不同的企业单位放不同的套账中。",
    "只有一个企业刚开始使用记账软件的时候，才需【新建】套账，日常工作时只需用鼠标选中“套账”，然后【打开】就可以了。",
};

QString help_text() {
    QString text;
    // Each paragraph is indented by three spaces and ends with a newline, so the text also ends
    // with one.
    for (const char* paragraph : kHelpParagraphs) text += QStringLiteral("   ") + QString::fromUtf8(paragraph) + '\n';
    return text;
}

}  // namespace

选择套账::选择套账(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("选择套账"));
    套账列表框 = place<QListWidget>(this, "套账列表框", {70, kListTop, kWidth - 80, 190});
    // Same place as 套账列表框 but never shown: it holds the year folders, while the visible list holds
    // set names; folders() reads this one.
    套账列表框bk = place<QListWidget>(this, "套账列表框bk", {70, kListTop, kWidth - 80, 190});
    套账列表框bk->hide();
    图片框1 = place<QLabel>(this, "图片框1", {8, 0, 56, 56});
    图片框1->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(48, 48));
    // Starts at x = kWidth, just past the right edge of the fixed-width window, so it is out of
    // view until show_help moves it to x = 3, where its width of 357 ends at 360.
    编辑框1 = place<QPlainTextEdit>(this, "编辑框1", {kWidth, kListTop, kWidth - 6, 190});
    编辑框1->setReadOnly(true);
    编辑框1->setPlainText(help_text());
    帮助 = place_button(this, "帮助", QStringLiteral("帮助"), {40, 0, 80, 28});
    install_hover_help(this, 帮助, [this](bool shown) { show_help(shown); });
    新建 = place_button(this, "新建", QStringLiteral("新建"), {141, 0, 80, 28});
    打开 = place_button(this, "打开", QStringLiteral("打开"), {242, 0, 80, 28});
    打开->setDefault(true);

    // Lists are filled before lay_out, because the heights lay_out picks depend on how many sets
    // are listed.
    fill_lists();
    lay_out();

    connect(套账列表框, &QListWidget::currentTextChanged, this, [](const QString& name) {
        // An empty text keeps the earlier choice; open_chosen_set then checks that the set still
        // has a year folder.
        if (!name.isEmpty()) g_chosen_set_name = name;
    });
    connect(套账列表框, &QListWidget::itemDoubleClicked, this, &选择套账::open_chosen_set);
    connect(打开, &QPushButton::clicked, this, &选择套账::open_chosen_set);
    connect(新建, &QPushButton::clicked, this, &选择套账::new_set_clicked);
}

void 选择套账::fill_lists() {
    show_help(false);
    setWindowTitle(QStringLiteral("选择账套 "));
    g_set_folder.clear();
    const QStringList folders = year_folders();
    套账列表框bk->addItems(folders);
    record_first_backup_dates(folders, platform::text::today());
    套账列表框->addItems(set_names_of(folders));
}

void 选择套账::lay_out() {
    // Example: 10 sets give a 382-high list, buttons at 395, picture at 333 and a window 455 high;
    // 9 or fewer give 190, 203, 141 and 263.
    const int list_height = 套账列表框->count() > 9 ? 382 : 190;
    套账列表框->resize(套账列表框->width(), list_height);
    编辑框1->resize(编辑框1->width(), list_height);
    const int buttons_top = list_height + 13;
    for (QPushButton* b : {新建, 帮助, 打开}) b->move(b->x(), buttons_top);
    图片框1->move(图片框1->x(), 打开->y() - 62);
    setFixedSize(kWidth, 新建->y() + 60);
    // Centred on the primary screen's free area; with no screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void 选择套账::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // lay_out only reads the set count, so running it again on each resize gives the same sizes.
    lay_out();
}

void 选择套账::show_help(bool shown) { 编辑框1->move(shown ? kHelpInView : kWidth, 编辑框1->y()); }

QStringList 选择套账::folders() const {
    QStringList all;
    for (int i = 0; i < 套账列表框bk->count(); ++i) all << 套账列表框bk->item(i)->text();
    return all;
}

void 选择套账::open_chosen_set() {
    platform::ui::WaitCursor wait;
    // A name remembered from an earlier choice may have lost its last year
    // since; it is no choice then.
    if (g_chosen_set_name.isEmpty() || years_of_set(folders(), g_chosen_set_name).isEmpty()) {
        store_and_inform(this, QStringLiteral("请选择账套!"));
        return;
    }
    done(kOpenChosen);
}

void 选择套账::new_set_clicked() { done(kNewSet); }

bool open_set_selection_window(QWidget* owner) {
    // The start ends on a settings file it cannot read; one that can no
    // longer be read since is said here, before the list records its dates.
    if (const QString problem = settings_read_problem(); !problem.isEmpty())
        platform::ui::show_error(owner, problem + kUnreadableSettingsLater, kUnreadableSettingsCaption);
    // The window stays loaded, hidden, while the login window runs; a login
    // that ends without a user brings it back. Deleting a year shows a fresh one.
    for (bool fresh = true; fresh;) {
        fresh = false;
        // Built anew on each pass, so the lists are read again from the folders.
        选择套账 window(owner);
        int choice = platform::ui::exec_dialog(window);
        // Closing the window or 新建 leaves this loop; only 打开 runs the login window.
        while (choice == 选择套账::kOpenChosen) {
            std::unique_ptr<登陆> login;
            {
                // The wait cursor covers only the building of the login window and is gone before
                // it runs.
                platform::ui::WaitCursor wait;
                login = std::make_unique<登陆>(window.folders(), &window);
            }
            if (!login->ready()) return false;  // the program is ending
            if (platform::ui::exec_dialog(*login) == 登陆::kYearDeleted) {
                fresh = true;
                break;
            }
            // The login window is destroyed before the main window is prepared or the list is
            // shown again.
            login.reset();
            if (g_logged_in == 1) {
                main_window_link::prepare_after_login();
                return true;
            }
            // No user is logged in: the workflow buttons are turned off, and the list comes back;
            // its result decides the next turn.
            main_window_link::disable_workflow_buttons();
            choice = platform::ui::exec_dialog(window);
        }
        // After 新建套账, fresh stays false, so the function returns without showing the list again.
        if (choice == 选择套账::kNewSet) open_new_set_window(owner);
    }
    return g_logged_in == 1;
}

}  // namespace shell

namespace shell::main_window_link {

void enable_for_login() {
    主窗口* w = 主窗口::instance();
    if (!w) return;
    for (const QString& menu : {QStringLiteral(" 套 账 "), QStringLiteral(" 作 账 "), QStringLiteral(" 查 帐 "),
                                QStringLiteral(" 维护"), QStringLiteral(" 其 它 ")})
        if (QMenu* m = w->top_menu(menu)) m->setEnabled(true);
    for (QToolButton* b : w->图形按钮) b->setEnabled(true);
    w->set_all_flow_buttons_enabled(true);
}

void show_logged_in() {
    主窗口* w = 主窗口::instance();
    if (!w) return;
    w->set_status_part(1, QStringLiteral("  ") + g_company_name);
    w->set_status_part(2, QStringLiteral("  操作员：") + g_operator_name);
    w->set_status_part(3, QStringLiteral("  ") + g_accounting_system_name);
    w->set_status_part(4, {});  // only work in progress shows there
    w->show_period(g_current_period);
}

void disable_after_wrong_password() {
    主窗口* w = 主窗口::instance();
    if (!w) return;
    for (QToolButton* b : {w->编制凭证按钮, w->凭证登账按钮, w->固定资产折旧按钮, w->结转损益按钮}) b->setEnabled(false);
}

void apply_role() {
    if (主窗口* w = 主窗口::instance()) w->apply_user_role();
}

void prepare_after_login() {
    主窗口* w = 主窗口::instance();
    if (!w) return;
    refresh_flow_buttons();
    // Entering vouchers is open after a login, except in a December whose
    // year is carried forward, where the refresh has just closed it.
    w->编制凭证按钮->setEnabled(g_year_carried_forward != 1);
    // The main connection is opened only when it is closed, so an open one is reused.
    if (!w->数据库连接1.is_open()) w->connect_main_connection();
    // Accounts stored with a null parent get the empty text, the same as other top-level accounts.
    execute_sql(w->数据库连接1, QStringLiteral("update  会计科目 set 上级科目='' where 上级科目 is null"));
}

void disable_workflow_buttons() {
    if (主窗口* w = 主窗口::instance()) w->set_all_flow_buttons_enabled(false);
}

void close_open_set() {
    // Does nothing unless a user is logged in.
    if (g_logged_in == 1) close_account_set();
}

}  // namespace shell::main_window_link
