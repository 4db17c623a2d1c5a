/*
 * Runs the voucher browser window. build places every control at a fixed pixel position and wires
 * each one to a handler. On a search, the handler reads the boxes into SearchConditions, passes
 * them to search_vouchers on the window's own connection 数据库连接1, and fills the voucher list from
 * the returned rows. The two account summaries use the same date and state boxes and show their
 * rows in a second list at the same place; the voucher list keeps its rows while hidden. Globals
 * carry state between windows: g_browse_list_mode decides whether a double-click opens a voucher,
 * and the g_open_voucher_* values tell 凭证窗口 which voucher to show or print. While printing, the
 * buttons stay disabled and the window refuses to close.
 */
#include "review/windows/voucher_browse_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include "accounts/windows/chart_window.h"
#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/text/names.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "review/account_summary.h"
#include "review/voucher_print_all.h"
#include "review/voucher_search.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/messages.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/progress_window.h"
#include "shell/windows/window_openers.h"
#include "shell/windows/workbook_export.h"
#include "vouchers/voucher_print_texts.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_print.h"

namespace review {

namespace {

// Settings section for the list colours. The text and row-background keys below are read once at
// creation and written again on each colour change.
const QString kColourSection = QStringLiteral("列表框颜色");
const QString kTextKey = QStringLiteral("文字");
const QString kBackgroundKey = QStringLiteral("行背景");
// List mode that marks the voucher list as holding search results.
// voucher_browse_list_double_clicked opens a voucher only in this mode, and show_account_summary
// replaces the mode.
const QString kSearchMode = QStringLiteral("查凭证");
// Row height in pixels at start. It is also the slider's first value, inside the slider's range of
// 1 to 50.
constexpr int kInitialRowHeight = 20;

using shell::kListCentre;
using shell::kListLeft;
using shell::kListRight;
using shell::ListColumn;

// One entry per BrowseColumn, in the same order. The search loop reads align from the first
// kBrowseColumnCount entries, so this list must keep all sixteen. The last three have width 0:
// they are out of sight, but each item still carries their text and print_two_per_sheet copies it
// back out.
const std::vector<ListColumn> kVoucherColumns = {
    {QStringLiteral("    日  期"), 105, kListLeft},  // "2015年12月28日" whole
    {QStringLiteral("编号"), 40, kListCentre},
    {QStringLiteral("      摘     要 "), 140, kListLeft},
    {QStringLiteral("             科       目"), 250, kListLeft},
    {QStringLiteral("数量     "), 90, kListRight},
    {QStringLiteral("借方金额    "), 95, kListRight},
    {QStringLiteral("贷方金额    "), 95, kListRight},
    {QStringLiteral(" 记账"), 55, kListCentre},
    {QStringLiteral(" 复核"), 55, kListCentre},
    {QStringLiteral(" 制单"), 55, kListCentre},
    {QStringLiteral("页"), 25, kListCentre},
    {QStringLiteral("总页"), 40, kListCentre},
    {QStringLiteral("附件"), 40, kListCentre},
    {QStringLiteral("序"), 0, kListCentre},
    {QStringLiteral("行次"), 0, kListCentre},
    {QStringLiteral("上下"), 0, kListCentre},
};

// Five summary columns. Export takes exactly five columns from the summary list, and
// show_account_summary indexes this table by each row's size.
const std::vector<ListColumn> kSummaryColumns = {
    {QStringLiteral("                科       目"), 300, kListLeft},
    {QStringLiteral("借方数量   "), 95, kListRight},
    {QStringLiteral("贷方数量   "), 95, kListRight},
    {QStringLiteral("借方金额    "), 95, kListRight},
    {QStringLiteral("贷方金额    "), 95, kListRight},
};

// Both lists are placed on the same rectangle. voucher_browse_size_changed later resizes them
// together, and only one of them is shown at a time.
QTreeWidget* make_list(QWidget* parent, const QString& name, const std::vector<ListColumn>& columns) {
    auto* list = shell::place<QTreeWidget>(parent, name, {3, 156, 984, 476});
    shell::configure_list_view(list);
    shell::set_list_columns(list, columns);
    return list;
}

// Converts a QDate into the OLE day number that SearchConditions and SummaryConditions take. out
// starts at 0 so it holds a defined value before ole_from_ymd fills it.
platform::text::OleDate ole_of(const QDate& d) {
    platform::text::OleDate out = 0;
    platform::text::ole_from_ymd(d.year(), d.month(), d.day(), out);
    return out;
}

// The list colours live in globals and settings as Windows colour integers. This converts such an
// integer back to a QColor through quint32.
QColor colour_of(int windows_value) { return shell::color_from_windows_value(quint32(windows_value)); }

// Looks for any top-level widget named 凭证窗口, hidden or shown. The double-click check, by contrast,
// only counts a visible one.
bool voucher_window_open() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"凭证窗口") return true;
    return false;
}

