/*
 * Builds the 财务分析 window and its handlers for the indicator tab, the special-accounts panel and
 * the curve colours; the curve and list handlers it connects are defined in analysis_curves.cpp
 * and analysis_tabs.cpp. The constructor places every widget, connects each control to its
 * handler, then runs analysis_window_created to reset the shared g_ flags and read settings, and
 * analysis_window_resized to lay the widgets out. All handlers share the one connection 数据库连接1,
 * which the panel points at each year in turn and the list tabs point back at the current year.
 * open_analysis_window keeps at most one window alive through g_window.
 */
#include "statements/windows/analysis_window.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QResizeEvent>

#include "platform/db/sql_error_box.h"
#include "platform/grid/cell_format.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/settings.h"
#include "shell/windows/busy_picture.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "statements/indicators.h"
#include "statements/windows/indicator_grid.h"
#include "statements/windows/vat_windows.h"

namespace statements {

namespace {

// Settings section and keys of the special accounts; the defaults are SQL condition fragments of
// the same form analysis_panel_saved writes, 科目=<quoted name> terms joined by or.
const QString kSpecial = QStringLiteral("特别科目");
const QString kElectricityKey = QStringLiteral("生产用电科目");
const QString kWageKey = QStringLiteral("生产用工资科目");
const QString kElectricityDefault = QStringLiteral("科目='生产成本'");
const QString kWageDefault = QStringLiteral("科目='应付职工薪酬'");
const QString kColours = QStringLiteral("曲线颜色");
const QString kSupervisorOnly = QStringLiteral("只有会计主管才能进行财务分析！");

// QPointer turns null when the window is deleted, and WA_DeleteOnClose deletes it on close, so the
// next open_analysis_window builds a fresh window.
QPointer<AnalysisWindow> g_window;

// Loaded into 指标数据源 by 公式说明, replacing the indicator table shown until 查询 is run again.
QString formula_template_path() { return shell::get_run_dir() + QStringLiteral("Kvdata/report/财务指标公式.grd"); }

// A flat list with alternating rows; its columns are set afterwards by set_list_columns.
QTreeWidget* list_view(QWidget* page, const QString& name) {
    auto* v = shell::place<QTreeWidget>(page, name, QRect(4, 4, 980, 560));
    v->setRootIsDecorated(false);
    v->setAlternatingRowColors(true);
    return v;
}

// A colour as the settings file keeps it: the decimal colour value, 0 black.
int colour_value(const QColor& c) { return int(shell::windows_color_value(c)); }

// The curves' colours while no colour was picked: six that differ and read
// on white, blue first. They are shown by the swatches and drawn by the
// curves alike, and written only when the user picks one.
constexpr QRgb kDefaultCurveColours[6] = {0x1f5fbf, 0xc0392b, 0x2e8b57, 0xe67e22, 0x7b3fa0, 0x8a6d1d};

}  // namespace

// Widgets are built first, then connected, then analysis_window_created and
// analysis_window_resized run, since both touch widgets created here.
AnalysisWindow::AnalysisWindow(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    setObjectName(QStringLiteral("财务分析"));
    setWindowTitle(QStringLiteral("财务分析"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);

    标签2 = shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("  财务及涉税分析指标  "), QRect(380, 14, 240, 30));
    QFont title = 标签2->font();
    title.setPointSize(16);
    title.setBold(true);
    标签2->setFont(title);
    // Shrinks the title to its text so analysis_window_resized can centre it by its own width.
    标签2->adjustSize();
    关闭按钮 = shell::place_button(this, QStringLiteral("关闭按钮"), QStringLiteral("关闭"), QRect(911, 8, 72, 26));
    按钮4 = shell::place_button(this, QStringLiteral("按钮4"), QStringLiteral("导出"), QRect(911, 36, 72, 24));
    标签6 = shell::place_label(this, QStringLiteral("标签6"),
                               QStringLiteral("(五)预付款、(六)预收款 含当前会计期间凭证发生额"), QRect(8, 40, 420, 20));

    选择夹1 = shell::place<QTabWidget>(this, QStringLiteral("选择夹1"), QRect(0, 64, 1000, 636));
    // Tabs take indices in creation order: curves 0, indicators 1, the four lists 2–5 and prices
    // 6, the numbering the Tab enum of analysis_tabs.cpp relies on.
    auto page = [this](const QString& caption) {
        auto* p = new QWidget;
        选择夹1->addTab(p, caption);
        return p;
    };

    QWidget* p0 = page(QStringLiteral("(一)配比曲线图"));
    标签1 = shell::place_label(p0, QStringLiteral("标签1"), QStringLiteral("选择项目："), QRect(8, 8, 70, 22));
    组合框1 = shell::place<QComboBox>(p0, QStringLiteral("组合框1"), QRect(78, 8, 300, 22));
    // The curve tab hands the current text of this box to curve_set_of_item, so the set drawn
    // follows these exact strings.
    组合框1->addItems({QStringLiteral("主营业务收入\\主营业务成本\\毛利率\\期间费用"),
                       QStringLiteral("原材料\\生产用电\\生成工人工资\\生产成本"), QStringLiteral("应收账款\\销项税额"),
                       QStringLiteral("应付账款\\进项税额"), QStringLiteral("库存商品变动\\销售成本")});
    生成曲线按钮 = shell::place_button(p0, QStringLiteral("生成曲线按钮"), QStringLiteral("生成曲线"), QRect(386, 6, 76, 26));
    // Picker k, counting from 0, is reported as picker k + 1 to analysis_colour_changed; the
    // dialog starts from the picker's current colour, and a cancelled dialog changes nothing.
    for (int k = 0; k < 6; ++k) {
        颜色选择器[k] = shell::place_button(p0, QStringLiteral("颜色选择器%1").arg(k + 1), QString(),
                                           QRect(470 + k * 34, 8, 30, 22));
        connect(颜色选择器[k], &QPushButton::clicked, this, [this, k] {
            const auto picked = platform::ui::choose_colour(this, shell::color_from_windows_value(quint32(colours_[k])));
            if (picked) analysis_colour_changed(k + 1, colour_value(*picked));
        });
    }
    shell::place_label(p0, QStringLiteral("系数："), QRect(680, 8, 40, 22));
    系数编辑框 = shell::place<QLineEdit>(p0, QStringLiteral("系数编辑框"), QRect(720, 8, 40, 22));
    // The curves read the leading number of this text as the scale for small amounts such as
    // electricity and wages.
    系数编辑框->setText(QStringLiteral("1"));
    按钮1 = shell::place_button(p0, QStringLiteral("按钮1"), QStringLiteral("特别科目"), QRect(770, 6, 76, 26));
    财务曲线图 = shell::place<platform::ui::CurveChart>(p0, QStringLiteral("财务曲线图"), QRect(5, 40, 980, 400));
    财务曲线图->set_axis_captions(QStringLiteral("月份"), QStringLiteral("万元"));
    横向滚动条1 = shell::place<QScrollBar>(p0, QStringLiteral("横向滚动条1"), QRect(5, 440, 980, 16));
    横向滚动条1->setOrientation(Qt::Horizontal);
    编辑框1 = shell::place<QPlainTextEdit>(p0, QStringLiteral("编辑框1"), QRect(8, 460, 970, 80));
    编辑框1->setReadOnly(true);

    QWidget* p1 = page(QStringLiteral("(二)财税分析指标"));
    生成指标按钮 = shell::place_button(p1, QStringLiteral("生成指标按钮"), QStringLiteral("查询"), QRect(8, 6, 70, 26));
    公式说明按钮 = shell::place_button(p1, QStringLiteral("公式说明按钮"), QStringLiteral("公式说明"), QRect(84, 6, 80, 26));
    标签3 = shell::place_label(p1, QStringLiteral("标签3"),
                               QStringLiteral("注：点击增值税对应年度的数据单元格，显示该年度增值税申报明细"),
                               QRect(176, 8, 600, 22));
    // Parented to the window, so it lives as long as the grid that shows it.
    指标数据源 = shell::named(new platform::grid::DataSource(this), QStringLiteral("指标数据源"));
    指标数据源->set_read_only(true);
    财务指标表格 = shell::place<platform::grid::GridView>(p1, QStringLiteral("财务指标表格"), QRect(4, 38, 987, 540));
    财务指标表格->set_data_source(指标数据源);

    毛利率超级列表框 = list_view(page(QStringLiteral("(三)哪个产品最赚钱")), QStringLiteral("毛利率超级列表框"));
    毛利润超级列表框 = list_view(page(QStringLiteral("(四)哪个产品赚钱最多")), QStringLiteral("毛利润超级列表框"));
    预付款超级列表框 = list_view(page(QStringLiteral("(五)预付款")), QStringLiteral("预付款超级列表框"));
    预收款超级列表框 = list_view(page(QStringLiteral("(六)预收款")), QStringLiteral("预收款超级列表框"));
    // Called only once the four list views exist, since it sets each one's columns.
    set_list_columns();
    connect(选择夹1, &QTabWidget::currentChanged, this, &AnalysisWindow::analysis_tab_changed);
    connect(按钮4, &QPushButton::clicked, this, &AnalysisWindow::analysis_export_clicked);

    QWidget* p6 = page(QStringLiteral("(七)进销价格辅助"));
    标签4 = shell::place_label(p6, QStringLiteral("标签4"), QStringLiteral("选择项目："), QRect(8, 8, 70, 22));
    组合框2 = shell::place<QComboBox>(p6, QStringLiteral("组合框2"), QRect(78, 8, 260, 22));
    生成曲线按钮1 = shell::place_button(p6, QStringLiteral("生成曲线按钮1"), QStringLiteral("生成曲线"), QRect(346, 6, 76, 26));
    按钮5 = shell::place_button(p6, QStringLiteral("按钮5"), QStringLiteral("上一项目"), QRect(428, 6, 76, 26));
    按钮6 = shell::place_button(p6, QStringLiteral("按钮6"), QStringLiteral("下一项目"), QRect(510, 6, 76, 26));
    标签5 = shell::place_label(p6, QStringLiteral("标签5"), QStringLiteral("45#14/3：表示2014年3月45号凭证"),
                               QRect(596, 8, 300, 22));
    存货曲线图 = shell::place<platform::ui::CurveChart>(p6, QStringLiteral("存货曲线图"), QRect(5, 40, 980, 490));
    存货曲线图->set_axis_captions(QStringLiteral("单据号"), QStringLiteral("元"));
    横向滚动条2 = shell::place<QScrollBar>(p6, QStringLiteral("横向滚动条2"), QRect(5, 530, 980, 16));
    横向滚动条2->setOrientation(Qt::Horizontal);

    // The busy picture, shown over the tabs while indicators or a list tab are computed and
    // centred by analysis_window_resized.
    图片框3 = shell::place<QLabel>(this, QStringLiteral("图片框3"), QRect(0, 0, 31, 31));
    图片框3->setPixmap(shell::busy_picture());
    图片框3->hide();

    // Background filling keeps the tabs under the panel from showing through it.
    图片框4 = shell::place<QFrame>(this, QStringLiteral("图片框4"), QRect(0, 0, 560, 420));
    图片框4->setFrameShape(QFrame::Box);
    图片框4->setAutoFillBackground(true);
    标签15 = shell::place_label(图片框4, QStringLiteral("标签15"), QStringLiteral("   特别科目设置   "), QRect(200, 6, 160, 24));
    分组框1 = shell::place<QGroupBox>(图片框4, QStringLiteral("分组框1"), QRect(10, 34, 265, 290));
    分组框1->setTitle(QStringLiteral("选择生产用电会计科目"));
    分组框2 = shell::place<QGroupBox>(图片框4, QStringLiteral("分组框2"), QRect(285, 34, 265, 290));
    分组框2->setTitle(QStringLiteral("选择生产人员工资科目"));
    选择列表框1 = shell::place<QListWidget>(分组框1, QStringLiteral("选择列表框1"), QRect(8, 22, 249, 260));
    选择列表框2 = shell::place<QListWidget>(分组框2, QStringLiteral("选择列表框2"), QRect(8, 22, 249, 260));
    透明标签1 = shell::place_label(
        图片框4, QStringLiteral("透明标签1"),
        QStringLiteral("可多选，但成本、制造费用结转的别两边都选，选择能实际代表用电和工资的科目"), QRect(10, 330, 540, 40));
    透明标签1->setWordWrap(true);
    按钮2 = shell::place_button(图片框4, QStringLiteral("按钮2"), QStringLiteral("保存"), QRect(180, 380, 80, 28));
    按钮3 = shell::place_button(图片框4, QStringLiteral("按钮3"), QStringLiteral("关闭"), QRect(300, 380, 80, 28));
    图片框4->hide();

    connect(关闭按钮, &QPushButton::clicked, this, &QWidget::close);
    connect(公式说明按钮, &QPushButton::clicked, this, &AnalysisWindow::analysis_formula_help_clicked);
    connect(生成指标按钮, &QPushButton::clicked, this, &AnalysisWindow::analysis_indicators_clicked);
    connect(按钮1, &QPushButton::clicked, this, &AnalysisWindow::analysis_panel_opened);
    connect(财务指标表格, &platform::grid::GridView::left_button_pressed, this,
            &AnalysisWindow::analysis_indicator_cell_clicked);
    connect(按钮2, &QPushButton::clicked, this, &AnalysisWindow::analysis_panel_saved);
    connect(按钮3, &QPushButton::clicked, this, &AnalysisWindow::analysis_panel_closed);
    connect(生成曲线按钮, &QPushButton::clicked, this, &AnalysisWindow::analysis_curves_clicked);
    connect(生成曲线按钮1, &QPushButton::clicked, this, &AnalysisWindow::analysis_price_curve_clicked);
    connect(按钮5, &QPushButton::clicked, this, &AnalysisWindow::analysis_previous_item_clicked);
    connect(按钮6, &QPushButton::clicked, this, &AnalysisWindow::analysis_next_item_clicked);
    connect(横向滚动条1, &QScrollBar::valueChanged, this, &AnalysisWindow::analysis_scroll1_changed);
    connect(横向滚动条2, &QScrollBar::valueChanged, this, &AnalysisWindow::analysis_scroll2_changed);
    analysis_window_created();
    analysis_window_resized();
}

// Closes the connection the handlers may have left open on some year's data set.
AnalysisWindow::~AnalysisWindow() {
    if (数据库连接1.is_open()) 数据库连接1.close();
}

// Resets the shared flags for a new window; with g_price_items_loaded at 0 the prices tab fills
// 组合框2 on its first visit.
void AnalysisWindow::analysis_window_created() {
    g_margin_table_built = 0;
    g_price_items_loaded = 0;
    g_analysis_trial_balance_built = 0;
    g_analysis_open_month_added = 0;
    标签6->hide();
    组合框1->setCurrentIndex(0);
    // Entry 0 is left empty for the indicators tab so that the export's entry tab − 1 lands on the
    // right list, e.g. tab 3 gives entry 2, 毛利润超级列表框.
    g_analysis_tab_lists = QStringList{QString(), 毛利率超级列表框->objectName(), 毛利润超级列表框->objectName(),
                                       预付款超级列表框->objectName(), 预收款超级列表框->objectName()};
    // The grid zoom comes from the 账页 section, default 100; only values from 10 to 500 are
    // applied, so "150" zooms and "5" is ignored.
    const int zoom = int(platform::text::leading_number(shell::read_setting(QStringLiteral("账页"), QStringLiteral("显示缩放比"), QStringLiteral("100"))));
    if (zoom >= 10 && zoom <= 500) 财务指标表格->set_zoom(zoom);
    指标数据源->load_file(indicator_template_path());
    // The account conditions become globals read by the curve computation, falling back to the
    // defaults above.
    g_electricity_account_condition = shell::read_setting(kSpecial, kElectricityKey, kElectricityDefault);
    g_wage_account_condition = shell::read_setting(kSpecial, kWageKey, kWageDefault);
    // Hints: "<br>" breaks the line.
    系数编辑框->setToolTip(
        QStringLiteral("由于电费、工资等金额和生成成本相比相差很大，<br>会让曲线趋势不明显，增大电费、工资等系数仅是为了方便显示分析，<br>"
                       "实际金额仍要以显示数字除以系数。"));
    按钮1->setToolTip(QStringLiteral("用于告诉财务软件本企业生产用电和生成工人工资<br>记入哪些个会计科目，用于曲线分析。"));
    // Only an empty stored value falls back to the default colour; a stored "0" gives black.
    for (int k = 1; k <= 6; ++k) {
        const QString stored = shell::read_setting(kColours, QStringLiteral("曲线%1").arg(k)).trimmed();
        colours_[k - 1] = stored.isEmpty() ? colour_value(QColor(kDefaultCurveColours[k - 1]))
                                           : int(platform::text::leading_number(stored));
        show_picker_colour(k);
    }
}

// Picker numbers count from 1, as colours_ is indexed picker − 1.
void AnalysisWindow::show_picker_colour(int picker) {
    const QColor c = shell::color_from_windows_value(quint32(colours_[picker - 1]));
    // With a border of its own the button is drawn flat in the colour, as the curve is.
    颜色选择器[picker - 1]->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #7a7a7a; border-radius: 2px").arg(c.name()));
}

// The base handler runs first so width() and height() already hold the new size when the layout is
// redone.
void AnalysisWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    analysis_window_resized();
}

