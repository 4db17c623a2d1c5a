/*
 * Builds and runs the statements window: a list of template names from the 自定义 folder and two grid
 * data sources loaded from the same template, one shown as the statement and one holding its
 * formulas. Generating checks the request, builds the trial balance for the month, then walks the
 * formula grid to fill the report grid; the trial-balance listing also appends one row per account
 * and a footer. Much state lives in globals (report name, last generated report and month, listing
 * mode, the balance query's filter), so handlers set and reset them in a fixed order. Edit mode
 * lays the formula grid over the report grid and saves it back to the template when switched off.
 */
#include "statements/windows/statements_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>

#include "accounts/opening_balances.h"
#include "platform/db/failure_words.h"
#include "platform/grid/cell_format.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_print.h"
#include "platform/text/clock.h"
#include "platform/text/formula_help.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/window_openers.h"
#include "shell/windows/workbook_export.h"
#include "statements/statements_generation.h"
#include "statements/trial_balance.h"
#include "statements/windows/grid_cells.h"

namespace statements {

namespace {

using platform::grid::Block;
namespace align = platform::grid::alignment;

const QString kOtherCaption = QStringLiteral(
    "         可用‘菜单：报表\\编辑报表’新建你的报表存放在目录：‘\\Kvdata\\report\\自定义\\’下面调用；"
    "报表不平可结合余额表数字分析修改取数公式");
const QString kListingCaption = QStringLiteral("         双击余额表科目打开对应账簿");
const QString kReportSection = QStringLiteral("报表");
const QString kListingSection = QStringLiteral("科目余额表");
const QString kInfo = QStringLiteral("信息");

// Holds the one open window; QPointer turns null when the window is deleted on close, so
// open_statements_window then builds a new one.
QPointer<StatementsWindow> g_window;

}  // namespace

// ------------------------------------------------------------------ the formula help window

class 报表公式 : public QWidget {
public:
    // A top-level window kept above others and deleted on close, showing the formula help
    // read-only; each 公式 click creates a fresh one.
    explicit 报表公式(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("报表公式"));
        setWindowTitle(QStringLiteral("报表公式"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(640, 560);
        auto* title = shell::place<QLabel>(this, QStringLiteral("标签2"), QRect(10, 8, 620, 24));
        title->setText(QStringLiteral("报表公式使用说明"));
        auto* text = shell::place<QPlainTextEdit>(this, QStringLiteral("编辑框1"), QRect(10, 36, 620, 514));
        text->setReadOnly(true);
        text->setPlainText(platform::text::report_formula_help_text());
    }
};

// ------------------------------------------------------------------ the window

namespace {

QString templates_folder() { return shell::get_run_dir() + QStringLiteral("Kvdata/report/自定义/"); }

// The template files, whatever the case of their ending (".grd", ".GRD").
QStringList template_files() {
    // Without QDir::CaseSensitive in the flags, the name filter matches the ending in any case.
    return QDir(templates_folder()).entryList({QStringLiteral("*.grd")}, QDir::Files | QDir::NoDotAndDotDot);
}

}  // namespace

QString StatementsWindow::template_path(const QString& name) {
    // The listed file's own name: "<name>.grd", else the file that differs
    // from it only in the case of its ending.
    const QString own = name + QStringLiteral(".grd");
    // When "<name>.grd" is absent, a listed file of the same length that starts with name is
    // taken, which can only be name plus a differently cased ending; e.g. "A" finds "A.GRD". If
    // nothing matches, the lowercase path is returned anyway.
    if (!QFileInfo::exists(templates_folder() + own))
        for (const QString& file : template_files())
            if (file.size() == own.size() && file.startsWith(name)) return templates_folder() + file;
    return templates_folder() + own;
}

// Geometry set here is only the starting layout; statements_window_resized re-fits it. Both data
// sources start read-only, and only edit mode unlocks the formula one.
StatementsWindow::StatementsWindow(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    setObjectName(QStringLiteral("资产负债表"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 680);
    图片框1 = shell::place<QFrame>(this, QStringLiteral("图片框1"), QRect(0, 0, 998, 64));
    图片框2 = shell::place<QFrame>(this, QStringLiteral("图片框2"), QRect(0, 64, 998, 600));
    图片框3 = shell::place<QLabel>(图片框2, QStringLiteral("图片框3"), QRect(400, 250, 200, 40));
    图片框3->setText(QStringLiteral("正在生成报表，请稍候……"));
    图片框3->setAlignment(Qt::AlignCenter);
    时钟1 = shell::named(new QTimer(this), QStringLiteral("时钟1"));

    QWidget* bar = 图片框1;
    标签1 = shell::place_label(bar, QStringLiteral("标签1"), QStringLiteral("生成期间："), QRect(8, 8, 70, 22));
    年份编辑框 = shell::place<QLineEdit>(bar, QStringLiteral("年份编辑框"), QRect(78, 8, 48, 22));
    透明标签1 = shell::place_label(bar, QStringLiteral("透明标签1"), QStringLiteral("年"), QRect(128, 8, 16, 22));
    月份编辑框 = shell::place<QLineEdit>(bar, QStringLiteral("月份编辑框"), QRect(146, 8, 30, 22));
    透明标签2 = shell::place_label(bar, QStringLiteral("透明标签2"), QStringLiteral("月"), QRect(178, 8, 16, 22));
    组合框1 = shell::place<QComboBox>(bar, QStringLiteral("组合框1"), QRect(200, 8, 170, 22));
    标签2 = shell::place_label(bar, QStringLiteral("标签2"), QStringLiteral("显示：    %"), QRect(376, 8, 90, 22));
    编辑框1 = shell::place<QLineEdit>(bar, QStringLiteral("编辑框1"), QRect(412, 8, 34, 22));
    计算按钮 = shell::place_button(bar, QStringLiteral("计算按钮"), QStringLiteral("生成"), QRect(470, 6, 60, 26));
    打印按钮 = shell::place_button(bar, QStringLiteral("打印按钮"), QStringLiteral("打印"), QRect(534, 6, 60, 26));
    页面 = shell::place_button(bar, QStringLiteral("页面"), QStringLiteral("页面"), QRect(598, 6, 60, 26));
    按钮1 = shell::place_button(bar, QStringLiteral("按钮1"), QStringLiteral("导出EXCEL"), QRect(662, 6, 80, 26));
    关闭按钮 = shell::place_button(bar, QStringLiteral("关闭按钮"), QStringLiteral("关闭"), QRect(746, 6, 60, 26));
    按钮2 = shell::place_button(bar, QStringLiteral("按钮2"), QStringLiteral("公式"), QRect(810, 6, 60, 26));
    标签7 = shell::place_label(bar, QStringLiteral("标签7"), QStringLiteral("行高："), QRect(8, 36, 40, 22));
    编辑框2 = shell::place<QLineEdit>(bar, QStringLiteral("编辑框2"), QRect(48, 36, 40, 22));
    标签3 = shell::place_label(bar, QStringLiteral("标签3"), QStringLiteral("明细栏："), QRect(96, 36, 56, 22));
    颜色选择器1 = shell::place_button(bar, QStringLiteral("颜色选择器1"), QString(), QRect(152, 36, 40, 22));
    选择框1 = shell::place<QCheckBox>(bar, QStringLiteral("选择框1"), QRect(470, 36, 140, 22));
    选择框1->setText(QStringLiteral("修改尺寸、公式"));
    标签4 = shell::place_label(bar, QStringLiteral("标签4"), QStringLiteral("修改后去掉√保存"), QRect(612, 36, 130, 22));

    报表数据源 = shell::named(new platform::grid::DataSource(this), QStringLiteral("报表数据源"));
    报表公式数据源 = shell::named(new platform::grid::DataSource(this), QStringLiteral("报表公式数据源"));
    报表表格 = shell::place<platform::grid::GridView>(图片框2, QStringLiteral("报表表格"), QRect(60, 11, 878, 580));
    // The formula grid shares the report grid's parent and size but stays hidden until edit mode
    // moves it over the report grid.
    报表公式表格 = shell::place<platform::grid::GridView>(图片框2, QStringLiteral("报表公式表格"), QRect(0, 11, 878, 580));
    报表表格->set_data_source(报表数据源);
    报表公式表格->set_data_source(报表公式数据源);
    报表公式表格->hide();
    报表数据源->set_read_only(true);
    报表公式数据源->set_read_only(true);

    connect(组合框1, &QComboBox::textActivated, this, &StatementsWindow::statements_report_selected);
    connect(计算按钮, &QPushButton::clicked, this, &StatementsWindow::statements_generate_clicked);
    connect(打印按钮, &QPushButton::clicked, this, &StatementsWindow::statements_print_clicked);
    connect(页面, &QPushButton::clicked, this, &StatementsWindow::statements_page_clicked);
    connect(按钮1, &QPushButton::clicked, this, &StatementsWindow::statements_export_clicked);
    connect(关闭按钮, &QPushButton::clicked, this, &QWidget::close);
    connect(按钮2, &QPushButton::clicked, this, [this] { (new 报表公式(this))->show(); });
    connect(选择框1, &QCheckBox::clicked, this, &StatementsWindow::statements_edit_mode_clicked);
    connect(报表表格, &platform::grid::GridView::left_button_pressed, this, &StatementsWindow::statements_grid_pressed);
    // The timer runs continuously from creation; each tick clears the pending-click flag, so two
    // grid presses between ticks count as a double click.
    connect(时钟1, &QTimer::timeout, this, &StatementsWindow::statements_click_timer_ticked);
    connect(颜色选择器1, &QPushButton::clicked, this, [this] {
        const auto picked = platform::ui::choose_colour(this, platform::grid::to_qcolor(detail_colour_));
        if (picked) statements_colour_changed(platform::grid::to_rgb(*picked));
    });
    // A zoom outside 10 to 500 is not applied, but the typed text is saved all the same.
    connect(编辑框1, &QLineEdit::textChanged, this, [this](const QString& text) {
        const int zoom = int(platform::text::leading_number(text));
        if (zoom >= 10 && zoom <= 500) {
            报表表格->set_zoom(zoom);
            报表公式表格->set_zoom(zoom);
        }
        shell::write_setting(kReportSection, QStringLiteral("显示缩放比"), text.trimmed());
    });
    connect(编辑框2, &QLineEdit::textChanged, this,
            [](const QString& text) { shell::write_setting(kListingSection, QStringLiteral("行高"), text.trimmed()); });
    // The filter makes a click select each box's whole text and, on key release, moves from year
    // to month and checks the month's range.
    for (QLineEdit* box : {年份编辑框, 月份编辑框, 编辑框1, 编辑框2}) box->installEventFilter(this);
    statements_window_created();
}

// Resets the global listing mode, which report selection and generation also set, so it does not
// stay 1 after the window is gone.
StatementsWindow::~StatementsWindow() { g_trial_balance_mode = 0; }

bool StatementsWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::MouseButtonPress) {
        // The select is posted with zero delay so it runs after the line edit has handled the
        // press, which would otherwise place the cursor and drop the selection.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (box && event->type() == QEvent::KeyRelease) {
        // Four UTF-8 bytes means four single-byte characters, such as four typed digits; a CJK
        // character takes three bytes and never triggers the jump.
        if (box == 年份编辑框 && box->text().toUtf8().size() == 4) 月份编辑框->setFocus();
        if (box == 月份编辑框) {
            const double m = platform::text::leading_number(box->text());
            // A month outside 1 to 12, with a small tolerance at the bounds, is cleared: "13" and
            // "0" go, "12" stays, and an empty box is left alone.
            if (!box->text().isEmpty() && (m < 1 - 1e-7 || m > 12 + 1e-7)) box->clear();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatementsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    statements_window_resized();
}

void StatementsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Every activation blanks the report grid's formula cells again through clear_formula_cells.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) clear_formula_cells();
}

void StatementsWindow::statements_window_resized() {
    const int w = width(), h = height();
    图片框1->resize(w - 2, 图片框1->height());
    // The button bar keeps its height and the grid area takes the window height less 80 pixels.
    图片框2->setGeometry(0, 图片框1->height(), w - 2, h - 80);
    图片框3->move((w - 图片框3->width()) / 2, 图片框2->height() / 2 - 50 - 图片框3->height() / 2);
    const int gw = 图片框2->width() - 120, gh = 图片框2->height() - 11;
    // The report grid is 120 pixels narrower than its area and centred; at width 1000 the area is
    // 998, gw = 878 and x = (1000 − 878) / 2 = 61.
    报表表格->setGeometry((w - gw) / 2, 11, gw, gh);
    if (选择框1->isChecked()) 报表公式表格->setGeometry(报表表格->geometry());
    else 报表公式表格->setGeometry(w, 11, gw, gh);
}

void StatementsWindow::set_listing_controls(bool listing) {
    // Row height and detail colour concern only the listing, so these four controls show only for
    // it; the caption adds the hint that fits the kind of report.
    for (QWidget* c : std::initializer_list<QWidget*>{编辑框2, 标签7, 标签3, 颜色选择器1}) c->setVisible(listing);
    setWindowTitle(g_report_name + (listing ? kListingCaption : kOtherCaption));
}

void StatementsWindow::load_template(const QString& name) {
    // Both grids load the same template: the report grid is blanked of formulas and becomes the
    // page to fill, while the formula grid keeps them as the source for fill_formula_cells.
    报表数据源->delete_all_rows();
    报表数据源->load_file(template_path(name));
    报表公式数据源->load_file(template_path(name));
    clear_formula_cells();
}

void StatementsWindow::clear_formula_cells() {
    // Wraps the report data source as a CellTable so the shared formula code can blank it; the
    // redraw shows the result.
    GridCells cells(*报表数据源);
    statements::clear_formula_cells(cells);
    报表数据源->redraw();
}

void StatementsWindow::set_colour_button(int colour) {
    detail_colour_ = colour;
    颜色选择器1->setStyleSheet(QStringLiteral("background-color: %1").arg(platform::grid::to_qcolor(colour).name()));
}

void StatementsWindow::statements_window_created() {
    QStringList names;
    // Names drop the four-character ending, so "X.grd" and "X.GRD" both give "X" and the duplicate
    // is removed below.
    for (const QString& file : template_files()) names << file.left(file.size() - 4);
    names.removeDuplicates();  // "X.grd" beside "X.GRD"
    names.sort();
    组合框1->clear();
    组合框1->addItems(names);
    // Opening always starts on the balance sheet with nothing generated, so the first 生成 sends a
    // request marked as not yet generated.
    g_report_name = kBalanceSheetName;
    g_report_last_name = kBalanceSheetName;
    组合框1->setCurrentIndex(组合框1->findText(g_report_name));
    g_report_generated = 0;
    load_template(g_report_name);
    set_listing_controls(false);

    int year = 0, month = 0, day = 0;
    platform::text::ymd_from_ole(g_current_period, year, month, day);
    年份编辑框->setText(QString::number(year));
    // The month shown is the one before the period's month, e.g. a May period gives 4; January
    // stays 1 with the year unchanged.
    月份编辑框->setText(QString::number(month == 1 ? 1 : month - 1));
    图片框3->hide();
    月份编辑框->setFocus();

    编辑框1->setText(shell::read_setting(kReportSection, QStringLiteral("显示缩放比"), QStringLiteral("100")));
    编辑框2->setText(shell::read_setting(kListingSection, QStringLiteral("行高"), QStringLiteral("50")));
    g_trial_balance_detail_colour =
        int(shell::read_setting_number(kListingSection, QStringLiteral("明细栏颜色"), shell::kTrialBalanceDetailColour));
    set_colour_button(g_trial_balance_detail_colour);
    // The interval comes from settings with 680 ms as default and is kept at least 1, so a zero or
    // negative setting still gives a running timer.
    时钟1->start(std::max(1, int(shell::read_setting_number(QStringLiteral("其他"), QStringLiteral("左键微调时间"), 680))));
    const int zoom = int(platform::text::leading_number(编辑框1->text()));
    if (zoom >= 10 && zoom <= 500) {
        报表表格->set_zoom(zoom);
        报表公式表格->set_zoom(zoom);
    }
    // The edit-mode box and its hint show only for role 1.
    选择框1->setVisible(g_user_role == 1);
    标签4->setVisible(g_user_role == 1);
    // A negative purge result is reported, but the window still opens and lays itself out.
    if (purge_parent_rows_from_detail_ledger(shell::current_connection()) < 0)
        shell::store_and_inform(this, kPurgeFailed);
    statements_window_resized();
}

void StatementsWindow::statements_report_selected(const QString& name) {
    g_report_name = name;
    load_template(name);
    // The blank template is shown now, whichever statement was shown before:
    // the next 生成 fills it, also for the statement and month just made.
    g_report_generated = 0;
    // The mode follows the chosen name at once, not only after 生成.
    g_trial_balance_mode = name == kTrialBalanceListingName ? 1 : 0;
}

// Works in a fixed order: check the request; for the listing, ask for its filter in a modal
// window; reload the blank template; build the trial balance; record what was generated; fill the
// report grid from the formula grid. A refusal hides the busy label and returns before the grid is
// touched.
void StatementsWindow::statements_generate_clicked() {
    if (选择框1->isChecked()) return;  // edit mode: 生成 is disabled
    shell::Connection& c = shell::current_connection();
    // The request carries the last generated report, year and month, so check_generate can compare
    // the new request with them.
    GenerateRequest request{年份编辑框->text(), 月份编辑框->text(), g_report_name, g_report_generated == 1,
                            g_report_last_name, g_report_last_year, g_report_last_month};
    // The carried-forward test is passed as a callback, so check_generate decides whether the
    // database is asked at all.
    const GenerateCheck check =
        check_generate(request, g_current_period, g_start_date, [&] { return shell::year_carried_forward(c); });
    if (check.verdict != GenerateVerdict::Generate) {
        图片框3->hide();
        // An information message is stored and shown through store_and_inform; any other non-empty
        // message shows plainly, and an empty one shows nothing.
        if (check.information) shell::store_and_inform(this, check.message);
        else if (!check.message.isEmpty()) platform::ui::show_plain(this, check.message);
        return;
    }
    const bool listing = g_report_name == kTrialBalanceListingName;
    g_trial_balance_mode = listing ? 1 : 0;
    set_listing_controls(listing);
    if (listing) {
        // The flag is zeroed before the modal query window opens; if it reads 1 afterwards,
        // generation stops before the template is reloaded.
        g_balance_query_cancelled = 0;
        shell::open_window(QStringLiteral("科目余额表查询"), this, shell::Modality::modal);
        if (g_balance_query_cancelled == 1) return;
    }
    load_template(g_report_name);
    图片框3->show();
    图片框3->repaint();
    // No path returns between here and restoreOverrideCursor below, so the wait cursor is always
    // lifted.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BalanceFilter filter;
    if (listing) {
        // An empty account becomes "[全部]", and an empty class path leaves the filter's classes
        // unset.
        filter.account = g_balance_query_account.isEmpty() ? QStringLiteral("[全部]") : g_balance_query_account;
        filter.with_leaf_accounts = g_balance_query_with_leaf_accounts == 1;
        if (!g_balance_query_class_path.isEmpty()) filter.classes = classes_from_path(g_balance_query_class_path);
    }
    build_statement_trial_balance(c, check.year, check.month, filter);
    g_report_generated = 1;
    // The last year and month are stored trimmed, while the formula context below gets the
    // untrimmed texts.
    g_report_last_year = 年份编辑框->text().trimmed();
    g_report_last_month = 月份编辑框->text().trimmed();

    GridCells formulas(*报表公式数据源), report(*报表数据源);
    FormulaContext ctx;
    ctx.year_text = 年份编辑框->text();
    ctx.month_text = 月份编辑框->text();
    ctx.company = g_company_name;
    ctx.figures = trial_balance_lookup(c);
    // Formulas are read from the formula grid, and their results are written to the report grid
    // through ctx.cells.
    ctx.cells = &report;
    if (listing) {
        // Cell (2,2) states the listing's scope; with no class path chosen, the full path of all
        // five classes is used.
        报表数据源->set_text(2, 2, listing_scope_text(filter.account, g_balance_query_class_path.isEmpty()
                                                                       ? QStringLiteral("/资产类/负债类/权益类/成本类/损益类")
                                                                       : g_balance_query_class_path));
        报表数据源->set_alignment({2, 2, 1, 1}, align::kMiddleLeft);
        fill_formula_cells(formulas, report, ctx, true);
        fill_listing();
    } else {
        fill_formula_cells(formulas, report, ctx);
    }
    报表数据源->redraw();
    g_report_last_name = g_report_name;
    图片框3->hide();
    QApplication::restoreOverrideCursor();
}

// Appends one row per listing row after the template's rows. Each row is bordered over columns 2
// to 12 and gets its texts from column 2 on; the footer, fonts and hidden column pairs follow. A
// row-height text that reads as 0 or less keeps the template's height. Accounts containing a
// backslash get the detail colour, which statements_colour_changed later finds by comparing
// colours.
void StatementsWindow::fill_listing() {
    platform::grid::DataSource& ds = *报表数据源;
    const int columns = ds.column_count();
    const int height = int(platform::text::leading_number(编辑框2->text()));
    const auto rows = trial_balance_listing_rows(shell::current_connection(), g_balance_query_hide_zero == 1);
    const int first = ds.row_count() + 1;
    ds.append_rows(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = first + int(i);
        if (height > 0) ds.set_row_height(r, 1, height);
        ds.add_lines({r, 2, 1, 11}, platform::grid::lines::kAllStraight);
        const QStringList texts = listing_row_texts(rows[i], g_amount_decimals);
        // Texts stop at the grid's last column: with 12 columns, texts 0 to 10 fill columns 2 to
        // 12 and any further text is dropped.
        for (int c = 0; c < texts.size() && c + 2 <= columns; ++c) ds.set_text(r, c + 2, texts[c]);
        ds.set_alignment({r, 2, 1, 1}, align::kMiddleLeft);
        for (int c : {3, 5, 11}) ds.set_alignment({r, c, 1, 1}, align::kMiddleCentre);
        for (int c : {4, 6, 7, 8, 9, 10, 12}) ds.set_alignment({r, c, 1, 1}, align::kMiddleRight);
        if (rows[i].account.contains(u'\\')) ds.set_back_colour({r, 2, 1, 11}, g_trial_balance_detail_colour);
    }
    append_trial_balance_footer();
    // Fonts cover rows 5 to the last, a span of row_count − 4 rows, so template rows 1 to 4 keep
    // theirs.
    if (ds.row_count() >= 5) {
        ds.set_font_name({5, 1, ds.row_count() - 4, columns}, QStringLiteral("宋体"));
        ds.set_font_size({5, 1, ds.row_count() - 4, columns}, 31);
    }
    const std::array<int, 4> shown = {g_balance_query_show_opening, g_balance_query_show_month_opening,
                                      g_balance_query_show_month_movement, g_balance_query_show_year_movement};
    // Each group left unchosen hides a pair of columns by zero width: g = 0 hides 3 and 4, g = 1
    // hides 5 and 6, up to g = 3 hiding 9 and 10.
    for (int g = 0; g < 4; ++g)
        if (shown[size_t(g)] == 0) ds.set_column_width(3 + 2 * g, 2, 0);
}

// Adds two rows. The first, 60 high, holds the company at column 2 and today's date in the
// next-to-last column. The second is merged from column 2 over columns − 2 columns and
// right-aligned; with 13 columns that spans 2 to 12.
void StatementsWindow::append_trial_balance_footer() {
    platform::grid::DataSource& ds = *报表数据源;
    const int columns = ds.column_count();
    ds.append_rows(2);
    const int first = ds.row_count() - 1, last = ds.row_count();
    ds.set_row_height(first, 2, 60);
    ds.set_text(first, 2, QStringLiteral("单位：") + g_company_name);
    ds.set_alignment({first, 2, 1, 1}, align::kMiddleLeft);
    ds.set_text(first, columns - 1, footer_date_text(platform::text::now().date()));
    ds.set_alignment({first, columns - 1, 1, 1}, align::kMiddleRight);
    ds.merge({last, 2, 1, columns - 2});
    ds.set_text(last, 2, QStringLiteral("[Varnel软件]"));
    ds.set_alignment({last, 2, 1, 1}, align::kMiddleRight);
    ds.set_font_name({first, 1, 2, columns - 2}, QStringLiteral("宋体"));
    ds.set_font_size({first, 1, 2, columns - 2}, 31);
}

// Ending the double-click window: a press pending since the last tick no longer counts.
void StatementsWindow::statements_click_timer_ticked() { g_statements_click_pending = 0; }

void StatementsWindow::statements_grid_pressed(int row, int) {
    // Drill-down needs two presses between timer ticks: the first only sets the pending flag, and
    // the second opens a ledger for the account in column 2.
    if (g_report_name != kTrialBalanceListingName) return;
    if (g_statements_click_pending == 0) {
        g_statements_click_pending = 1;
        return;
    }
    // The grid's own cursor row is preferred; the pressed row is used only when the cursor row is
    // 0 or less.
    const int cursor = 报表表格->cursor_row() > 0 ? 报表表格->cursor_row() : row;
    // Header rows above 5, the two footer rows and non-listing mode are ignored; the flag then
    // stays 1, so the next press before a tick is tried again.
    if (cursor < 5 || g_trial_balance_mode == 0 || cursor > 报表数据源->row_count() - 2) return;
    g_drilldown_account = 报表数据源->text(cursor, 2);
    const bool leaf = accounts::opening_account_is_leaf(shell::current_connection(), g_drilldown_account);
    // A leaf account opens the 明细账 and any other the 总账, with g_scratch_count set to 0 or 1 to
    // match.
    g_scratch_count = leaf ? 0 : 1;
    g_drilldown_book = leaf ? QStringLiteral("明细账") : QStringLiteral("总账");
    shell::open_window(QStringLiteral("明细账窗口"), this, shell::Modality::modeless);
    g_statements_click_pending = 0;
}

// Every toggle clears the generated flag, so the next 生成 fills the reloaded template. Checking
// lays the unlocked formula grid over the report grid and disables 生成. Unchecking locks and hides
// it and saves it only for a name in the list with no slash, backslash or leading dot. The outcome
// is reported and the template reloaded either way.
void StatementsWindow::statements_edit_mode_clicked() {
    g_report_generated = 0;
    if (g_user_role != 1) {  // the box is the supervisor's; never act for anyone else
        选择框1->setChecked(false);
        选择框1->hide();
        return;
    }
    if (选择框1->isChecked()) {
        计算按钮->setEnabled(false);
        报表公式表格->setGeometry(报表表格->geometry());
        报表公式表格->show();
        报表公式表格->set_rulers_shown(true);
        报表公式表格->set_row_resize_allowed(true);
        报表公式表格->set_column_resize_allowed(true);
        报表公式数据源->set_read_only(false);
        shell::store_and_inform(this, QStringLiteral("修改报表公式时，双击 公式单元格进行修改。"));
        return;
    }
    报表公式表格->hide();
    报表公式表格->set_rulers_shown(false);
    报表公式表格->set_row_resize_allowed(false);
    报表公式表格->set_column_resize_allowed(false);
    报表公式数据源->set_read_only(true);
    // Only a statement of the list, only inside 自定义.
    const bool listed = 组合框1->findText(g_report_name) >= 0 && !g_report_name.contains(u'/') &&
                        !g_report_name.contains(u'\\') && !g_report_name.startsWith(u'.');
    if (listed && 报表公式数据源->save_file(template_path(g_report_name))) {
        shell::store_and_inform(this, QStringLiteral("保存成功。"));
    } else {
        // A folder that takes no file is named; a name off the list only fails.
        const QString folder = QFileInfo(template_path(g_report_name)).absolutePath();
        // The folder problem is added only for a listed name; any other name gets the bare failure
        // text.
        g_last_message = platform::db::with_failure_words(
            QStringLiteral("保存失败。"), listed ? platform::db::folder_write_problem(folder) : QString());
        platform::ui::show_error(this, g_last_message, kInfo);
    }
    load_template(g_report_name);
    计算按钮->setEnabled(true);
}

// Recolours only rows 5 to the next-to-last whose column 2 still has the old detail colour, over
// 11 columns; the new colour then becomes the global, the button's colour and the saved setting.
void StatementsWindow::statements_colour_changed(int colour) {
    platform::grid::DataSource& ds = *报表数据源;
    for (int r = 5; r <= ds.row_count() - 1; ++r)
        if (ds.format(r, 2).back_colour == g_trial_balance_detail_colour) ds.set_back_colour({r, 2, 1, 11}, colour);
    ds.redraw();
    g_trial_balance_detail_colour = colour;
    set_colour_button(colour);
    shell::write_setting(kListingSection, QStringLiteral("明细栏颜色"), QString::number(colour));
}

// ------------------------------------------------------------------ printing and export

void StatementsWindow::statements_print_clicked() {
    // The listing is kept in 科目余额表 and numbers its pages; a statement in 报表.
    const bool listing = g_report_name == kTrialBalanceListingName;
    shell::print_values_from_section(shell::print_settings_section(kReportSection), shell::kPrintWithoutPreview);
    // With no orientation chosen a statement prints as its template is laid out.
    if (!shell::apply_print_setup(this, *报表数据源, shell::page_setup_from_print_values(*报表数据源, listing ? 1 : 0)))
        return;
    // The no-preview setting is compared as the text "1"; any other value opens the preview
    // instead.
    if (g_print_without_preview == u"1")
        shell::print_or_tell(this, *报表数据源, QStringLiteral("报表"), g_report_name);
    else
        platform::grid::open_preview(*报表数据源, this, g_report_name);
}

void StatementsWindow::statements_page_clicked() {
    g_print_settings_section = kReportSection;
    shell::open_window(QStringLiteral("打印设置"), this, shell::Modality::modal);
}

void StatementsWindow::statements_export_clicked() {
    // Columns 1 to 35 (A to AI), texts as shown.
    platform::grid::DataSource copy;
    const int columns = std::min(35, 报表数据源->column_count());
    copy.reset(报表数据源->row_count(), columns);
    for (int r = 1; r <= 报表数据源->row_count(); ++r)
        for (int c = 1; c <= columns; ++c) copy.set_text(r, c, 报表数据源->text(r, c));
    platform::workbook::Workbook book;
    platform::grid::export_to_sheet(copy, book);
    // The wait cursor covers only the showing of the workbook, after the sheet has been built.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shell::show_workbook_or_tell(this, book, g_report_name.toStdString());
    QApplication::restoreOverrideCursor();
}

void open_statements_window(QWidget* owner) {
    // A second call brings the open window forward instead of making another.
    if (g_window) {
        g_window->raise();
        g_window->activateWindow();
        return;
    }
    g_window = new StatementsWindow(owner);
    g_window->show();
}

}  // namespace statements
