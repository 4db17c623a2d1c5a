/*
 * Runs the ledger window: a dialog with a strip of controls at the top and, under it, a read-only
 * grid bound to 账页数据源. A query takes its mode from g_ledger_mode. In the detail and drill-down
 * modes it uses the book kind of the chosen account instead. It builds the page from the database,
 * reloads the matching template, which empties the data source, and writes the page with a
 * PageLook made from the row-height box and the two colours. The setting boxes write to section
 * [账页] whenever their text changes. read_settings fills them with their signals blocked, so
 * loading never writes a value back. Layout editing lets only the supervisor edit the bare
 * template, and the template is saved when the box is unchecked.
 */
#include "books/windows/ledger_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "accounts/windows/chart_window.h"
#include "books/ledger_page.h"
#include "books/ledger_query.h"
#include "books/windows/cash_bank_window.h"
#include "books/windows/ledger_grid.h"
#include "books/windows/ledger_print.h"
#include "closing/ledger_rows.h"
#include "platform/db/failure_words.h"
#include "platform/grid/cell_painter.h"
#include "platform/grid/grid_view.h"
#include "platform/text/names.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"

namespace books {

namespace {

const QString kSection = QStringLiteral("账页");
const QString kAccountPrompt = QStringLiteral("点击这里选择要查阅的科目");
const QString kGeneralMode = QStringLiteral("总账");
const QString kJournalMode = QStringLiteral("日记账");
const QString kGoodsMode = QStringLiteral("收发存");
const QString kDrillDownMode = QStringLiteral("余额表调三栏账");
const QString kDetailMode = QStringLiteral("明细账");
const QString kThreeColumnTemplate = QStringLiteral("三栏账页.grd");
const QString kJournalTemplate = QStringLiteral("日记账页.grd");
const QString kGoodsTemplate = QStringLiteral("收发存月报表.grd");
const QString kMultiColumnTemplate = QStringLiteral("多栏账页.grd");
const QString kQuantityTemplate = QStringLiteral("数量账页.grd");
const QString kDoubleClickHint = QStringLiteral("双击明细栏打开对应的记账凭证");

platform::text::OleDate make_date(int y, int m, int d) {
    platform::text::OleDate out = 0;
    platform::text::ole_from_ymd(y, m, d, out);
    return out;
}
QDate to_qdate(platform::text::OleDate d) {
    int y, m, day;
    platform::text::ymd_from_ole(d, y, m, day);
    return QDate(y, m, day);
}
platform::text::OleDate from_qdate(const QDate& d) { return make_date(d.year(), d.month(), d.day()); }

// A QPushButton in a QDialog is an auto-default button unless told otherwise. Turning that off
// stops Enter in one of the edit boxes from pressing a button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(at);
    return l;
}
QLineEdit* edit(QWidget* parent, const char* name, const QRect& at) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setGeometry(at);
    return e;
}
// name() gives the colour as "#rrggbb", which the style sheet paints as the button's face.
void paint_swatch(QPushButton* b, platform::grid::Rgb colour) {
    b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                         .arg(platform::grid::to_qcolor(colour).name()));
}

}  // namespace

// The order matters: create() uses the controls, and fit_width_to_book needs the column widths of
// the template that create() loads.
明细账窗口::明细账窗口(QWidget* owner) : QDialog(owner, shell::kOwnedWindow) {
    setObjectName(QStringLiteral("明细账窗口"));
    resize(1000, 640);
    build_controls();
    create();
    fit_width_to_book();
}

// Adds up the template's column widths (0.1 mm), converts them to pixels at the grid's DPI and
// zoom, and adds the chrome. The window only ever widens to that size, never narrows, and it is
// held to the screen's width less 16. With no columns, for example when the template didn't load,
// the sum is 0 and the width stays as it is.
void 明细账窗口::fit_width_to_book() {
    int book = 0;  // 0.1 mm
    for (int c = 1; c <= 账页数据源.column_count(); ++c) book += 账页数据源.column_width(c);
    if (book <= 0) return;
    // The table's place in the window (see resizeEvent), its frame, the
    // vertical scroll bar and the right-hand ruling.
    const int chrome = 7 + 2 * 账页表格->frameWidth() + 账页表格->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const int needed = int(std::ceil(book * platform::grid::unit_for(账页表格->logicalDpiX(), 账页表格->zoom()))) + chrome;
    int room = needed;
    if (const QScreen* s = screen()) room = std::min(room, s->availableGeometry().width() - 16);  // the frame
    if (room > width()) resize(room, height());
}

// Clears the shared mode so it does not outlive the window.
明细账窗口::~明细账窗口() { g_ledger_mode.clear(); }

