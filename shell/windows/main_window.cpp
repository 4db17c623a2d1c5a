/*
 * Builds and runs the program's main window. Tables of commands for the menus, toolbar, sidebar
 * and workflow buttons become actions and buttons, whose handlers pass the login test (run or
 * require_login) before calling free functions that set globals and open windows by name. The
 * constructor builds each part in turn, starts a one-second clock that also renews the login hold,
 * routes SQL errors into a hidden text box and finally calls main_window_created, which opens the
 * set selection. Layout is recomputed on each resize, and role changes restack the sidebar.
 * closeEvent refuses while blocking windows are open, unless the exit came from the menu, and then
 * runs the shutdown steps once.
 */
#include "shell/windows/main_window.h"

#include "shell/windows/busy_picture.h"

#include "shell/windows/flow_refresh.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <optional>

#include "platform/db/sql_error_box.h"
#include "platform/lunar/lunar.h"
#include "platform/text/clock.h"
#include "platform/ui/ui.h"
#include "shell/windows/account_set_close.h"
#include "shell/windows/backup_window.h"
#include "shell/db_access.h"
#include "shell/windows/exit_prompt.h"
#include "shell/windows/external_programs.h"
#include "shell/globals.h"
#include "shell/set_hold.h"
#include "shell/windows/messages.h"
#include "shell/windows/new_set_window.h"
#include "shell/windows/params_window.h"
#include "shell/shutdown.h"
#include "shell/windows/set_select_window.h"
#include "shell/settings.h"
#include "shell/windows/small_windows.h"
#include "shell/windows/user_windows.h"
#include "shell/windows/window_openers.h"

namespace shell {

namespace {

// Set by the constructor and returned by instance(). The destructor clears it only while it still
// points at that window.
主窗口* g_main_window = nullptr;

// Pixel sizes shared by the layout code: toolbar height, sidebar width and button sizes.
constexpr int kToolbarHeight = 25;
constexpr int kSidebarWidth = 198;
constexpr int kSidebarButtonHeight = 46;
constexpr int kFlowButtonWidth = 154;
constexpr int kFlowButtonHeight = 116;

// The pictures of the buttons and picture boxes are drawn at run time on a
// transparent ground.
template <class Draw>
QPixmap picture(int width, int height, Draw draw) {
    // The pixmap is filled transparent before the callback draws on it, so every picture has a
    // see-through ground.
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// A command's picture: a rounded tile in its colour carrying one character of its name.
QPixmap tile_picture(QChar glyph, QColor colour, int size) {
    // The pen width, corner radius and glyph size all scale with the tile size. A 72-pixel tile
    // gets a 2.75 pen, a radius of 14.4 and a glyph of 72*11/20 = 39 pixels, because the integer
    // division drops .6.
    return picture(size, size, [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, size);
        g.setColorAt(0, colour.lighter(150));
        g.setColorAt(1, colour.darker(115));
        p.setBrush(g);
        p.setPen(QPen(colour.darker(160), size / 32.0 + 0.5));
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        QFont f = p.font();
        f.setPixelSize(size * 11 / 20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    });
}

}  // namespace

QPixmap busy_picture() {
    return picture(31, 31, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        // Eight dots at 45-degree steps on a circle of radius 11 around the centre (15.5, 15.5).
        // Their alpha rises from 60 to 60 + 7*24 = 228.
        for (int i = 0; i < 8; ++i) {
            p.setBrush(QColor(40, 90, 160, 60 + i * 24));
            const double a = i * M_PI / 4;
            p.drawEllipse(QPointF(15.5 + 11 * std::cos(a), 15.5 + 11 * std::sin(a)), 3, 3);
        }
    });
}

namespace {

QPixmap ledger_picture() {
    return picture(52, 57, [](QPainter& p) {
        p.setBrush(QColor(196, 62, 52));
        p.setPen(QPen(QColor(120, 30, 25), 1.5));
        p.drawRoundedRect(QRectF(6, 3, 40, 51), 4, 4);
        p.setBrush(QColor(250, 246, 232));
        p.drawRect(QRectF(12, 10, 28, 36));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // Draws five ruled lines, at y = 17, 23, 29, 35 and 41.
        for (int y = 17; y < 44; y += 6) p.drawLine(15, y, 37, y);
    });
}

QPixmap wordmark_picture() {
    return picture(99, 50, [](QPainter& p) {
        QFont f = p.font();
        f.setPixelSize(22);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(QColor(40, 90, 160, 150));
        p.drawText(QRect(0, 0, 99, 50), Qt::AlignCenter, QStringLiteral("Varnel"));
    });
}

// The six styles of the menu bar.
QString menu_bar_style(int style) {
    static const char* const colours[6][3] = {
        {"#f3f6fb", "#d8e4f4", "#1f3b63"}, {"#f7f3ea", "#eadcbc", "#5a3b12"}, {"#eef6ee", "#cfe6cf", "#1e4d24"},
        {"#f6eef4", "#e8cfe1", "#5b1f49"}, {"#f1f1f1", "#d6d6d6", "#202020"}, {"#2d3e50", "#476582", "#ffffff"},
    };
    // Styles 1 to 6 pick rows 0 to 5; style 6 is the dark row with white text. The modulo keeps
    // any value inside the table, so 7 wraps back to row 0.
    const auto& c = colours[(style - 1) % 6];
    return QStringLiteral("QMenuBar { background: %1; color: %3; } QMenuBar::item:selected { background: %2; }")
        .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]));
}