void AnalysisWindow::analysis_window_resized() {
    const int W = width(), H = height();
    // T is the page width and U the height below the 64-pixel title strip where the tabs start;
    // for a 1000 × 700 window U is 636, the trend chart gets height 453 and its scroll bar sits at
    // y 522.
    const int T = W, U = H - 64;
    选择夹1->setGeometry(0, 64, W, H - 64);
    // A chart widened for scrolling keeps its width; otherwise it follows the page.
    auto chart_width = [T](QWidget* chart) {
        const bool widened = chart->property("widened").toBool();
        // A chart keeps its width only while flagged as widened and still wider than the page, so
        // a window grown past a widened chart stretches it back to the page.
        return widened && double(chart->width()) - double(T - 10) > 1e-7 ? chart->width() : T - 10;
    };
    财务曲线图->resize(chart_width(财务曲线图), U - 183);
    存货曲线图->resize(chart_width(存货曲线图), U - 93);
    // The scroll range is the chart's width beyond the page, 0 when it fits, so the scroll bar has
    // nothing to move.
    横向滚动条1->setRange(0, std::max(0, 财务曲线图->width() - (T - 10)));
    横向滚动条1->setGeometry(横向滚动条1->x(), U - 114, T - 10, 横向滚动条1->height());
    横向滚动条2->setRange(0, std::max(0, 存货曲线图->width() - (T - 10)));
    横向滚动条2->setGeometry(横向滚动条2->x(), U - 21, T - 10, 横向滚动条2->height());
    财务指标表格->resize(W - 13, U - 58);
    for (QWidget* v : std::initializer_list<QWidget*>{毛利率超级列表框, 毛利润超级列表框, 预付款超级列表框, 预收款超级列表框})
        v->resize(W - 19, U - 39);
    编辑框1->setGeometry(编辑框1->x(), U - 90, W - 28, 编辑框1->height());
    标签2->move((W - 标签2->width()) / 2, 标签2->y());
    关闭按钮->move(W - 89, 关闭按钮->y());
    按钮4->move(W - 89, 按钮4->y());
    // The busy picture and the special-accounts panel stay centred in the window.
    for (QWidget* w : std::initializer_list<QWidget*>{图片框3, 图片框4})
        w->move((W - w->width()) / 2, (H - w->height()) / 2);
}