// Disables the browser's buttons for as long as it lives, so the list stays
// as it is while a print run lets window events through; the buttons that
// were enabled come back on every way out.
class ButtonsDisabled {
public:
    // Collects only the buttons that are enabled now, so buttons that were already disabled stay
    // disabled afterwards.
    explicit ButtonsDisabled(QWidget* window) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isEnabled()) {
                b->setEnabled(false);
                buttons_ << b;
            }
    }
    // Runs on every way out of the print run. A button deleted in the meantime leaves a null
    // QPointer and is skipped.
    ~ButtonsDisabled() {
        for (const QPointer<QPushButton>& b : buttons_)
            if (b) b->setEnabled(true);
    }
    // Not copyable, so exactly one object restores the buttons.
    ButtonsDisabled(const ButtonsDisabled&) = delete;
    ButtonsDisabled& operator=(const ButtonsDisabled&) = delete;

private:
    QList<QPointer<QPushButton>> buttons_;
};

// Paper value of the page setup that counts as A4. Only on A4 can two vouchers share a sheet.
constexpr int kA4PaperCode = 2;
// Last template row of the upper half-sheet. Rows 1 to 21 belong to the upper page, and rows 22 to
// the end belong to the lower page.
constexpr int kUpperHalfLastRow = 21;

}  // namespace

// The chooser opens at the current colour. Only an actual choice stores the colour and calls
// changed, which may be unset. Cancelling changes nothing.
ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (const auto c = platform::ui::choose_colour(this, colour_)) {
            set_colour(*c);
            if (changed) changed();
        }
    });
}

// Paints the button through its style sheet. It does not call changed, so setting the colours at
// creation writes no settings.
void ColourButton::set_colour(const QColor& colour) {
    colour_ = colour;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
}

// WA_DeleteOnClose frees the window on close, and the destructor then clears
// g_voucher_window_hidden. build must run before voucher_browse_created, which fills the date
// boxes and colour buttons that build creates.
查阅凭证::查阅凭证(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    voucher_browse_created();
}

查阅凭证::~查阅凭证() { voucher_browse_destroyed(); }