QToolButton* picture_button(QWidget* parent, const QString& name, const QString& caption, QColor colour,
                            int icon_size, Qt::ToolButtonStyle style) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    // The tile shows the caption's first character, so a caption must not be empty.
    b->setIcon(tile_picture(caption.at(0), colour, icon_size));
    b->setIconSize(QSize(icon_size, icon_size));
    b->setToolButtonStyle(style);
    b->setAutoRaise(true);
    return b;
}

QLabel* transparent_label(QWidget* parent, const QString& name, int height, int point_size, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(point_size);
    f.setBold(bold);
    l->setFont(f);
    l->resize(kSidebarWidth, height);
    return l;
}

}  // namespace

DateLabels date_labels(platform::text::OleDate day) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(day, y, m, d);
    // The lunar text stays empty when the lunar conversion gives no result.
    DateLabels labels{QStringLiteral("%1年%2月").arg(y).arg(m), QString::number(d),
                      platform::text::weekday_name(day), {}};
    if (const auto lunar = platform::lunar::from_gregorian(y, m, d))
        labels.lunar = QStringLiteral("农历[%1年] %2月%3日")
                           .arg(QString::fromUtf8(lunar->animal.data(), qsizetype(lunar->animal.size())))
                           .arg(lunar->month)
                           .arg(lunar->day);
    return labels;
}

QString clock_text(int hour, int minute, int second) {
    // arg does not pad, so 9, 5 and 7 give "9:5:7".
    return QStringLiteral("%1:%2:%3").arg(hour).arg(minute).arg(second);
}

QString period_label_text(platform::text::OleDate period) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(period, y, m, d);
    // Only year and month are shown; the day of the period is ignored.
    return QStringLiteral("会计期间〔%1年%2月〕").arg(y).arg(m);
}

// One command of the menus, the toolbar or the sidebar. Commands that need
// an open account set refuse with the login-required message before their
// action runs; a command without action opens a window still to come.
struct 主窗口::Command {
    QString caption;  // "-": a separator
    // login: require_login must succeed before the action runs. hidden: the menu item is created
    // but not shown.
    bool login = false;
    void (*action)(主窗口&) = nullptr;
    bool hidden = false;
};