// With a 990 page, 20 trend points at 50 units give width 1000: the chart is flagged widened and
// its scroll bar ranges 0–10.
void AnalysisWindow::widen_chart(platform::ui::CurveChart* chart, int width) {
    const int page = 选择夹1->width() - 10;
    // The flag is read back by analysis_window_resized so that a resize does not shrink a chart
    // widened for scrolling.
    chart->setProperty("widened", double(width) - double(page) > 1e-7);
    chart->resize(width, chart->height());
    (chart == 财务曲线图 ? 横向滚动条1 : 横向滚动条2)->setRange(0, std::max(0, width - page));
    // A chart that fits its page again goes back to where it was placed.
    if (!chart->property("widened").toBool()) chart->move(5, chart->y());
}

void AnalysisWindow::analysis_formula_help_clicked() { 指标数据源->load_file(formula_template_path()); }

// Only g_user_role 1 may run the indicators; others get the supervisor-only message and nothing is
// computed.
void AnalysisWindow::analysis_indicators_clicked() {
    // The analysis reads every year of the set: the supervisor's, however reached.
    if (g_user_role != 1) {
        shell::store_and_inform(this, kSupervisorOnly);
        return;
    }
    图片框3->show();
    图片框3->raise();
    // Lets the busy picture paint before the long computation blocks the event loop.
    QApplication::processEvents();
    const IndicatorRun run = compute_financial_indicators(数据库连接1);
    write_indicator_grid(*指标数据源, run);
    图片框3->hide();
    // Notes are shown only after the grid is written and the busy picture hidden.
    if (!run.notes.isEmpty()) shell::store_and_inform(this, run.notes.join(QLatin1Char('\n')));
}