void 查阅凭证::build() {
    using shell::place;
    setObjectName(QStringLiteral("查阅凭证"));
    setWindowTitle(QStringLiteral("查阅凭证     双击调出凭证"));
    setGeometry(50, 50, 995, 666);

    外形框1 = place<QFrame>(this, QStringLiteral("外形框1"), {3, 1, 378, 152});
    外形框1->setFrameShape(QFrame::Box);
    shell::place_label(外形框1, QStringLiteral("查询日期范围："), {5, 6, 98, 20});
    // Both date boxes show dates as year/month/day without leading zeros and open a calendar
    // popup.
    auto date_box = [this](const QString& name, const QRect& where) {
        auto* box = place<shell::DateBox>(外形框1, name, where);
        box->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        box->setCalendarPopup(true);
        return box;
    };
    起始日期框 = date_box(QStringLiteral("起始日期框"), {103, 6, 105, 20});
    shell::place_label(外形框1, QStringLiteral("至"), {214, 6, 16, 20});
    截至日期框 = date_box(QStringLiteral("截至日期框"), {233, 6, 105, 20});

    // Each account box starts at kAnyAccount with its 任意 box ticked. The event filter turns a left
    // press into a chart pick instead of typing, as eventFilter shows.
    auto account_row = [this](const QString& caption, int top, const QString& frame_name, const QString& box_name,
                              const QString& any_name, QPoint any_at, QFrame*& frame, QLineEdit*& box,
                              QCheckBox*& any) {
        shell::place_label(外形框1, caption, {10, top + 1, 92, 17});
        frame = place<QFrame>(外形框1, frame_name, {103, top, 209, 19});
        frame->setFrameShape(QFrame::Box);
        box = place<QLineEdit>(frame, box_name, {1, 2, 205, 15});
        box->setFrame(false);
        box->setText(kAnyAccount);
        box->installEventFilter(this);
        any = place<QCheckBox>(外形框1, any_name, {any_at, QSize(46, 18)});
        any->setText(QStringLiteral("任意"));
        any->setChecked(true);
    };
    shell::place_label(外形框1, QStringLiteral("("), {5, 37, 6, 17});
    account_row(QStringLiteral(" 借方科目包含："), 33, QStringLiteral("外形框6"), QStringLiteral("借方科目包括编辑框"),
                QStringLiteral("借方科目任意选择框"), {328, 34}, 外形框6, 借方科目包括编辑框, 借方科目任意选择框);
    account_row(QStringLiteral("贷方科目包含："), 86, QStringLiteral("外形框8"), QStringLiteral("贷方科目包括编辑框"),
                QStringLiteral("贷方科目任意选择框"), {327, 86}, 外形框8, 贷方科目包括编辑框, 贷方科目任意选择框);
    shell::place_label(外形框1, QStringLiteral(")"), {318, 89, 6, 17});

    // In each group "或" starts checked. The first group gives accounts_and and the second gives
    // summary_and, both read on each search.
    auto radio_group = [this](const QString& name, const QRect& where, QRadioButton*& a, const QString& a_name,
                              QPoint a_at, QRadioButton*& b, const QString& b_name, QPoint b_at) {
        auto* group = place<QGroupBox>(外形框1, name, where);
        a = place<QRadioButton>(group, a_name, {a_at, QSize(40, 16)});
        a->setText(QStringLiteral("或"));
        b = place<QRadioButton>(group, b_name, {b_at, QSize(40, 16)});
        b->setText(QStringLiteral("且"));
        a->setChecked(true);
        return group;
    };
    分组框1 = radio_group(QStringLiteral("分组框1"), {153, 52, 96, 30}, 单选框1, QStringLiteral("单选框1"), {10, 11},
                          单选框2, QStringLiteral("单选框2"), {53, 11});
    分组框2 = radio_group(QStringLiteral("分组框2"), {7, 111, 96, 30}, 单选框3, QStringLiteral("单选框3"), {9, 11},
                          单选框4, QStringLiteral("单选框4"), {51, 11});
    shell::place_label(外形框1, QStringLiteral("摘要包含文字："), {104, 119, 84, 17});
    摘要编辑框 = place<QLineEdit>(外形框1, QStringLiteral("摘要编辑框"), {188, 117, 127, 21});

    外形框11 = place<QFrame>(this, QStringLiteral("外形框11"), {380, 1, 81, 152});
    外形框11->setFrameShape(QFrame::Box);
    登账选择框 = place<QCheckBox>(外形框11, QStringLiteral("登账选择框"), {10, 41, 65, 18});
    登账选择框->setText(QStringLiteral("已登账"));
    审核选择框 = place<QCheckBox>(外形框11, QStringLiteral("审核选择框"), {10, 79, 65, 18});
    审核选择框->setText(QStringLiteral("已审核"));

    按条件查找 = shell::place_button(this, QStringLiteral("按条件查找"), QStringLiteral("按条件查找凭证"), {479, 8, 166, 22});
    科目汇总表 = shell::place_button(this, QStringLiteral("科目汇总表"), QStringLiteral("按日期生成科目汇总表(明细)"),
                                     {479, 33, 166, 22});
    按钮2 = shell::place_button(this, QStringLiteral("按钮2"), QStringLiteral("按日期生成科目汇总表(一级)"), {479, 58, 166, 22});
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("导出 EXCEL 表格"), {495, 84, 150, 22});
    // The two colour buttons hold the first-row text colour and background colour. Their colours
    // are loaded from settings in voucher_browse_created.
    颜色选择器1 = place<ColourButton>(this, QStringLiteral("颜色选择器1"), {507, 120, 42, 20});
    颜色选择器2 = place<ColourButton>(this, QStringLiteral("颜色选择器2"), {564, 120, 42, 20});
    滑块条1 = place<QSlider>(this, QStringLiteral("滑块条1"), {696, 3, 140, 27});
    滑块条1->setOrientation(Qt::Horizontal);
    滑块条1->setRange(1, 50);
    滑块条1->setValue(kInitialRowHeight);
    页面设置 = shell::place_button(this, QStringLiteral("页面设置"), QStringLiteral("打印设置"), {696, 33, 140, 22});
    打印全部 = shell::place_button(this, QStringLiteral("打印全部"), QStringLiteral("打印全部凭证"), {696, 58, 140, 22});
    关闭 = shell::place_button(this, QStringLiteral("关闭"), QStringLiteral("关  闭"), {696, 84, 140, 22});
    符号选择框 = place<QCheckBox>(this, QStringLiteral("符号选择框"), {699, 122, 120, 18});
    符号选择框->setText(QStringLiteral("显示“￥”符号"));
    符号选择框->setChecked(true);

    // The summary list starts hidden, so export and the print run start out working on the voucher
    // list.
    查找凭证超级列表框 = make_list(this, QStringLiteral("查找凭证超级列表框"), kVoucherColumns);
    科目汇总超级列表框 = make_list(this, QStringLiteral("科目汇总超级列表框"), kSummaryColumns);
    科目汇总超级列表框->hide();

    connect(按条件查找, &QPushButton::clicked, this, [this] { voucher_browse_search_clicked(); });
    // clicked delivers the state after the click, but the handlers want the state before it, hence
    // the negation. For example, clicking a ticked box gives now_ticked false, so was_ticked is
    // true and an account pick opens.
    connect(借方科目任意选择框, &QCheckBox::clicked, this,
            [this](bool now_ticked) { voucher_browse_debit_any_box_released(!now_ticked); });
    connect(贷方科目任意选择框, &QCheckBox::clicked, this,
            [this](bool now_ticked) { voucher_browse_credit_any_box_released(!now_ticked); });
    connect(单选框1, &QRadioButton::clicked, this, [this] { voucher_browse_account_or_clicked(); });
    connect(单选框2, &QRadioButton::clicked, this, [this] { voucher_browse_account_and_clicked(); });
    connect(单选框3, &QRadioButton::clicked, this, [this] { voucher_browse_summary_or_clicked(); });
    connect(单选框4, &QRadioButton::clicked, this, [this] { voucher_browse_summary_and_clicked(); });
    // changed is a plain callback, not a signal. ColourButton calls it only after the user picks a
    // colour.
    颜色选择器1->changed = [this] { voucher_browse_text_colour_changed(); };
    颜色选择器2->changed = [this] { voucher_browse_background_colour_changed(); };
    connect(滑块条1, &QSlider::valueChanged, this, [this] { voucher_browse_row_height_changed(); });
    // The handler receives the row index within the voucher list. Item positions there match the
    // rows the search produced.
    connect(查找凭证超级列表框, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        voucher_browse_list_double_clicked(查找凭证超级列表框->indexOfTopLevelItem(item));
    });
    connect(科目汇总表, &QPushButton::clicked, this, [this] { voucher_browse_account_summary_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { voucher_browse_account_summary_level1_clicked(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { voucher_browse_export_excel_clicked(); });
    connect(页面设置, &QPushButton::clicked, this, [this] { voucher_browse_print_setup_clicked(); });
    connect(打印全部, &QPushButton::clicked, this, [this] { voucher_browse_print_all_clicked(); });
    connect(关闭, &QPushButton::clicked, this, [this] { voucher_browse_close_clicked(); });
}

// The range defaults to the whole month of g_current_period. For a period in February 2024, first
// is 2024/2/1, and addMonths(1).addDays(-1) gives 2024/2/29.
void 查阅凭证::voucher_browse_created() {
    int y, m, d;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    const QDate first(y, m, 1);
    起始日期框->setDate(first);
    截至日期框->setDate(first.addMonths(1).addDays(-1));

    // Without a connection nothing in the window can work, so the program ends. The return keeps
    // the rest of setup from running.
    if (!shell::connect_data_set(数据库连接1, g_set_folder)) {
        shell::store_and_inform(this, QStringLiteral("无法连接数据库，请与系统管理员联系！"));
        platform::ui::end_program();
        return;
    }
    set_row_height(查找凭证超级列表框, kInitialRowHeight);
    颜色选择器1->set_colour(shell::read_setting_color(kColourSection, kTextKey, colour_of(8388608)));
    颜色选择器2->set_colour(shell::read_setting_color(kColourSection, kBackgroundKey, colour_of(16777215)));
}

// Clears the shared hidden flag, which voucher_browse_print_all_clicked sets to 1.
void 查阅凭证::voucher_browse_destroyed() { g_voucher_window_hidden = 0; }

void 查阅凭证::voucher_browse_search_clicked() {
    // A NUL would end a bound pattern inside SQLite's LIKE: the search would
    // find other vouchers than asked for. The list shown stays.
    for (const QString& typed : {借方科目包括编辑框->text(), 贷方科目包括编辑框->text(), trimmed_summary(摘要编辑框->text())}) {
        if (!platform::text::has_control_characters(typed)) continue;
        shell::store_and_inform(this, platform::text::kControlCharactersRefusal);
        return;
    }
    // From here on the old list is gone. A failed or empty search leaves the voucher list empty.
    platform::ui::WaitCursor wait;
    查找凭证超级列表框->show();
    科目汇总超级列表框->hide();
    // The chosen colours are stored in the globals as Windows integers and read back below to
    // colour the first rows.
    g_list_text_colour = int(shell::windows_color_value(颜色选择器1->colour()));
    g_list_row_colour = int(shell::windows_color_value(颜色选择器2->colour()));
    g_browse_list_mode = kSearchMode;
    // An account box left empty is put back to kAnyAccount with 任意 ticked. An emptied box
    // therefore means no condition.
    for (auto [box, any] : {std::pair{借方科目包括编辑框, 借方科目任意选择框}, std::pair{贷方科目包括编辑框, 贷方科目任意选择框}}) {
        if (!box->text().isEmpty()) continue;
        box->setText(kAnyAccount);
        any->setChecked(true);
    }
    QTreeWidget* list = 查找凭证超级列表框;
    list->clear();
    shell::listview_clear_row_colors(list);

    // The summary goes in untrimmed because search_vouchers trims it, matching the trimmed text
    // checked for control characters above.
    SearchConditions s;
    s.from = ole_of(起始日期框->date());
    s.to = ole_of(截至日期框->date());
    s.posted_only = 登账选择框->isChecked();
    s.audited_only = 审核选择框->isChecked();
    s.debit_account = 借方科目包括编辑框->text();
    s.credit_account = 贷方科目包括编辑框->text();
    s.accounts_and = 单选框2->isChecked();
    s.summary = 摘要编辑框->text();
    s.summary_and = 单选框4->isChecked();
    ListOptions options;
    options.amount_decimals = g_amount_decimals;
    options.quantity_decimals = g_quantity_decimals;
    options.yuan_sign = 符号选择框->isChecked();

    const SearchResult result = search_vouchers(数据库连接1, s, options);
    // A failed search adds no box of its own. A search that finds nothing tells the user 本月无凭证！
    if (result.outcome == SearchOutcome::failed) return;  // the SQL error box tells what failed
    if (result.outcome == SearchOutcome::nothing_found) {
        shell::store_and_inform(this, QStringLiteral("本月无凭证！"));
        return;
    }
    // Items are built off the list and added with a single addTopLevelItems call.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(result.rows.size()));
    for (const BrowseRow& row : result.rows) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < kBrowseColumnCount; ++c) {
            item->setText(c, row[size_t(c)]);
            item->setTextAlignment(c, kVoucherColumns[c].align);
        }
        items << item;
    }
    list->addTopLevelItems(items);
    const QColor text = colour_of(g_list_text_colour), background = colour_of(g_list_row_colour);
    // first_rows are indices into result.rows. They match list rows because the list was cleared
    // just before.
    for (int row : result.first_rows) shell::listview_set_row_color(list, row, text, background);
    g_browse_page_count = result.page_count;
}