namespace {

using Command = 主窗口::Command;
void open_set(主窗口& w) { w.open_account_set(); }
void close_set(主窗口&) { close_account_set(); }
void compact_set(主窗口&) { main_menu_compact_account_set_selected(); }
void exit_now(主窗口& w) { w.main_menu_exit_selected(); }
void exit_tested(主窗口& w) { w.toolbar_exit_clicked(); }
void refresh(主窗口&) { refresh_flow_buttons(); }
void tutorial(主窗口& w) { open_tutorial(&w); }
void change_log(主窗口& w) { open_change_log(&w); }
void calculator(主窗口& w) { start_calculator(&w); }
void table_editor(主窗口& w) { start_table_editor(&w); }
void about(主窗口& w) { show_about_window(&w); }
void flow_intro(主窗口& w) { show_flow_intro_window(&w); }
void summaries(主窗口& w) { open_window(QStringLiteral("摘要窗口"), &w); }
void auxiliary_items(主窗口& w) { open_window(QStringLiteral("辅助核算"), &w); }
void chart_of_accounts(主窗口& w) { open_window(QStringLiteral("会计科目窗口"), &w); }
void reinitialise(主窗口& w) { open_window(QStringLiteral("重新初始化"), &w); }
void clean_up_accounts(主窗口& w) { open_window(QStringLiteral("清理不再使用的科目，有利于提高运行速度"), &w); }
void new_set(主窗口& w) { open_new_set_window(&w); }
void new_user(主窗口& w) { open_new_user_window(&w); }
void change_password(主窗口& w) { open_password_change_window(&w); }
void set_parameters(主窗口& w) { show_params_window(&w); }
void back_up(主窗口& w) {
    g_backup_window_mode = QStringLiteral("备份");
    show_backup_window(&w);
}
void restore(主窗口& w) {
    g_backup_window_mode = QStringLiteral("恢复");
    // The main connection is closed before the backup window runs. The line after the window
    // reconnects only when the set is still logged in.
    w.数据库连接1.close();
    show_backup_window(&w);
    // A cancelled or refused restore leaves the set open: its commands go on
    // working on the main connection.
    if (g_logged_in == 1 && !w.数据库连接1.is_open()) w.connect_main_connection();
}
void later_version(主窗口& w) { platform::ui::inform(&w, QStringLiteral("后期版本升级时提供！")); }

// Commands that open the windows of the later subsystems: each sets the
// values its window reads at creation, then opens it by name.
void open_modeless(const QString& window, 主窗口& w) { open_window(window, &w, Modality::modeless); }
const QString kVoucherWindow = QStringLiteral("凭证窗口");
const QString kPostingWindow = QStringLiteral("凭证记账、结转损益、月末结账窗口");
const QString kLedgerWindow = QStringLiteral("明细账窗口");

// The commands that lead to writing vouchers, books, stock-out notes or
// asset cards say so in a year carried forward instead of opening a window
// that would write into it. When the books cannot be reached the window
// opens as before and tells what is wrong itself.
bool year_open(主窗口& w) {
    // A connection that cannot be made returns true, meaning "go on", so the window opens and
    // reports the problem itself. Otherwise the carried-forward test decides.
    if (!w.数据库连接1.is_open() && !w.connect_main_connection()) return true;
    return !refuse_in_carried_forward_year(&w, w.数据库连接1);
}

void enter_vouchers(主窗口& w) {
    if (!year_open(w)) return;
    g_voucher_new_entry_mode = 1;
    // The button stays disabled for the whole open_window call and is enabled again once it
    // returns.
    w.编制凭证按钮->setEnabled(false);
    g_voucher_window_hidden = 0;
    open_modeless(kVoucherWindow, w);
    w.编制凭证按钮->setEnabled(true);
}
void audit_vouchers(主窗口& w) {
    if (!year_open(w)) return;
    g_voucher_new_entry_mode = 0;
    // Only this command sets g_voucher_unaudited_only. undo_audit leaves the value as last set.
    g_voucher_unaudited_only = 1;
    g_audit_action = QStringLiteral("审核");
    g_voucher_window_hidden = 0;
    open_modeless(kVoucherWindow, w);
}
void undo_audit(主窗口& w) {
    if (!year_open(w)) return;
    g_voucher_new_entry_mode = 0;
    g_audit_action = QStringLiteral("撤销");
    g_voucher_window_hidden = 0;
    open_modeless(kVoucherWindow, w);
}
void browse_vouchers(主窗口& w) { open_modeless(QStringLiteral("查阅凭证"), w); }
// The posting window, modal; carrying forward opens it without owner.
void post_vouchers(主窗口& w) {
    if (!year_open(w)) return;
    g_posting_window_mode = QStringLiteral("凭证登帐");
    open_window(kPostingWindow, &w, Modality::modal);
}
void carry_forward(主窗口& w) {
    if (!year_open(w)) return;
    g_posting_window_mode = QStringLiteral("结转损益");
    // Unlike the other two posting modes, carrying forward opens the window with no owner.
    open_window(kPostingWindow, nullptr, Modality::modal);
}
void close_period(主窗口& w) {
    if (!year_open(w)) return;
    g_posting_window_mode = QStringLiteral("期末结账");
    open_window(kPostingWindow, &w, Modality::modal);
}
// The ledger window reads g_ledger_mode once, at creation, and empties it
// when it goes; 明细分类账 opens it with whatever was set just before.
void detail_ledger(主窗口& w) { open_modeless(kLedgerWindow, w); }
void general_ledger(主窗口& w) {
    g_ledger_mode = QStringLiteral("总账");
    detail_ledger(w);
}
void journal(主窗口& w) {
    g_ledger_mode = QStringLiteral("日记账");
    // The menu opens the journal modally; the sidebar uses journal_modeless.
    open_window(kLedgerWindow, &w, Modality::modal);
}
void journal_modeless(主窗口& w) {
    g_ledger_mode = QStringLiteral("日记账");
    open_modeless(kLedgerWindow, w);
}
void goods_report(主窗口& w) {
    g_ledger_mode = QStringLiteral("收发存");
    open_modeless(kLedgerWindow, w);
}
void analysis(主窗口& w) { open_modeless(QStringLiteral("财务分析"), w); }
void balance_sheet(主窗口& w) { open_modeless(QStringLiteral("资产负债表"), w); }
void aging(主窗口& w) { open_modeless(QStringLiteral("说明：为简化核算，发生日为凭证日期"), w); }
void asset_card(主窗口& w) {
    if (!year_open(w)) return;
    g_card_edit_mode = 0;
    open_window(QStringLiteral("卡片"), &w, Modality::modal);
}
void depreciation(主窗口& w) { open_modeless(QStringLiteral("计提固定资产折旧"), w); }
void stock_out(主窗口& w) {
    // The carried-forward test and the opening are joined: nothing opens when the year is refused.
    if (year_open(w)) open_modeless(QStringLiteral("出库"), w);
}
// Commands of the " 维护" menu run by the subsystem that owns them, installed
// under their captions.
void command_by_caption(主窗口& w, const QString& caption) { open_window(caption, &w); }
void undo_posting(主窗口& w) { command_by_caption(w, QStringLiteral("反记账(撤销本月明细账并删除自动结转损益的凭证)")); }
void undo_closing(主窗口& w) { command_by_caption(w, QStringLiteral("反结账(撤销本月总账并将会计期间返回到上月)")); }
void renumber_month(主窗口& w) {
    if (year_open(w)) command_by_caption(w, QStringLiteral("本月凭证按日期重新编号"));
}

// build_menus recognises separators by comparing captions with this "-".
const Command kSeparator{QStringLiteral("-")};

struct Menu {
    QString title;
    std::vector<Command> items;
};

// The main menu, in menu order. 压缩套账缩小存储 and 编辑报表 need a login
// too; their routines test it themselves because other callers use them.
const std::vector<Menu>& main_menu() {
    // Built once, on first call. Two items are created with hidden set: 辅助核算 and 老板看账.
    static const std::vector<Menu> menus = {
        {QStringLiteral(" 套 账 "),
         {{QStringLiteral("打开套账"), false, open_set},
          {QStringLiteral("关闭套账"), false, close_set},
          {QStringLiteral("新建套账"), false, new_set},
          {QStringLiteral("管理套账"), false, open_set},
          kSeparator,
          {QStringLiteral("套账参数设置"), true, set_parameters},
          {QStringLiteral("压缩套账缩小存储"), false, compact_set},
          kSeparator,
          {QStringLiteral("退    出"), false, exit_now}}},
        {QStringLiteral(" 作 账 "),
         {{QStringLiteral("编制凭证"), true, enter_vouchers},
          {QStringLiteral("审核凭证"), true, audit_vouchers},
          {QStringLiteral("查阅凭证"), true, browse_vouchers},
          kSeparator,
          {QStringLiteral("凭证记账"), true, post_vouchers},
          {QStringLiteral("结转损益"), true, carry_forward},
          {QStringLiteral("期末结账"), true, close_period},
          kSeparator,
          {QStringLiteral("常用摘要预先设置便于调用"), true, summaries},
          {QStringLiteral("辅助核算"), true, auxiliary_items, true},
          {QStringLiteral("科目管理"), true, chart_of_accounts}}},
        {QStringLiteral(" 查 帐 "),
         {{QStringLiteral("总分类账"), true, general_ledger},
          {QStringLiteral("明细分类账"), true, detail_ledger},
          {QStringLiteral("日记账"), true, journal},
          kSeparator,
          {QStringLiteral("财务分析"), true, analysis},
          {QStringLiteral("老板看账"), false, later_version, true}}},
        {QStringLiteral(" 报 表 "), {{QStringLiteral("编辑报表"), false, table_editor}}},
        {QStringLiteral(" 其 它 "),
         {{QStringLiteral("新建用户"), true, new_user},
          {QStringLiteral("修改密码"), true, change_password},
          kSeparator,
          {QStringLiteral("备份数据,以防丢失"), true, back_up},
          {QStringLiteral("数据损坏,恢复前期备份的数据"), true, restore}}},
        {QStringLiteral(" 维护"),
         {{QStringLiteral("重新初始化"), true, reinitialise},
          {QStringLiteral("撤销审核"), true, undo_audit},
          {QStringLiteral("反记账(撤销本月明细账并删除自动结转损益的凭证)"), true, undo_posting},
          {QStringLiteral("反结账(撤销本月总账并将会计期间返回到上月)"), true, undo_closing},
          {QStringLiteral("本月凭证按日期重新编号"), true, renumber_month},
          {QStringLiteral("清理不用科目,提高运行速度"), true, clean_up_accounts}}},
        {QStringLiteral(" 帮 助 "),
         {{QStringLiteral("软件教程"), false, tutorial},
          {QStringLiteral("升级日志"), false, change_log},
          kSeparator,
          {QStringLiteral("关于本软件"), false, about}}},
    };
    return menus;
}

// Menu items only the supervisor (role 1) may use.
const QStringList kSupervisorItems = {
    QStringLiteral("重新初始化"), QStringLiteral("清理不用科目,提高运行速度"),
    QStringLiteral("数据损坏,恢复前期备份的数据"), QStringLiteral("反结账(撤销本月总账并将会计期间返回到上月)"),
    QStringLiteral("套账参数设置"),
};

struct ToolButton {
    Command command;
    QString tooltip;
    QColor colour;
    // Empty means the action's object name is its caption.
    QString name = {};  // the button's name when it differs from its caption
};

// The toolbar, left to right; an empty caption is a separator.
const std::vector<ToolButton>& toolbar() {
    // Entries with an empty caption become separators. 刷新's action is named 刷新按钮, and
    // build_toolbar finds 出库单 by its caption, since it has no separate name.
    static const std::vector<ToolButton> buttons = {
        {{QStringLiteral("关于"), false, about}, {}, QColor(90, 120, 170)},
        {{QStringLiteral("计算器"), false, calculator}, {}, QColor(70, 140, 110)},
        {{}, {}, {}},
        {{QStringLiteral("打开套账"), false, open_set}, {}, QColor(60, 120, 190)},
        {{QStringLiteral("关闭套账"), false, close_set}, {}, QColor(150, 110, 60)},
        {{}, {}, {}},
        {{QStringLiteral("操作流程"), false, flow_intro}, {}, QColor(120, 90, 170)},
        {{QStringLiteral("刷新"), false, refresh}, QStringLiteral("主按钮刷新"), QColor(60, 150, 160), QStringLiteral("刷新按钮")},
        {{}, {}, {}},
        {{QStringLiteral("退出"), false, exit_tested}, {}, QColor(180, 70, 60)},
        {{QStringLiteral("出库单"), true, stock_out}, QStringLiteral("在出库选择月末一次加权平均法时使用"), QColor(160, 120, 40)},
    };
    return buttons;
}

struct SideButton {
    QString caption;
    QColor colour;
    void (*action)(主窗口&);
};
// The sidebar, top to bottom; every button needs a login.
const SideButton kSidebar[9] = {
    {QStringLiteral("查阅凭证"), QColor(60, 120, 190), browse_vouchers},
    {QStringLiteral("总分类账"), QColor(70, 140, 110), general_ledger},
    {QStringLiteral("明细分类账"), QColor(90, 120, 170), detail_ledger},
    {QStringLiteral("日记账"), QColor(150, 110, 60), journal_modeless},
    {QStringLiteral("资产负债表"), QColor(120, 90, 170), balance_sheet},
    {QStringLiteral("账龄分析"), QColor(60, 150, 160), aging},
    {QStringLiteral("收发存月报"), QColor(160, 120, 40), goods_report},
    {QStringLiteral("固定资产卡片"), QColor(180, 70, 60), asset_card},
    {QStringLiteral("财务分析"), QColor(40, 90, 160), analysis},
};

// The workflow buttons: each runs its step with the wait cursor while the
// window opens. 审核凭证按钮 asks for the unaudited vouchers even when it
// then refuses for want of a login.
struct FlowCommand {
    // before_login_test runs before require_login, even when the login test then refuses.
    // wait_cursor chooses whether the action runs under the wait cursor.
    void (*before_login_test)();
    void (*action)(主窗口&);
    bool wait_cursor;
};
void ask_unaudited_only() { g_voucher_unaudited_only = 1; }

}  // namespace