// Only rows 7–10 in columns from 3 to the last answer; e.g. row 8, column 4 takes the year from
// row 1 of column 4.
void AnalysisWindow::analysis_indicator_cell_clicked(int row, int column) {
    // Rows 7–10 of a year column: the year's sales, output and input tax and tax payable.
    if (row < 7 || row > 10 || column < 3 || column > 指标数据源->column_count() - 1) return;
    g_vat_list_year = 指标数据源->text(1, column).trimmed();
    VatListWindow list(this);
    // The VAT list runs modally, reading g_vat_list_year set just above.
    platform::ui::exec_dialog(list);
}

// The panel is rebuilt from scratch on each opening, and every item starts unchecked whatever
// conditions were saved.
void AnalysisWindow::analysis_panel_opened() {
    选择列表框1->clear();
    选择列表框2->clear();
    图片框4->show();
    图片框4->raise();
    // The year loop uses the global g_scratch_loop_year as its counter, which ends at g_set_year +
    // 1.
    for (g_scratch_loop_year = g_first_chain_year; g_scratch_loop_year <= g_set_year; ++g_scratch_loop_year) {
        // A year that cannot be opened goes to the SQL error box with its file
        // and the reason, so the user knows its accounts are missing.
        const QString folder = shell::year_folder(g_set_base_name, g_scratch_loop_year);
        if (!shell::connect_data_set(数据库连接1, folder)) {
            platform::db::report_sql_failure(QDir::toNativeSeparators(shell::year_database_path(folder)),
                                             数据库连接1.error_list());
            continue;
        }
        shell::Recordset rs(数据库连接1);
        // Leaf accounts only: names under 生产成本 or 制造费用 that are nobody's 上级科目.
        shell::open_recordset_sql(
            rs, QStringLiteral("SELECT 科目名称 FROM 会计科目 WHERE (科目名称 like '生产成本%' or 科目名称 like '制造费用%') "
                               "and 科目名称 not in (select 上级科目 from 会计科目)"));
        for (; !rs.eof(); rs.move_next()) {
            QString name;
            rs.read_text(QStringLiteral("科目名称"), name);
            // A name already listed from an earlier year is skipped; both lists receive the same
            // names, so checking list 1 covers both.
            if (!选择列表框1->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) continue;
            for (QListWidget* list : {选择列表框1, 选择列表框2}) {
                auto* item = new QListWidgetItem(name, list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
        rs.close();
        // Each year's connection is closed before the next, so the panel leaves 数据库连接1 closed; the
        // list tabs reconnect the current year themselves.
        数据库连接1.close();
    }
}

// Builds each side's condition from its checked names; a side with nothing checked sets its global
// to empty and leaves its stored setting as it was.
void AnalysisWindow::analysis_panel_saved() {
    // Names are quoted, so an account name holding a quote stays one term.
    auto condition = [](QListWidget* list) {
        QStringList terms;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                terms << QStringLiteral("科目=") + platform::db::sql_quote(list->item(i)->text());
        return terms.join(QStringLiteral(" or "));
    };
    g_electricity_account_condition = condition(选择列表框1);
    g_wage_account_condition = condition(选择列表框2);
    if (!g_electricity_account_condition.isEmpty())
        shell::write_setting(kSpecial, kElectricityKey, g_electricity_account_condition);
    if (!g_wage_account_condition.isEmpty()) shell::write_setting(kSpecial, kWageKey, g_wage_account_condition);
    图片框4->hide();
}

void AnalysisWindow::analysis_panel_closed() { 图片框4->hide(); }

// Pickers outside 1–6 are ignored; the colour is kept, shown on the swatch, applied to a drawn
// curve and written to the settings file.
void AnalysisWindow::analysis_colour_changed(int picker, int colour) {
    if (picker < 1 || picker > 6) return;
    colours_[picker - 1] = colour;
    // A curve already drawn takes the colour at once; a chart with fewer curves is left alone.
    if (财务曲线图->curve_count() >= picker) {
        财务曲线图->select_curve(picker - 1);
        财务曲线图->set_curve_colour(shell::color_from_windows_value(quint32(colour)));
    }
    show_picker_colour(picker);
    shell::write_setting(kColours, QStringLiteral("曲线%1").arg(picker), QString::number(colour));
}

// Non-supervisors are told and get no window; otherwise the one window is created if needed and
// brought to the front.
void open_analysis_window(QWidget* owner) {
    if (g_user_role != 1) {
        shell::store_and_inform(owner, kSupervisorOnly);
        return;
    }
    if (!g_window) g_window = new AnalysisWindow(owner);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

}  // namespace statements