// Reads the pick from globals once open_chart_window returns: g_account_picked equal to 1 means a
// pick was made. A cancel puts the 任意 box back to any_was_ticked, since the triggering click may
// already have toggled it. A blank or empty pick means no condition.
void 查阅凭证::pick_account(QLineEdit* box, QCheckBox* any, bool any_was_ticked) {
    g_account_picked = 0;
    accounts::open_chart_window(this);
    if (g_account_picked != 1) {
        any->setChecked(any_was_ticked);  // cancelled: as it was
        return;
    }
    if (g_account_pick_blank == 1 || g_picked_account.isEmpty()) {
        box->setText(kAnyAccount);
        any->setChecked(true);
        return;
    }
    box->setText(g_picked_account);
    any->setChecked(false);
}

// Passes the current tick, so a cancelled pick leaves the 任意 box as it was.
void 查阅凭证::voucher_browse_debit_account_box_pressed() {
    pick_account(借方科目包括编辑框, 借方科目任意选择框, 借方科目任意选择框->isChecked());
}

void 查阅凭证::voucher_browse_credit_account_box_pressed() {
    pick_account(贷方科目包括编辑框, 贷方科目任意选择框, 贷方科目任意选择框->isChecked());
}

// was_ticked true means the user unticked 任意 to name an account, so a pick opens, and a cancel
// ticks it again. Otherwise the user ticked it, and the box goes back to kAnyAccount.
void 查阅凭证::voucher_browse_debit_any_box_released(bool was_ticked) {
    if (was_ticked) {
        pick_account(借方科目包括编辑框, 借方科目任意选择框, true);
    } else {
        借方科目包括编辑框->setText(kAnyAccount);
        借方科目任意选择框->setChecked(true);
    }
}