// Both record sets are built on the same main connection.
主窗口::主窗口(QWidget* parent) : QMainWindow(parent), 数据库连接1(current_connection()), 记录集1(数据库连接1), 记录集2(数据库连接1) {
    g_main_window = this;
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(kProgramTitle);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("主窗口客户区"));
    setCentralWidget(central);
    // Build order matters: main_window_created, called last, reads the labels, sidebar buttons and
    // status parts built here.
    build_menus();
    build_toolbar();
    build_work_area();
    build_sidebar();
    build_labels();
    build_status_bar();
    测试主按钮时钟 = new QTimer(this);
    测试主按钮时钟->setObjectName(QStringLiteral("测试主按钮时钟"));
    connect(测试主按钮时钟, &QTimer::timeout, this, &主窗口::show_clock);
    测试主按钮时钟->start(1000);
    // Each SQL error replaces the box's text and shows it. The destructor removes this sink.
    platform::db::set_sql_error_sink([this](const QString& text) {
        sql错误标签->setPlainText(text);
        sql错误标签->show();
    });
    resize(886, 697);
    main_window_created();
}

主窗口::~主窗口() {
    记录集1.close();
    记录集2.close();
    数据库连接1.close();
    // The sink is cleared so a later SQL error does not reach the label of a destroyed window.
    platform::db::set_sql_error_sink({});
    if (g_main_window == this) g_main_window = nullptr;
}