// Gives every control a fixed place in the top strip. resizeEvent later stretches the strip and
// the grid and moves the sibling list and the busy notice.
void 明细账窗口::build_controls() {
    图片框1 = new QFrame(this);
    图片框1->setObjectName(QStringLiteral("图片框1"));
    图片框1->setGeometry(0, 0, 998, 70);
    QWidget* s = 图片框1;
    选择科目编辑框 = edit(s, "选择科目编辑框", {6, 6, 250, 26});
    选择科目编辑框->setText(kAccountPrompt);
    选择科目编辑框->setReadOnly(true);
    // The event filter makes a left click open the account chooser, and a mouse movement over the
    // box shows the sibling list.
    选择科目编辑框->installEventFilter(this);
    选择科目编辑框->setMouseTracking(true);
    起始日期框 = new shell::DateBox(s);
    起始日期框->setObjectName(QStringLiteral("起始日期框"));
    起始日期框->setGeometry(262, 6, 110, 26);
    起始日期框->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    截至日期框 = new shell::DateBox(s);
    截至日期框->setObjectName(QStringLiteral("截至日期框"));
    截至日期框->setGeometry(376, 6, 110, 26);
    截至日期框->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    列出 = button(s, "列出", QStringLiteral("查询"), {492, 4, 52, 30});
    导出 = button(s, "导出", QStringLiteral("导出"), {548, 4, 52, 30});
    打印 = button(s, "打印", QStringLiteral("打印"), {604, 4, 52, 30});
    页面 = button(s, "页面", QStringLiteral("页面设置"), {660, 4, 70, 30});
    关闭 = button(s, "关闭", QStringLiteral("关闭"), {734, 4, 52, 30});
    按钮1 = button(s, "按钮1", QStringLiteral("上个科目"), {6, 38, 70, 26});
    按钮2 = button(s, "按钮2", QStringLiteral("下个科目"), {80, 38, 70, 26});
    按钮3 = button(s, "按钮3", QStringLiteral("兄弟科目列表"), {154, 38, 100, 26});
    标签2 = label(s, "标签2", QStringLiteral("显示比："), {262, 40, 50, 22});
    编辑框1 = edit(s, "编辑框1", {310, 38, 40, 26});
    标签3 = label(s, "标签3", QStringLiteral("%"), {352, 40, 14, 22});
    标签7 = label(s, "标签7", QStringLiteral("行高："), {370, 40, 40, 22});
    编辑框2 = edit(s, "编辑框2", {408, 38, 40, 26});
    标签1 = label(s, "标签1", QStringLiteral("打印字体："), {454, 40, 64, 22});
    组合框1 = new QComboBox(s);
    组合框1->setObjectName(QStringLiteral("组合框1"));
    组合框1->setGeometry(518, 38, 90, 26);
    // The words before each space are a size name and the words after are a size in 0.1 mm;
    // print_font_size keeps the second word. The item's index, not its text, is stored under
    // 打印字体大小, so the order of these items must not change.
    组合框1->addItems({QStringLiteral("六号 28"), QStringLiteral("小五 31.5"), QStringLiteral("五号 36.7")});
    选择框1 = new QCheckBox(QStringLiteral("修改尺寸"), s);
    选择框1->setObjectName(QStringLiteral("选择框1"));
    选择框1->setGeometry(614, 38, 80, 26);
    冻结选择框 = new QCheckBox(QStringLiteral("冻结左栏"), s);
    冻结选择框->setObjectName(QStringLiteral("冻结选择框"));
    冻结选择框->setGeometry(694, 38, 80, 26);
    颜色选择器1 = button(s, "颜色选择器1", {}, {778, 40, 22, 22});
    颜色选择器1->setToolTip(QStringLiteral("表格线颜色"));
    颜色选择器2 = button(s, "颜色选择器2", {}, {804, 40, 22, 22});
    颜色选择器2->setToolTip(QStringLiteral("合计累计颜色"));
    // The width boxes stand in the blanks of their sentences.
    标签5 = label(s, "标签5", QStringLiteral("多栏账非固定列科目栏宽：    毫米"), {794, 4, 200, 22});
    shell::set_blanks_half_width(标签5);
    科目宽编辑框 = edit(s, "科目宽编辑框", {0, 0, 24, 24});
    shell::place_in_gap(科目宽编辑框, 标签5, 0);
    标签6 = label(s, "标签6", QStringLiteral("金额栏宽：    毫米"), {830, 40, 120, 22});
    shell::set_blanks_half_width(标签6);
    金额宽编辑框 = edit(s, "金额宽编辑框", {0, 0, 24, 24});
    shell::place_in_gap(金额宽编辑框, 标签6, 0);
    收发存隐藏无发生额栏选择框 = new QCheckBox(QStringLiteral("隐藏无发生额无结存栏"), s);
    收发存隐藏无发生额栏选择框->setObjectName(QStringLiteral("收发存隐藏无发生额栏选择框"));
    收发存隐藏无发生额栏选择框->setGeometry(830, 24, 160, 16);

    // The filter on the viewport lets mouse movement over the table hide the sibling list.
    账页表格 = new platform::grid::GridView(this);
    账页表格->setObjectName(QStringLiteral("账页表格"));
    账页表格->set_data_source(&账页数据源);
    账页表格->setMouseTracking(true);
    账页表格->viewport()->installEventFilter(this);
    账页表格->set_rulers_shown(false);
    账页表格->set_row_resize_allowed(false);
    账页表格->set_column_resize_allowed(false);
    // The data source stays read-only except while the layout is being edited.
    账页数据源.set_read_only(true);

    兄弟列表框1 = new QListWidget(this);
    兄弟列表框1->setObjectName(QStringLiteral("兄弟列表框1"));
    兄弟列表框1->setGeometry(1, 70, 240, 300);
    兄弟列表框1->hide();

    // A busy notice that ledger_query_clicked shows while a book is built. resizeEvent keeps it
    // centred.
    图片框3 = new QLabel(QStringLiteral("正在生成账页，请稍候……"), this);
    图片框3->setObjectName(QStringLiteral("图片框3"));
    图片框3->setAlignment(Qt::AlignCenter);
    图片框3->setStyleSheet(QStringLiteral("background: #fff8dc; border: 2px solid #a0a0a0;"));
    图片框3->resize(240, 60);

    // The timer runs without stopping, and every tick disarms the first press of a voucher double
    // click (see grid_pressed). A second press therefore has at most one interval to arrive, and
    // less when a tick falls soon after the first press.
    时钟1 = new QTimer(this);
    时钟1->setObjectName(QStringLiteral("时钟1"));
    setMouseTracking(true);

    connect(列出, &QPushButton::clicked, this, [this] { ledger_query_clicked(); });
    connect(关闭, &QPushButton::clicked, this, [this] { close(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { previous_account(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { next_account(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { fill_sibling_list(); });
    connect(打印, &QPushButton::clicked, this, [this] { ledger_print_clicked(); });
    connect(页面, &QPushButton::clicked, this, [this] { ledger_page_setup_clicked(); });
    connect(导出, &QPushButton::clicked, this, [this] { ledger_export_excel_clicked(); });
    connect(兄弟列表框1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { sibling_double_clicked(兄弟列表框1->row(item)); });
    connect(账页表格, &platform::grid::GridView::left_button_pressed, this,
            [this](int row, int) { grid_pressed(row); });
    connect(时钟1, &QTimer::timeout, this, [this] { clock_tick(); });
    connect(冻结选择框, &QCheckBox::clicked, this, [this] { freeze_clicked(); });
    connect(选择框1, &QCheckBox::clicked, this, [this] { layout_editing_clicked(); });
    // The raw text is saved, but the zoom is clamped to 10 to 500: "800" is saved as typed and
    // shown at 500.
    connect(编辑框1, &QLineEdit::textChanged, this, [this](const QString& text) {
        账页表格->set_zoom(std::clamp(int(platform::text::leading_number(text.trimmed())), 10, 500));
        shell::write_setting(kSection, QStringLiteral("显示缩放比"), text.trimmed());
    });
    connect(编辑框2, &QLineEdit::textChanged, this,
            [](const QString& text) { shell::write_setting(kSection, QStringLiteral("行高"), text.trimmed()); });
    connect(科目宽编辑框, &QLineEdit::textChanged, this, [](const QString& text) {
        shell::write_setting(kSection, QStringLiteral("多栏账非固定列科目宽"), text.trimmed());
    });
    connect(金额宽编辑框, &QLineEdit::textChanged, this, [](const QString& text) {
        shell::write_setting(kSection, QStringLiteral("多栏账非固定列金额宽"), text.trimmed());
    });
    // These boxes are filtered so that a mouse release selects their whole text (see eventFilter).
    for (QLineEdit* e : {编辑框1, 编辑框2, 科目宽编辑框, 金额宽编辑框}) e->installEventFilter(this);
    // activated is sent only when the user picks an item, so the setCurrentIndex call in
    // read_settings doesn't write the setting back.
    connect(组合框1, qOverload<int>(&QComboBox::activated), this, [](int index) {
        shell::write_setting(kSection, QStringLiteral("打印字体大小"), QString::number(index));
    });
    // choose_colour gives nothing when the dialog is cancelled, and the colour then stays as it
    // was.
    connect(颜色选择器1, &QPushButton::clicked, this, [this] {
        if (auto c = platform::ui::choose_colour(this, platform::grid::to_qcolor(line_colour_)))
            set_line_colour(platform::grid::to_rgb(*c));
    });
    connect(颜色选择器2, &QPushButton::clicked, this, [this] {
        if (auto c = platform::ui::choose_colour(this, platform::grid::to_qcolor(totals_colour_)))
            set_totals_colour(platform::grid::to_rgb(*c));
    });
}

// If the data set can't be connected, the program ends. Otherwise the mode sets the title, the
// dates default to 1 January of the current period's year through the end of its month, and the
// mode's template is loaded before read_settings.
void 明细账窗口::create() {
    图片框3->hide();
    收发存隐藏无发生额栏选择框->hide();
    if (!shell::connect_data_set(数据库连接1, g_set_folder)) {
        g_last_message = QStringLiteral("无法连接数据库，请与系统管理员联系！");
        platform::ui::inform(this, g_last_message);
        platform::ui::end_program();
        return;
    }
    // A drill-down from the trial balance always starts in its own mode. Further down it switches
    // to the book the drill-down asked for and queries at once.
    if (g_trial_balance_mode == 1) g_ledger_mode = kDrillDownMode;
    // This is a reference to the global, so the checks below see whatever mode is current at the
    // time they run.
    const QString& mode = g_ledger_mode;
    if (mode == kGeneralMode) {
        setWindowTitle(mode + QStringLiteral("窗口"));
    } else if (mode == kJournalMode) {
        setWindowTitle(mode + QStringLiteral("窗口      ") + kDoubleClickHint);
    } else if (mode == kGoodsMode) {
        setWindowTitle(mode + QStringLiteral("窗口      可以选择一个存货明细科目，也可选择一级科目，比如：库存商品"));
        收发存隐藏无发生额栏选择框->show();
    } else if (mode == kDrillDownMode) {
        setWindowTitle(g_drilldown_account);
        选择科目编辑框->setText(g_drilldown_account);
    } else {
        setWindowTitle(mode + QStringLiteral("窗口      ") + kDoubleClickHint);
    }
    // The sibling steps stay off until fill_sibling_list finds siblings.
    按钮1->setEnabled(false);
    按钮2->setEnabled(false);
    int y, m, d;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    起始日期框->setDate(QDate(y, 1, 1));
    截至日期框->setDate(to_qdate(closing::month_end(y, m)));
    if (mode == kJournalMode) {
        load_book_template(账页数据源, kJournalTemplate);
    } else if (mode == kGoodsMode) {
        起始日期框->setEnabled(true);
        // The goods report covers the month before the current period, and for January that month
        // lies in the previous year's data set. The window then says so and stops here, before the
        // template is loaded.
        if (m == 1) {
            g_last_message = QStringLiteral("要查询上月存货收发存情况，请到上年度帐套中查询12月份！");
            platform::ui::inform(this, g_last_message);
            return;
        }
        起始日期框->setDate(QDate(y, m - 1, 1));
        截至日期框->setDate(to_qdate(closing::month_end(y, m - 1)));
        load_book_template(账页数据源, kGoodsTemplate);
    } else {
        load_book_template(账页数据源, kThreeColumnTemplate);
    }
    read_settings();
    // Only the supervisor (role 1) sees the zoom, the print font and the layout-editing box. The
    // width boxes are left to show_width_controls.
    if (g_user_role == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{标签1, 标签2, 标签3, 编辑框1, 组合框1, 选择框1}) w->show();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{标签1, 标签2, 标签3, 编辑框1, 组合框1, 选择框1, 标签5, 标签6,
                                                          科目宽编辑框, 金额宽编辑框})
            w->hide();
    }
    if (mode == kDrillDownMode) {
        // If the drill-down asked for neither book, the mode stays the drill-down mode, and the
        // query takes the detail path that chooses the book from the account.
        if (g_drilldown_book == kGeneralMode)
            g_ledger_mode = kGeneralMode;
        else if (g_drilldown_book == kDetailMode)
            g_ledger_mode = kDetailMode;
        ledger_query_clicked();
    }
}

void 明细账窗口::read_settings() {
    {
        // The blockers keep textChanged from firing, so filling the boxes doesn't write the same
        // values back to the settings. Once they go out of scope, typing saves again.
        const QSignalBlocker b1(编辑框1), b2(编辑框2), b3(科目宽编辑框), b4(金额宽编辑框);
        编辑框1->setText(shell::read_setting(kSection, QStringLiteral("显示缩放比"), QStringLiteral("100")));
        编辑框2->setText(shell::read_setting(kSection, QStringLiteral("行高"), QStringLiteral("50")));
        科目宽编辑框->setText(shell::read_setting(kSection, QStringLiteral("多栏账非固定列科目宽"), QStringLiteral("30")));
        金额宽编辑框->setText(QStringLiteral("30"));
    }
    const int font = int(shell::read_setting_number(kSection, QStringLiteral("打印字体大小"), 1));
    // An out-of-range index leaves nothing selected. The query then reads empty text, and a print
    // font with no second word gives the font size 31.
    组合框1->setCurrentIndex(font >= 0 && font < 组合框1->count() ? font : -1);
    // The colours are stored as colour values in the settings and are turned into the Windows
    // value that Rgb holds.
    line_colour_ = platform::grid::Rgb(shell::windows_color_value(
        shell::read_setting_color(kSection, QStringLiteral("表格线颜色"), shell::color_from_windows_value(8388608))));
    totals_colour_ = platform::grid::Rgb(shell::windows_color_value(shell::read_setting_color(
        kSection, QStringLiteral("合计累计颜色"), shell::color_from_windows_value(kDefaultTotalsColour))));
    paint_swatch(颜色选择器1, line_colour_);
    paint_swatch(颜色选择器2, totals_colour_);
    // These globals are read by the query code: the limit on sub-accounts in a multi-column query,
    // and whether totals take three lines and whether empty months are hidden, where each setting
    // counts as true only when it is "真".
    g_multi_column_limit = int(shell::read_setting_number(kSection, QStringLiteral("多栏账允许查询最多科目数"), 25));
    g_multi_column_totals_three_lines =
        shell::read_setting(kSection, QStringLiteral("多栏账合计栏分3行"), QStringLiteral("真")) == QStringLiteral("真");
    g_hide_empty_months =
        shell::read_setting(kSection, QStringLiteral("不显示无内容月份"), QStringLiteral("真")) == QStringLiteral("真");
    // The setting is in milliseconds, 680 by default. An interval of at least 1 keeps a 0 or
    // negative setting from firing the timer without pause.
    时钟1->start(std::max(1, int(shell::read_setting_number(QStringLiteral("其他"), QStringLiteral("左键微调时间"), 680))));
    // The zoom is set here because the textChanged handler that would have set it was blocked.
    账页表格->set_zoom(std::clamp(int(platform::text::leading_number(编辑框1->text().trimmed())), 10, 500));
    apply_line_colour();
}

// Colours the grid lines and the text of the heading rows, at most rows 1 to 5. The min keeps the
// block inside a data source that has fewer rows.
void 明细账窗口::apply_line_colour() {
    账页表格->set_grid_line_colour(line_colour_);
    if (账页数据源.row_count() > 0)
        账页数据源.set_text_colour({1, 1, std::min(5, 账页数据源.row_count()), 账页数据源.column_count()}, line_colour_);
}

// Saves the new colour and applies it at once to the grid lines and the heading text of rows 1 to
// 4. The data rows take it at the next query.
void 明细账窗口::set_line_colour(platform::grid::Rgb colour) {
    line_colour_ = colour;
    paint_swatch(颜色选择器1, colour);
    shell::write_setting_color(kSection, QStringLiteral("表格线颜色"), platform::grid::to_qcolor(colour));
    账页表格->set_grid_line_colour(colour);
    if (账页数据源.row_count() > 0)
        账页数据源.set_text_colour({1, 1, std::min(4, 账页数据源.row_count()), 账页数据源.column_count()}, colour);
}

// Only stored and saved here: page_look reads totals_colour_, so the next query uses the new
// colour.
void 明细账窗口::set_totals_colour(platform::grid::Rgb colour) {
    totals_colour_ = colour;
    paint_swatch(颜色选择器2, colour);
    shell::write_setting_color(kSection, QStringLiteral("合计累计颜色"), platform::grid::to_qcolor(colour));
}

QString 明细账窗口::account() const { return 选择科目编辑框->text(); }

bool 明细账窗口::layout_editing() const { return 选择框1->isChecked(); }

// Hides all four width controls. Of these, only the account-width pair comes back, and only for a
// multi-column ledger seen by the supervisor. The amount-width pair always stays hidden here.
void 明细账窗口::show_width_controls(bool account_width) {
    for (QWidget* w : std::initializer_list<QWidget*>{标签5, 标签6, 科目宽编辑框, 金额宽编辑框}) w->hide();
    if (account_width && g_user_role == 1) {
        标签5->show();
        科目宽编辑框->show();
    }
}

void 明细账窗口::ledger_query_clicked() {
    // While the layout is edited the grid holds the bare template, which is
    // saved back when editing ends: no book may fill it.
    if (layout_editing()) return;
    const platform::text::OleDate start = from_qdate(起始日期框->date());
    const platform::text::OleDate end = from_qdate(截至日期框->date());
    // An empty string means the dates are accepted. Any other text is the message shown to the
    // user.
    const QString refusal = check_ledger_dates(start, end, g_current_period);
    if (!refusal.isEmpty()) {
        platform::ui::inform(this, refusal);
        return;
    }
    {
        // The box is unchecked with its signal blocked, so freeze_clicked doesn't run on the old
        // page. The new page starts unfrozen.
        const QSignalBlocker block(冻结选择框);
        冻结选择框->setChecked(false);
    }
    // Keeps the first two words of the font item: "小五 31.5" gives ["小五", "31.5"].
    g_ledger_print_font = 组合框1->currentText().split(u' ').mid(0, 2);
    // The prompt text means no account has been chosen. The chooser opens, and the user has to
    // press Query again afterwards.
    if (account().isEmpty() || account() == kAccountPrompt) {
        shell::store_and_inform(this, kNoAccountChosen);
        choose_account();
        return;
    }
    if (platform::text::has_control_characters(account())) {
        shell::store_and_inform(this, platform::text::kControlCharactersRefusal);
        return;
    }
    // The book is built on the GUI thread. repaint() draws the notice at once, because it would
    // not appear before the build ends otherwise.
    图片框3->show();
    图片框3->repaint();
    const QString& mode = g_ledger_mode;
    if (mode == kGeneralMode) {
        show_width_controls(false);
        build_three_column(true);
    } else if (mode == kJournalMode) {
        show_width_controls(false);
        build_journal_ledger();
    } else if (mode == kGoodsMode) {
        show_width_controls(false);
        收发存隐藏无发生额栏选择框->show();
        起始日期框->setEnabled(true);
        // The notice is hidden here because this early return skips the hide at the end.
        const QString goods_refusal = check_goods_report_dates(start, end);
        if (!goods_refusal.isEmpty()) {
            shell::store_and_inform(this, goods_refusal);
            图片框3->hide();
            return;
        }
        build_goods_monthly_report();
    } else {
        // In the detail and drill-down modes the account decides the book. An account that is
        // neither three-column nor multi-column gets the quantity ledger.
        const QString kind = decide_ledger_kind_for_account(数据库连接1, account());
        setWindowTitle(kind + QStringLiteral("窗口                 ") + kDoubleClickHint);
        if (kind == kThreeColumnBook) {
            show_width_controls(false);
            build_three_column(false);
        } else if (kind == kMultiColumnBook) {
            // The limit comes from the setting read in read_settings, 25 by default.
            if (too_many_multi_column_children(数据库连接1, account(), g_multi_column_limit)) {
                shell::store_and_inform(this, kTooManySubAccounts);
                图片框3->hide();
                return;
            }
            show_width_controls(true);
            build_multi_column_ledger();
        } else {
            show_width_controls(false);
            build_quantity_ledger();
        }
    }
    图片框3->hide();
}

// Builds the three-column book, or the general ledger when general is true, then reloads the
// template so no row of the previous page survives. It keeps the balance and the month-total flag
// in globals for other code and writes the page with the row height, colours and print font.
void 明细账窗口::build_three_column(bool general) {
    platform::ui::WaitCursor wait;
    ThreeColumnRequest request;
    request.account = account();
    request.general = general;
    request.year_first_day = g_start_year_first_day;
    request.start = from_qdate(起始日期框->date());
    request.end = from_qdate(截至日期框->date());
    request.period = g_current_period;
    // This book shows at least 2 decimals: with g_amount_decimals at 0 it still shows 2.
    request.decimals = std::max(2, g_amount_decimals);
    request.hide_empty_months = g_hide_empty_months != 0;
    const BookPage page = build_three_column_page(数据库连接1, request);
    g_ledger_balance = page.balance;
    g_ledger_month_total_seen = page.month_total_seen ? 1 : 0;
    load_book_template(账页数据源, kThreeColumnTemplate);
    PageLook look;
    look.row_height = int(platform::text::leading_number(编辑框2->text().trimmed()));
    look.line_colour = line_colour_;
    look.totals_colour = totals_colour_;
    look.font_size = print_font_size(g_ledger_print_font);
    look.general = general;
    write_book_page(账页数据源, page, look);
    账页表格->set_grid_line_colour(line_colour_);
}

// The request shared by the journal, quantity and multi-column books. Unlike the three-column
// book, it uses g_amount_decimals as it stands.
BookRequest 明细账窗口::book_request() const {
    BookRequest r;
    r.account = account();
    r.year_first_day = g_start_year_first_day;
    r.start = from_qdate(起始日期框->date());
    r.end = from_qdate(截至日期框->date());
    r.period = g_current_period;
    r.decimals = g_amount_decimals;
    r.quantity_decimals = g_quantity_decimals;
    r.price_decimals = g_unit_price_decimals;
    r.hide_empty_months = g_hide_empty_months != 0;
    return r;
}

// The row height is the leading number of the box, in 0.1 mm: "50" gives rows 5 mm high.
PageLook 明细账窗口::page_look() const {
    PageLook look;
    look.row_height = int(platform::text::leading_number(编辑框2->text().trimmed()));
    look.line_colour = line_colour_;
    look.totals_colour = totals_colour_;
    look.font_size = print_font_size(g_ledger_print_font);
    return look;
}

void 明细账窗口::build_journal_ledger() {
    platform::ui::WaitCursor wait;
    const BookPage page = books::build_journal_ledger(数据库连接1, book_request());
    g_ledger_balance = page.balance;
    g_ledger_month_total_seen = page.month_total_seen ? 1 : 0;
    load_book_template(账页数据源, kJournalTemplate);
    PageLook look = page_look();
    // Each template puts its period line in its own column: 7 here, 6 in the quantity ledger, 1 in
    // the multi-column ledger.
    look.period_column = 7;
    write_book_page(账页数据源, page, look);
    账页表格->set_grid_line_colour(line_colour_);
}

void 明细账窗口::build_quantity_ledger() {
    platform::ui::WaitCursor wait;
    const BookPage page = books::build_quantity_ledger(数据库连接1, book_request());
    g_ledger_month_total_seen = page.month_total_seen ? 1 : 0;
    load_book_template(账页数据源, kQuantityTemplate);
    PageLook look = page_look();
    look.period_column = 6;
    // The quantity template has no direction column to centre.
    look.direction_column = false;
    write_book_page(账页数据源, page, look);
    账页表格->set_grid_line_colour(line_colour_);
}

void 明细账窗口::build_multi_column_ledger() {
    platform::ui::WaitCursor wait;
    MultiColumnRequest r;
    // Fills the BookRequest part of the multi-column request from the shared request, leaving
    // three_lines to be set next.
    static_cast<BookRequest&>(r) = book_request();
    r.three_lines = g_multi_column_totals_three_lines != 0;
    const MultiColumnPage page = books::build_multi_column_ledger(数据库连接1, r);
    g_ledger_balance = page.balance;
    g_ledger_month_total_seen = page.month_total_seen ? 1 : 0;
    load_book_template(账页数据源, kMultiColumnTemplate);
    账页数据源.set_text_colour({1, 1, 4, 账页数据源.column_count()}, line_colour_);
    // The box holds millimetres and the columns take 0.1 mm, so "30" gives columns 300 wide.
    insert_multi_column_headings(账页数据源, page.debit_headings, page.credit_headings,
                                 int(platform::text::leading_number(科目宽编辑框->text().trimmed()) * 10));
    PageLook look = page_look();
    look.period_column = 1;
    write_book_page(账页数据源, page, look);
    账页表格->set_grid_line_colour(line_colour_);
}

// The report covers one month, the month of the start date, so the end date isn't used here.
void 明细账窗口::build_goods_monthly_report() {
    platform::ui::WaitCursor wait;
    GoodsRequest r;
    r.account = account();
    const QDate month = 起始日期框->date();
    r.year = month.year();
    r.month = month.month();
    r.hide_idle = 收发存隐藏无发生额栏选择框->isChecked();
    r.decimals = g_amount_decimals;
    r.quantity_decimals = g_quantity_decimals;
    r.price_decimals = g_unit_price_decimals;
    const GoodsReport report = books::build_goods_monthly_report(数据库连接1, r);
    load_book_template(账页数据源, kGoodsTemplate);
    write_goods_report(账页数据源, report, page_look());
    账页表格->set_grid_line_colour(line_colour_);
}

void 明细账窗口::ledger_print_clicked() { print_ledger_page(账页数据源, this); }

// Points the print settings window at section [账页] before opening it, so it edits the values
// print_ledger_page reads.
void 明细账窗口::ledger_page_setup_clicked() {
    g_print_settings_section = kSection;
    shell::open_window(QStringLiteral("打印设置"), this, shell::Modality::modal);
}

void 明细账窗口::ledger_export_excel_clicked() { export_ledger_page(账页数据源, this); }

// The chooser runs modal, and the chosen account comes back through g_picked_account. The journal
// picks from the cash and bank accounts and has no sibling list.
void 明细账窗口::choose_account() {
    {
        platform::ui::WaitCursor wait;
        if (g_ledger_mode == kJournalMode)
            open_cash_bank_window(this);
        else
            accounts::open_chart_window(this);
    }
    选择科目编辑框->setText(g_picked_account);
    起始日期框->setFocus();
    if (g_ledger_mode != kJournalMode) fill_sibling_list();
}

// Lists the accounts under g_selected_account_parent. The previous and next steps are enabled only
// when the list has at least one name; an empty list is hidden again.
void 明细账窗口::fill_sibling_list() {
    兄弟列表框1->clear();
    兄弟列表框1->show();
    按钮1->setEnabled(true);
    按钮2->setEnabled(true);
    const QStringList names = sibling_accounts(数据库连接1, g_selected_account_parent);
    if (names.isEmpty()) {
        兄弟列表框1->hide();
        按钮1->setEnabled(false);
        按钮2->setEnabled(false);
        return;
    }
    兄弟列表框1->addItems(names);
}

void 明细账窗口::sibling_double_clicked(int row) {
    if (layout_editing()) return;
    QListWidgetItem* item = 兄弟列表框1->item(row);
    if (!item || item->text().isEmpty()) return;
    选择科目编辑框->setText(item->text());
    兄弟列表框1->hide();
    ledger_query_clicked();
}

// The position is the selected item's row, or else the row whose text matches the account box. The
// target is clamped to the list: with 5 names at row 4, next stays at row 4 and queries the same
// account again. When neither is found the position is -1, so both steps land on row 0.
void 明细账窗口::step_sibling(int step) {
    if (layout_editing()) return;
    const int count = 兄弟列表框1->count();
    if (count == 0) return;
    int at = -1;
    QListWidgetItem* selected = 兄弟列表框1->currentItem();
    if (selected && selected->isSelected() && !selected->text().isEmpty()) {
        at = 兄弟列表框1->row(selected);
    } else {
        for (int i = 0; i < count; ++i)
            if (兄弟列表框1->item(i)->text() == account()) {
                at = i;
                break;
            }
    }
    const int target = std::clamp(at + step, 0, count - 1);
    兄弟列表框1->setCurrentRow(target);
    选择科目编辑框->setText(兄弟列表框1->item(target)->text());
    兄弟列表框1->hide();
    ledger_query_clicked();
}

void 明细账窗口::previous_account() { step_sibling(-1); }
void 明细账窗口::next_account() { step_sibling(1); }

void 明细账窗口::mouse_over_account_box() {
    if (g_ledger_mode == kJournalMode || layout_editing()) {
        兄弟列表框1->hide();
        return;
    }
    // The list shows only when it has at least two names; a lone sibling isn't worth the popup.
    QListWidgetItem* second = 兄弟列表框1->item(1);
    if (second && !second->text().isEmpty()) 兄弟列表框1->show();
}

void 明细账窗口::mouse_elsewhere() { 兄弟列表框1->hide(); }

// Opens the voucher behind a detail row on a double press. A first press only arms the click, and
// the timer disarms it at its next tick. The general ledger and the goods report have no voucher
// links.
void 明细账窗口::grid_pressed(int row) {
    if (g_ledger_mode == kGoodsMode || g_ledger_mode == kGeneralMode) return;
    if (g_ledger_click_armed == 0) {
        g_ledger_click_armed = 1;
        return;
    }
    // Rows 1 to 4 are headings. Column 4 holds the voucher number, and a row without one has no
    // voucher.
    if (row <= 4 || 账页数据源.text(row, 4).isEmpty()) return;
    int y, m, d;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    platform::text::OleDate date = 0;
    // Columns 1 and 2 hold the month and day, and the year is that of the current period. If they
    // don't form a date, nothing opens.
    if (!platform::text::ole_from_ymd(y, 账页数据源.text(row, 1).toInt(), 账页数据源.text(row, 2).toInt(), date)) return;
    // The voucher window reads which voucher to show from these globals.
    g_open_voucher_date = date;
    g_open_voucher_number = 账页数据源.text(row, 4);
    g_open_voucher_page = 1;
    g_voucher_new_entry_mode = 0;
    g_open_voucher_request = 1;
    g_voucher_window_hidden = 0;
    if (isModal()) {
        // The journal of the menu is modal: a voucher window of the main
        // window would open behind it, blocked until it closed. The voucher
        // is then the journal's own window, modal over it; closing it returns
        // to the journal.
        shell::open_window(QStringLiteral("凭证窗口"), this, shell::Modality::modal);
    } else {
        shell::open_window(QStringLiteral("凭证窗口"), parentWidget(), shell::Modality::modeless);
    }
    g_ledger_click_armed = 0;
}

void 明细账窗口::clock_tick() { g_ledger_click_armed = 0; }

// Checked: freezes the first 5 columns and the 4 heading rows, and the title is re-merged over
// those columns only (or over fewer when the page is narrower), so it stays in view while
// scrolling. Unchecked: the title spans every column again and no column is frozen.
void 明细账窗口::freeze_clicked() {
    auto& ds = 账页数据源;
    if (ds.row_count() == 0) return;
    if (冻结选择框->isChecked()) {
        ds.split(1, 1);
        ds.merge({1, 1, 1, std::min(5, ds.column_count())});
        ds.set_alignment({1, 1, 1, 1}, platform::grid::alignment::kMiddleCentre);
        ds.set_heading_columns(5);
        ds.set_heading_rows(4);
    } else {
        ds.merge({1, 1, 1, ds.column_count()});
        ds.set_alignment({1, 1, 1, 1}, platform::grid::alignment::kMiddleCentre);
        ds.set_heading_rows(4);
        ds.set_heading_columns(0);
    }
}

// Checking loads the bare template of the last book into an editable grid with rulers and
// resizable rows and columns. Unchecking locks the grid again, cuts it back to the template's
// rows, saves it to its file and gives back the controls it shut.
void 明细账窗口::layout_editing_clicked() {
    // The template is shared by every later opening: only the supervisor
    // may change it, whatever state the check box was put in.
    if (g_user_role != 1) {
        const QSignalBlocker block(选择框1);
        选择框1->setChecked(false);
        return;
    }
    // Every way to a book is shut while the layout is edited: the query, the
    // account box, the sibling steps and the sibling list.
    const std::initializer_list<QWidget*> book_entries{列出, 选择科目编辑框, 按钮1, 按钮2, 按钮3, 兄弟列表框1};
    if (选择框1->isChecked()) {
        entries_enabled_.clear();
        // The states are recorded in the order of book_entries, which is the order they are given
        // back in below.
        for (QWidget* w : book_entries) entries_enabled_.push_back(w->isEnabled());
        for (QWidget* w : book_entries) w->setEnabled(false);
        兄弟列表框1->hide();
        冻结选择框->hide();
        load_book_template(账页数据源, g_ledger_template);
        // The row count at load time marks where the template ends, so rows added while editing
        // can be cut off before saving.
        template_rows_ = 账页数据源.row_count();
        账页表格->set_rulers_shown(true);
        账页数据源.set_read_only(false);
        账页表格->set_row_resize_allowed(true);
        账页表格->set_column_resize_allowed(true);
        platform::ui::inform(this, QStringLiteral("修改后去掉勾会自动保存。"));
        return;
    }
    账页表格->set_rulers_shown(false);
    账页数据源.set_read_only(true);
    账页表格->set_row_resize_allowed(false);
    账页表格->set_column_resize_allowed(false);
    // A template holds headings only: rows beyond those it was loaded with
    // never reach the file.
    if (账页数据源.row_count() > template_rows_)
        账页数据源.delete_rows(template_rows_ + 1, 账页数据源.row_count() - template_rows_);
    const QString file = book_template_path(g_ledger_template);
    if (账页数据源.save_file(file))
        platform::ui::inform(this, QStringLiteral("保存成功。"));
    else
        platform::ui::show_error(this,
                                 platform::db::with_failure_words(QStringLiteral("保存失败。"),
                                                                  platform::db::folder_write_problem(QFileInfo(file).absolutePath())),
                                 QStringLiteral("信息"));
    // The ways to a book come back as they were (the steps as the sibling
    // list left them); the query and the account box always.
    size_t i = 0;
    // The recorded states are handed back by position. Any control without a recorded state is
    // enabled.
    for (QWidget* w : book_entries) w->setEnabled(i < entries_enabled_.size() ? entries_enabled_[i++] : true);
    列出->setEnabled(true);
    选择科目编辑框->setEnabled(true);
    冻结选择框->show();
}

// The grid sits below the strip, 7 px narrower than the window, leaving 30 px below it.
// fit_width_to_book counts the same 7 px.
void 明细账窗口::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height(), s = 图片框1->height();
    账页表格->setGeometry(1, s, std::max(0, w - 7), std::max(0, h - s - 30));
    图片框1->resize(std::max(0, w - 2), s);
    兄弟列表框1->move(兄弟列表框1->x(), s);
    图片框3->move((w - 图片框3->width()) / 2, (h - 图片框3->height()) / 2);
}

bool 明细账窗口::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 选择科目编辑框) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && 选择科目编辑框->isEnabled()) {
            choose_account();
            return true;
        }
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) mouse_over_account_box();
    } else if (watched == 账页表格->viewport()) {
        if (event->type() == QEvent::MouseMove) mouse_elsewhere();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The selection is deferred to after QLineEdit handles the release itself, because that
        // handling would otherwise place the cursor and drop the selection.
        if (auto* e = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Mouse tracking is on for the dialog, so moving anywhere outside the account box hides the
// sibling list even with no button held.
void 明细账窗口::mouseMoveEvent(QMouseEvent* event) {
    mouse_elsewhere();
    QDialog::mouseMoveEvent(event);
}

// A modal window runs its own loop and is deleted when that loop ends. A modeless one deletes
// itself on close. grid_pressed checks isModal to decide where the voucher opens.
void open_ledger_window(QWidget* owner) {
    if (shell::requested_modality() == shell::Modality::modal) {
        auto* window = new 明细账窗口(owner);
        platform::ui::exec_dialog(*window);
        delete window;
        return;
    }
    auto* window = new 明细账窗口(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}  // namespace books