void 查阅凭证::voucher_browse_credit_any_box_released(bool was_ticked) {
    if (was_ticked) {
        pick_account(贷方科目包括编辑框, 贷方科目任意选择框, true);
    } else {
        贷方科目包括编辑框->setText(kAnyAccount);
        贷方科目任意选择框->setChecked(true);
    }
}

// Both buttons of the pair are set explicitly, so exactly one of them ends up checked.
void 查阅凭证::voucher_browse_account_or_clicked() {
    单选框1->setChecked(true);
    单选框2->setChecked(false);
}
void 查阅凭证::voucher_browse_account_and_clicked() {
    单选框2->setChecked(true);
    单选框1->setChecked(false);
}
void 查阅凭证::voucher_browse_summary_or_clicked() {
    单选框3->setChecked(true);
    单选框4->setChecked(false);
}
void 查阅凭证::voucher_browse_summary_and_clicked() {
    单选框4->setChecked(true);
    单选框3->setChecked(false);
}

// Treats each row with a date as a voucher's first row, as print_one_by_one does. It uses the
// buttons' colours directly, not the globals the last search stored.
void 查阅凭证::recolour_first_rows() {
    QTreeWidget* list = 查找凭证超级列表框;
    shell::listview_clear_row_colors(list);
    for (int row = 0, n = list->topLevelItemCount(); row < n; ++row)
        if (!list->topLevelItem(row)->text(kColDate).isEmpty())
            shell::listview_set_row_color(list, row, 颜色选择器1->colour(), 颜色选择器2->colour());
    list->viewport()->update();
}