主窗口* 主窗口::instance() { return g_main_window; }

bool 主窗口::connect_main_connection() {
    // After a reconnection both record sets are bound to the connection again.
    if (!connect_current_connection()) return false;
    记录集1.bind(数据库连接1);
    记录集2.bind(数据库连接1);
    return true;
}

void 主窗口::build_menus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("超级菜单1"));
    setMenuBar(bar);
    for (const Menu& m : main_menu()) {
        QMenu* menu = bar->addMenu(m.title);
        // The object name is the trimmed title, which is what top_menu looks for.
        menu->setObjectName(m.title.trimmed());
        // Tracks the last separator of the current menu. When 财务分析 is added, its preceding
        // separator is kept so apply_user_role can hide the two together.
        QAction* separator = nullptr;
        for (const Command& c : m.items) {
            if (c.caption == kSeparator.caption) {
                separator = menu->addSeparator();
                continue;
            }
            QAction* a = add_command(menu, c);
            if (c.caption == QStringLiteral("财务分析")) analysis_separator_ = separator;
            a->setVisible(!c.hidden);
        }
    }
}

QAction* 主窗口::add_command(QMenu* menu, const Command& command) {
    QAction* a = menu->addAction(command.caption);
    a->setObjectName(command.caption);
    // The lambda holds its own copy of the command, so it does not depend on the static table.
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    commands_.append(a);
    return a;
}

void 主窗口::run(const Command& command) {
    if (command.login && !require_login(this)) return;
    // The supervisor's items are disabled for other users; the handler checks
    // the role as well, so no other way of triggering them gets round it.
    if (kSupervisorItems.contains(command.caption) && g_user_role != 1) return;
    if (command.action) command.action(*this);
}

void 主窗口::build_toolbar() {
    工具条1 = new QToolBar(centralWidget());
    工具条1->setObjectName(QStringLiteral("工具条1"));
    工具条1->setIconSize(QSize(16, 16));
    工具条1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    工具条1->setMovable(false);
    for (const ToolButton& t : toolbar()) {
        if (t.command.caption.isEmpty()) {
            工具条1->addSeparator();
            continue;
        }
        // Toolbar tiles are 16 pixels, matching the toolbar's icon size.
        QAction* a = new QAction(tile_picture(t.command.caption.at(0), t.colour, 16), t.command.caption, this);
        a->setObjectName(t.name.isEmpty() ? t.command.caption : t.name);
        a->setToolTip(t.tooltip.isEmpty() ? t.command.caption : t.tooltip);
        const Command command = t.command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        工具条1->addAction(a);
    }
    // Found by object name. 出库单 has no separate name, so its object name is its caption.
    stock_out_button_ = toolbar_button(QStringLiteral("出库单"));
}

void 主窗口::build_work_area() {
    主窗口图片框 = new QWidget(centralWidget());
    主窗口图片框->setObjectName(QStringLiteral("主窗口图片框"));
    主窗口图片框->setAutoFillBackground(true);
    // Each entry binds a reference to a member pointer, so assigning f.button in the loop sets
    // that member.
    const struct {
        QToolButton*& button;
        const char* name;
        QString caption;
        QColor colour;
        FlowCommand command;
    } flow[] = {
        {编制凭证按钮, "编制凭证按钮", QStringLiteral("编制凭证"), QColor(60, 120, 190), {nullptr, enter_vouchers, true}},
        {审核凭证按钮, "审核凭证按钮", QStringLiteral("审核凭证"), QColor(70, 140, 110),
         {ask_unaudited_only, audit_vouchers, true}},
        {凭证登账按钮, "凭证登账按钮", QStringLiteral("凭证登账"), QColor(150, 110, 60), {nullptr, post_vouchers, true}},
        {结转损益按钮, "结转损益按钮", QStringLiteral("结转损益"), QColor(120, 90, 170), {nullptr, carry_forward, true}},
        {期末结账按钮, "期末结账按钮", QStringLiteral("期末结账"), QColor(180, 70, 60), {nullptr, close_period, true}},
        {固定资产折旧按钮, "固定资产折旧按钮", QStringLiteral("固定资产折旧"), QColor(60, 150, 160),
         {nullptr, depreciation, false}},
    };
    for (const auto& f : flow) {
        f.button = picture_button(主窗口图片框, QString::fromUtf8(f.name), f.caption, f.colour, 72,
                                  Qt::ToolButtonTextUnderIcon);
        f.button->resize(kFlowButtonWidth, kFlowButtonHeight);
        QFont font = f.button->font();
        font.setPointSize(11);
        font.setBold(true);
        f.button->setFont(font);
        // Every workflow button starts disabled. set_flow_buttons and set_all_flow_buttons_enabled
        // enable them.
        f.button->setEnabled(false);
        const FlowCommand command = f.command;
        connect(f.button, &QToolButton::clicked, this, [this, command] {
            // The optional hook runs first, then the login test, then the action, under the wait
            // cursor when the entry asks for it.
            if (command.before_login_test) command.before_login_test();
            if (!require_login(this)) return;
            std::optional<platform::ui::WaitCursor> wait;
            if (command.wait_cursor) wait.emplace();
            command.action(*this);
        });
    }
    sql错误标签 = new QPlainTextEdit(主窗口图片框);
    sql错误标签->setObjectName(QStringLiteral("sql错误标签"));
    sql错误标签->setReadOnly(true);
    sql错误标签->setGeometry(36, 182, 597, 204);
    sql错误标签->hide();
    图片框3 = new QLabel(主窗口图片框);
    图片框3->setObjectName(QStringLiteral("图片框3"));
    图片框3->setPixmap(busy_picture());
    图片框3->resize(31, 31);
    图片框3->hide();
    图片框5 = new QLabel(主窗口图片框);
    图片框5->setObjectName(QStringLiteral("图片框5"));
    图片框5->setPixmap(wordmark_picture());
    图片框5->resize(99, 50);
    图片框13 = new QLabel(主窗口图片框);
    图片框13->setObjectName(QStringLiteral("图片框13"));
    图片框13->setPixmap(ledger_picture());
    图片框13->setGeometry(8, 8, 52, 57);
}

void 主窗口::build_sidebar() {
    // Buttons are named 图形按钮1 to 图形按钮9 and stored at indices 0 to 8.
    for (int i = 0; i < 9; ++i) {
        QToolButton* b = picture_button(centralWidget(), QStringLiteral("图形按钮%1").arg(i + 1), kSidebar[i].caption,
                                        kSidebar[i].colour, 32, Qt::ToolButtonTextBesideIcon);
        b->resize(kSidebarWidth, kSidebarButtonHeight);
        const auto action = kSidebar[i].action;
        connect(b, &QToolButton::clicked, this, [this, action] {
            if (require_login(this)) action(*this);
        });
        图形按钮[i] = b;
    }
}

void 主窗口::build_labels() {
    QWidget* c = centralWidget();
    透明标签1 = transparent_label(c, QStringLiteral("透明标签1"), 22, 12, true);
    透明标签2 = transparent_label(c, QStringLiteral("透明标签2"), 50, 34, true);
    透明标签3 = transparent_label(c, QStringLiteral("透明标签3"), 22, 11);
    透明标签4 = transparent_label(c, QStringLiteral("透明标签4"), 22, 10);
    透明标签5 = transparent_label(c, QStringLiteral("透明标签5"), 20, 11);
    // Design places: the column above the sidebar, settled for the design size.
    int top = 103;
    // Each label sits 4 pixels below the one before: y = 103, 129, 183, 209 and 235.
    for (QLabel* l : {透明标签1, 透明标签2, 透明标签3, 透明标签4, 透明标签5}) {
        l->move(0, top);
        top += l->height() + 4;
    }
    透明标签6 = transparent_label(c, QStringLiteral("透明标签6"), 22, 11, true);
    透明标签6->resize(200, 22);
    透明标签6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The x position comes from the width at build time. lay_out moves this label to the right
    // edge on every resize and keeps its y.
    透明标签6->move(width() - 225, kToolbarHeight + 4);
    透明标签7 = transparent_label(c, QStringLiteral("透明标签7"), 20, 9);
    透明标签7->resize(200, 20);
    透明标签7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    透明标签7->move(width() - 235, kToolbarHeight + 28);
    // A left click on 透明标签7 is handled by eventFilter as the stock-out command.
    透明标签7->installEventFilter(this);
}

void 主窗口::build_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("状态条1"));
    // Relative stretch factors of the five status parts, left to right.
    const int stretch[5] = {3, 3, 2, 4, 2};
    for (int i = 0; i < 5; ++i) {
        status_parts_[i] = new QLabel(bar);
        status_parts_[i]->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        bar->addWidget(status_parts_[i], stretch[i]);
    }
}