// Saves the colour first, so the next session starts with it, then repaints the first rows.
void 查阅凭证::voucher_browse_text_colour_changed() {
    shell::write_setting_color(kColourSection, kTextKey, 颜色选择器1->colour());
    recolour_first_rows();
}

void 查阅凭证::voucher_browse_background_colour_changed() {
    shell::write_setting_color(kColourSection, kBackgroundKey, 颜色选择器2->colour());
    recolour_first_rows();
}

// The property keeps the height for list_row_height. The style sheet sets the height and replaces
// any earlier style sheet on that list.
void 查阅凭证::set_row_height(QTreeWidget* list, int height) {
    list->setProperty("row_height", height);
    list->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
}

int 查阅凭证::list_row_height(QTreeWidget* list) { return list->property("row_height").toInt(); }

// Both lists always share one row height, even the one that is hidden.
void 查阅凭证::voucher_browse_row_height_changed() {
    set_row_height(查找凭证超级列表框, 滑块条1->value());
    set_row_height(科目汇总超级列表框, 滑块条1->value());
}

// The lists fill the window below the condition area. At the initial 995×666, they become 980×471.
void 查阅凭证::voucher_browse_size_changed() {
    for (QTreeWidget* list : {查找凭证超级列表框, 科目汇总超级列表框})
        list->setGeometry(3, 156, width() - 15, height() - 195);
}

void 查阅凭证::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    voucher_browse_size_changed();
}

// A visible 凭证窗口 must be closed first. Outside search mode, or on an invalid row, nothing happens.
void 查阅凭证::voucher_browse_list_double_clicked(int row) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"凭证窗口" && w->isVisible()) {
            platform::ui::show_plain(this, QStringLiteral("请先关闭凭证窗口！"));
            return;
        }
    if (g_browse_list_mode != kSearchMode) return;
    QTreeWidget* list = 查找凭证超级列表框;
    if (row < 0 || row >= list->topLevelItemCount()) return;
    // Up to the voucher's first row, never past the list's first row.
    while (row > 0 && list->topLevelItem(row)->text(kColNumber).isEmpty()) --row;
    const QTreeWidgetItem* first = list->topLevelItem(row);
    platform::text::OleDate date = 0;
    // If row 0 has no number or its date cannot be read, the click does nothing.
    if (first->text(kColNumber).isEmpty() || !platform::text::date_text_to_ole(first->text(kColDate), date)) return;
    // These globals tell 凭证窗口 which voucher and page to load, as an existing entry rather than a
    // new one.
    g_open_voucher_date = date;
    g_open_voucher_number = first->text(kColNumber);
    g_open_voucher_page = first->text(kColPage).toInt();
    g_open_voucher_page_count = first->text(kColPageCount).toInt();
    g_open_voucher_request = 1;
    g_voucher_new_entry_mode = 0;
    g_voucher_window_hidden = 0;
    // Opened modeless under the browser's own parent, so the browser stays usable.
    shell::open_window(QStringLiteral("凭证窗口"), parentWidget(), shell::Modality::modeless);
}