void 主窗口::main_window_created() {
    g_open_voucher_other_year = 0;
    QPalette white = 主窗口图片框->palette();
    white.setColor(QPalette::Window, Qt::white);
    主窗口图片框->setPalette(white);
    g_opening_window_open = 0;
    // bounded(1, 7) gives 1 to 6, the range menu_bar_style expects.
    menu_style_ = QRandomGenerator::global()->bounded(1, 7);
    menuBar()->setStyleSheet(menu_bar_style(menu_style_));
    open_set_selection();
    set_status_part(0, {});  // no support address to name
    set_status_part(1, QStringLiteral("  ") + g_company_name);
    set_status_part(2, QStringLiteral("  操作员：") + g_operator_name);
    set_status_part(3, QStringLiteral("  ") + g_accounting_system_name);
    // Shows the last ten characters of kProgramTitle.
    透明标签7->setText(QStringLiteral("更新日期：") + kProgramTitle.right(10));
    // When the set selection has led to a login, the current period is shown; otherwise the no-set
    // text.
    if (g_logged_in == 1)
        show_period(g_current_period);
    else
        show_no_set_open();
    show_dates();
    // Moves each sidebar button to x = 0 and keeps its y.
    for (QToolButton* b : 图形按钮) b->move(0, b->y());
}

void 主窗口::open_set_selection() { open_set_selection_window(this); }

void 主窗口::open_account_set() {
    // Any open set is closed before the selection window opens.
    close_account_set();
    open_set_selection();
}

void 主窗口::show_dates() {
    const DateLabels labels = date_labels(platform::text::today());
    透明标签1->setText(labels.year_month);
    透明标签2->setText(labels.day);
    透明标签4->setText(labels.lunar);
    透明标签3->setText(labels.weekday);
    show_clock();
}

void 主窗口::show_clock() {
    const QTime now = platform::text::now().time();
    透明标签5->setText(clock_text(now.hour(), now.minute(), now.second()));
    // A hold file someone removed keeps no one out: taken again at once,
    // not only at the next write.
    renew_login_set();
}

// part is the index of one of the five labels built by build_status_bar, 0 to 4.
void 主窗口::set_status_part(int part, const QString& text) { status_parts_.at(part)->setText(text); }

QString 主窗口::status_part(int part) const { return status_parts_.at(part)->text(); }

void 主窗口::show_period(platform::text::OleDate period) {
    透明标签6->setText(period_label_text(period));
    // repaint() draws the label at once rather than at the next event loop pass.
    透明标签6->repaint();
}

void 主窗口::show_no_set_open() {
    透明标签6->setText(QStringLiteral("〔还未登录账套〕"));
    setWindowTitle(kProgramTitle);
    透明标签6->repaint();
}

FlowButtons 主窗口::flow_buttons() const {
    // Covers only the five voucher steps. The depreciation button is set only by
    // set_all_flow_buttons_enabled.
    return {编制凭证按钮->isEnabled(), 审核凭证按钮->isEnabled(), 凭证登账按钮->isEnabled(),
            结转损益按钮->isEnabled(), 期末结账按钮->isEnabled()};
}

void 主窗口::set_flow_buttons(const FlowButtons& b) {
    编制凭证按钮->setEnabled(b.enter);
    审核凭证按钮->setEnabled(b.audit);
    凭证登账按钮->setEnabled(b.post);
    结转损益按钮->setEnabled(b.carry);
    期末结账按钮->setEnabled(b.close);
}

void 主窗口::set_all_flow_buttons_enabled(bool enabled) {
    set_flow_buttons({enabled, enabled, enabled, enabled, enabled});
    固定资产折旧按钮->setEnabled(enabled);
}

void 主窗口::apply_user_role() {
    const bool supervisor = g_user_role == 1;
    // Supervisor items are disabled for everyone else, and 财务分析 is hidden together with its
    // separator. The sidebar is then restacked, since its ninth button depends on the role as
    // well.
    for (const QString& caption : kSupervisorItems) menu_item(caption)->setEnabled(supervisor);
    menu_item(QStringLiteral("财务分析"))->setVisible(supervisor);
    analysis_separator_->setVisible(supervisor);
    stack_sidebar();
}

void 主窗口::follow_costing_method() {
    // 出库单 is visible only under the 月末一次加权 costing method. lay_out calls this on each resize.
    stock_out_button_->setVisible(g_costing_method == QStringLiteral("月末一次加权"));
}

QAction* 主窗口::menu_item(const QString& caption) const {
    // Searches only the menu actions in commands_ and returns the first whose text matches;
    // toolbar actions are not in that list.
    for (QAction* a : commands_)
        if (a->text() == caption) return a;
    return nullptr;
}

QMenu* 主窗口::top_menu(const QString& caption) const {
    return menuBar()->findChild<QMenu*>(caption.trimmed(), Qt::FindDirectChildrenOnly);
}