// Hides the voucher list without clearing it and switches the mode, so double-clicks stop opening
// vouchers. Only the dates and the 登账/审核 boxes take part; the account and summary texts play no
// role here.
void 查阅凭证::show_account_summary(bool top_level) {
    platform::ui::WaitCursor wait;
    查找凭证超级列表框->hide();  // it keeps its rows
    科目汇总超级列表框->show();
    g_browse_list_mode = QStringLiteral("科目汇总");
    QTreeWidget* list = 科目汇总超级列表框;
    list->clear();
    SummaryConditions s;
    s.from = ole_of(起始日期框->date());
    s.to = ole_of(截至日期框->date());
    s.posted_only = 登账选择框->isChecked();
    s.audited_only = 审核选择框->isChecked();
    s.top_level = top_level;
    ListOptions options;
    options.amount_decimals = g_amount_decimals;
    options.quantity_decimals = g_quantity_decimals;
    options.yuan_sign = 符号选择框->isChecked();
    const SummaryResult result = build_account_summary(数据库连接1, s, options);
    QList<QTreeWidgetItem*> items;
    for (const SummaryRow& row : result.rows) {
        auto* item = new QTreeWidgetItem;
        // Uses as many columns as the row has, with alignment from kSummaryColumns, so a row must
        // not have more than five cells.
        for (int c = 0; c < int(row.size()); ++c) {
            item->setText(c, row[size_t(c)]);
            item->setTextAlignment(c, kSummaryColumns[c].align);
        }
        items << item;
    }
    list->addTopLevelItems(items);
}

void 查阅凭证::voucher_browse_account_summary_clicked() { show_account_summary(false); }

void 查阅凭证::voucher_browse_account_summary_level1_clicked() { show_account_summary(true); }

// Picks whichever list is not hidden. If neither is, an empty workbook goes out.
void 查阅凭证::voucher_browse_export_excel_clicked() {
    platform::ui::WaitCursor wait;
    // the list the browser shows, whether or not the window is on screen
    QTreeWidget* list = nullptr;
    int columns = 0;
    if (!查找凭证超级列表框->isHidden()) {
        list = 查找凭证超级列表框;
        // kColSheetPage + 1 is 14 columns, indices 0 to 13.
        columns = kColSheetPage + 1;  // the line place and the sheet half stay out
    } else if (!科目汇总超级列表框->isHidden()) {
        list = 科目汇总超级列表框;
        columns = 5;
    }
    platform::workbook::Workbook book;
    // Cells are addressed from {0, 0}, and empty texts are left out of the workbook.
    if (list)
        for (int r = 0, n = list->topLevelItemCount(); r < n; ++r)
            for (int c = 0; c < columns; ++c)
                if (const QString text = list->topLevelItem(r)->text(c); !text.isEmpty())
                    book.set_text({r, c}, text.toStdString());
    shell::show_workbook_or_tell(this, book, "查阅凭证");
}

// Reads the print values of section 凭证 to decide the mode. one_by_one holds off A4 or when the
// two-per-sheet flag is "0". two_per_sheet holds only on A4 with flag "1". On A4 with any other
// flag value neither holds, and the run prints nothing.
void 查阅凭证::voucher_browse_print_all_clicked() {
    g_voucher_window_hidden = 1;
    shell::print_values_from_section(QStringLiteral("凭证"), shell::kPrintTwoPerA4 | shell::kPrintPeriodEndDate);
    const bool a4 = shell::page_setup_from_print_values().paper == kA4PaperCode;
    const bool two_per_sheet = a4 && g_print_two_per_a4 == QLatin1String("1");
    const bool one_by_one = !a4 || g_print_two_per_a4 == QLatin1String("0");
    // Without a printer nothing can be printed: said at once.
    if (!shell::printer_ready_or_tell(this, vouchers::kPrintedThing)) return;
    // 凭证窗口 prints each voucher in a window of its own: one already open
    // would be disturbed.
    if (one_by_one && voucher_window_open()) {
        platform::ui::show_plain(this, QStringLiteral("请先关闭凭证窗口！"));
        return;
    }
    // The guard, printing_ and the scope guard undo themselves on every return. closeEvent refuses
    // to close while printing_ is set.
    const ButtonsDisabled disabled(this);
    printing_ = true;
    const auto done = qScopeGuard([this] { printing_ = false; });
    const int n = 查找凭证超级列表框->topLevelItemCount();
    shell::进度窗口 progress(this);
    // Range 0 to n - 1, clamped to 0 for an empty list. The print methods set the value to a row
    // index.
    progress.bar()->setRange(0, std::max(n - 1, 0));
    progress.bar()->setValue(0);
    if (one_by_one)
        print_one_by_one(progress.bar());
    else if (two_per_sheet)
        print_two_per_sheet(progress.bar());
}

// Each row with a date starts a voucher, which is opened at page 1 with the print-and-close flag
// set. g_last_message is cleared before each open and checked once open_window returns. A
// no-printer or print-failure message stops the rest of the run.
void 查阅凭证::print_one_by_one(QProgressBar* bar) {
    QTreeWidget* list = 查找凭证超级列表框;
    for (int r = 0, n = list->topLevelItemCount(); r < n; ++r) {
        bar->setValue(r);
        const QTreeWidgetItem* row = list->topLevelItem(r);
        platform::text::OleDate date = 0;
        if (row->text(kColDate).isEmpty() || !platform::text::date_text_to_ole(row->text(kColDate), date)) continue;
        g_open_voucher_date = date;
        g_open_voucher_number = row->text(kColNumber);
        g_open_voucher_page = 1;
        g_open_voucher_page_count = row->text(kColPageCount).toInt();
        g_open_voucher_request = 1;
        g_open_voucher_print_and_close = 1;
        g_voucher_new_entry_mode = 0;
        // The window says what the printer refused; the run ends there.
        g_last_message.clear();
        shell::open_window(QStringLiteral("凭证窗口"), parentWidget(), shell::Modality::modeless);
        if (g_last_message == vouchers::kNoPrinterMessage || g_last_message.startsWith(vouchers::kPrintFailedMessage))
            return;
    }
}

// Copies the list back into BrowseRows for listed_pages. The data source is found among direct
// children by name, so repeated runs reuse one.
void 查阅凭证::print_two_per_sheet(QProgressBar* bar) {
    QTreeWidget* list = 查找凭证超级列表框;
    std::vector<BrowseRow> rows(size_t(list->topLevelItemCount()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kBrowseColumnCount; ++c) rows[r][size_t(c)] = list->topLevelItem(int(r))->text(c);
    const platform::grid::PageSetup setup = shell::page_setup_from_print_values();
    const vouchers::VoucherPrintContext ctx{g_company_name, g_amount_decimals, g_print_period_end_date,
                                            platform::text::today()};
    auto* ds = findChild<platform::grid::DataSource*>(QStringLiteral("A4纸数据源"), Qt::FindDirectChildrenOnly);
    if (!ds) {
        ds = new platform::grid::DataSource(this);
        ds->setObjectName(QStringLiteral("A4纸数据源"));
    }
    const QString path = vouchers::a4_voucher_template_path();
    for (const ListedPage& page : listed_pages(rows)) {
        bar->setValue(page.first_row);
        // A sheet that cannot be loaded would print empty: stop instead.
        if (page.upper && !ds->load_file(path)) {
            platform::ui::show_error(this, QStringLiteral("凭证模板文件无法读取：") + QDir::toNativeSeparators(path),
                                     QStringLiteral("打印全部凭证"));
            return;
        }
        // The upper page fills rows 1 to 21, and the lower page fills row 22 to the last row, with
        // placeholders replaced column by column.
        const int first = page.upper ? 1 : kUpperHalfLastRow + 1;
        const int last = page.upper ? kUpperHalfLastRow : ds->row_count();
        for (int c = 1; c <= ds->column_count(); ++c)
            for (int r = first; r <= last; ++r)
                if (const auto name = vouchers::placeholder_name(ds->text(r, c)))
                    ds->set_text(r, c, vouchers::voucher_placeholder_text(*name, page.texts, ctx));
        if (!shell::apply_print_setup(this, *ds, setup)) return;
        // An upper page that is not the last waits for its lower partner to share the sheet.
        if (page.upper && !page.last) continue;
        // A last upper page has no partner. Its unused lower rows are deleted so only the upper
        // half prints.
        if (page.upper && ds->row_count() > kUpperHalfLastRow)
            ds->delete_rows(kUpperHalfLastRow + 1, ds->row_count() - kUpperHalfLastRow);
        platform::ui::pause_ms(300);
        if (!shell::print_or_tell(this, *ds, vouchers::kPrintedThing)) return;
    }
}

// The section must be set before the modal 打印设置 window opens.
void 查阅凭证::voucher_browse_print_setup_clicked() {
    g_print_settings_section = QStringLiteral("凭证");
    shell::open_window(QStringLiteral("打印设置"), this, shell::Modality::modal);
}

void 查阅凭证::voucher_browse_close_clicked() {
    g_voucher_window_hidden = 0;
    close();
}

// The print loop lets window events through. Because of WA_DeleteOnClose, a close at that point
// would delete the window while its print methods are still running.
void 查阅凭证::closeEvent(QCloseEvent* event) {
    if (printing_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// A left press on either account box is consumed, so it opens the chart instead of reaching the
// box. Every other event goes on as usual.
bool 查阅凭证::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == 借方科目包括编辑框) {
            voucher_browse_debit_account_box_pressed();
            return true;
        }
        if (watched == 贷方科目包括编辑框) {
            voucher_browse_credit_account_box_pressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each call makes a new window, which deletes itself when closed.
void open_voucher_browser(QWidget* owner) {
    auto* window = new 查阅凭证(owner);
    window->show();
}

}  // namespace review