QAction* 主窗口::toolbar_button(const QString& name) const {
    for (QAction* a : 工具条1->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void 主窗口::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    lay_out();
}

void 主窗口::lay_out() {
    const int W = width();
    工具条1->setGeometry(0, 0, W, kToolbarHeight);
    // The work area reaches from below the toolbar down to the status bar.
    const int client = height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height();
    // The work area's height is clamped at 0 when the window is shorter than the toolbar.
    主窗口图片框->setGeometry(kSidebarWidth, kToolbarHeight, W - 200, std::max(0, client - kToolbarHeight));
    const int PW = 主窗口图片框->width();
    const int PH = 主窗口图片框->height();
    // Centres the busy picture on the whole window width, given in the work area's coordinates.
    图片框3->move((W - 图片框3->width()) / 2 - kSidebarWidth, (PH - 图片框3->height()) / 2);

    const int bw = 凭证登账按钮->width();
    const int bh = 凭证登账按钮->height();
    // With 154-pixel buttons, W = 886 gives (886-238)/154 = 4: three rows of two. W ≥ 1008 gives
    // 5: two rows of three.
    const bool two_rows = (W - 238) / bw >= 5;
    const int rows = two_rows ? 2 : 3;
    const int columns = two_rows ? 3 : 2;
    // v and g are the even gaps left between rows and between columns, with 40 pixels set aside.
    // They may go negative in a small window.
    const int v = (PH - rows * bh - 40) / (rows + 1);
    const int g = (PW - 40 - columns * bw) / (columns + 1);
    // Both arrangements fill the rows in this order.
    QToolButton* const order[] = {编制凭证按钮, 固定资产折旧按钮, 审核凭证按钮,
                                  凭证登账按钮, 结转损益按钮,   期末结账按钮};
    // Position i goes to column i % columns and row i / columns. In two columns the first row is
    // 编制凭证 and 固定资产折旧; in three columns it is 编制凭证, 固定资产折旧 and 审核凭证.
    for (int i = 0; i < 6; ++i)
        order[i]->move(g + 20 + (i % columns) * (bw + g), v + 10 + (i / columns) * (bh + v));

    // The sidebar is stacked from the labels' previous places. The labels are then centred from
    // the sidebar's new top.
    stack_sidebar();
    图片框5->move(PW - 110, PH - 图片框5->height() - statusBar()->height());

    int top = (图形按钮[0]->y() - 152) / 2 + 48;
    for (QLabel* l : {透明标签1, 透明标签2, 透明标签3, 透明标签4, 透明标签5}) {
        l->move(l->x(), top);
        top += l->height() + 4;
    }
    透明标签6->move(W - 透明标签6->width() - 25, 透明标签6->y());
    透明标签7->move(W - 透明标签7->width() - 35, 透明标签7->y());
    for (QLabel* l : {透明标签6, 透明标签7}) {
        l->raise();
        l->repaint();
    }
    follow_costing_method();
}

void 主窗口::stack_sidebar() {
    // The step p is one pixel less than the button height, 45 for 46-pixel buttons, so
    // neighbouring borders overlap. The block of count buttons is centred in the space below
    // 透明标签5. All nine are moved, including the hidden ninth.
    const int count = g_user_role == 1 ? 9 : 8;
    图形按钮[8]->setVisible(g_user_role == 1);
    const int p = 图形按钮[0]->height() - 1;
    const int T = 透明标签5->y() + 透明标签5->height() + 5;
    const int PH = 主窗口图片框->height();
    int top = T + (PH - count * p - T) / 2;
    for (QToolButton* b : 图形按钮) {
        b->move(b->x(), top);
        top += p;
    }
}

bool 主窗口::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 透明标签7 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (require_login(this)) stock_out(*this);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool 主窗口::main_window_can_close() {
    // Any top-level window whose object name is in kWindowsBlockingClose blocks the exit.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (kWindowsBlockingClose.contains(w->objectName())) {
            platform::ui::show_plain(this, QStringLiteral("退出前，请先关闭其他窗口。"));
            return false;
        }
    return true;
}

void 主窗口::main_menu_exit_selected() {
    // close_allowed_ makes closeEvent skip the blocking-window test. The toolbar's exit runs that
    // test itself first.
    close_allowed_ = true;
    close();
}

void 主窗口::toolbar_exit_clicked() {
    if (main_window_can_close()) main_menu_exit_selected();
}

void 主窗口::closeEvent(QCloseEvent* event) {
    // A second close while the shut-down waits out its delay changes nothing.
    if (closing_ || (!close_allowed_ && !main_window_can_close())) {
        event->ignore();
        // Reset so a later close is tested again.
        close_allowed_ = false;
        return;
    }
    // closing_ is set before the shutdown steps, so a close arriving during the pause is ignored.
    closing_ = true;
    main_window_closing();
    event->accept();
}

void 主窗口::main_window_closing() {
    // The exit prompt stays shown for the length of this method.
    退出提示 prompt(this);
    prompt.show();
    // Mnemonic codes are recomputed only while the main connection is still open.
    if (数据库连接1.is_open()) recompute_mnemonic_codes(数据库连接1);
    记录集1.close();
    记录集2.close();
    数据库连接1.close();
    const QString failure = automatic_backup_at_exit(platform::text::today());
    // A backup failure replaces the prompt's text until the final message is set.
    if (!failure.isEmpty()) prompt.标签1->setText(failure);
    // Done with the year's files: the exit lets go of the hold as a logout
    // does, and leaves no hold file behind.
    release_login_set();
    // Pauses for exit_delay_ms() before the final message.
    platform::ui::pause_ms(exit_delay_ms());
    prompt.标签1->setText(QStringLiteral("数据处理完毕！"));
    prompt.标签1->repaint();
}

}  // namespace shell
