/*
 * Shows a year's VAT return records as a list, and a simple VAT return form for one chosen period.
 * The list reads the 增值税申报 table of the data set for the year in g_vat_list_year, one line per
 * record. Double-clicking a line copies its period and fifteen amounts into global return values,
 * which the form then writes into its template's cells. The globals are the only link between the
 * two windows, so they must be set before the form is built.
 */
#include "statements/windows/vat_windows.h"

#include <QHeaderView>
#include <QRegularExpression>

#include "platform/db/recordset.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"

namespace statements {

namespace {

// All amounts use the global decimals setting.
QString amount(double v) { return platform::text::format_number(v, g_amount_decimals, false); }

// Sixteen headings, one per list column.
const char* const kHeadings[] = {"  所属期", "销售额    ", "销项税额  ", "进项税额   ", "上期留抵税额  ", "进项税额转出",
                                 "免抵退应退税额", "应抵扣税额合计", "实际抵扣税额", "应纳税额   ", "期末留抵税额",
                                 "应纳税额减征额", "应纳税额合计", "期初未缴税额", "本期已缴税额", "期末未缴税额"};
// Fourteen field names for list columns 2 to 15; column 0 is the period and column 1 the sales sum
// of two fields.
const char* const kColumns[] = {"销项税", "进项税", "上期留抵", "进项转出", "免抵退应退税额", "应抵扣合计", "实际抵扣税额",
                                "应纳税额", "期末留抵", "应纳税额减征额", "应纳税额合计", "期初未缴", "本期已缴", "期末未缴"};

// Fifteen globals in list order from column 1: sales, then the fourteen fields of kColumns, so
// line text k + 1 goes to entry k.
double* const kReturnValues[] = {&g_vat_return_sales,
                                 &g_vat_return_output_tax,
                                 &g_vat_return_input_tax,
                                 &g_vat_return_credit_brought_forward,
                                 &g_vat_return_input_tax_reversed,
                                 &g_vat_return_export_refund,
                                 &g_vat_return_deductible_total,
                                 &g_vat_return_deducted,
                                 &g_vat_return_tax_payable,
                                 &g_vat_return_credit_carried_forward,
                                 &g_vat_return_tax_reduction,
                                 &g_vat_return_tax_payable_total,
                                 &g_vat_return_unpaid_at_start,
                                 &g_vat_return_paid_in_period,
                                 &g_vat_return_unpaid_at_end};

}  // namespace

bool is_chain_year(const QString& year) {
    static const QRegularExpression four_digits(QStringLiteral("^[0-9]{4}$"));
    // Only exactly four ASCII digits pass, so "23" or " 2023" fails before any range test.
    if (!four_digits.match(year).hasMatch()) return false;
    const int y = year.toInt();
    // The range is inclusive at both ends, from g_first_chain_year to g_set_year.
    return y >= g_first_chain_year && y <= g_set_year;
}

// ------------------------------------------------------------------ 增值税明细表

VatListWindow::VatListWindow(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("增值税明细表"), QSize(837, 375));
    明细表超级列表框 = shell::place<QTreeWidget>(this, QStringLiteral("明细表超级列表框"), QRect(0, 0, 837, 320));
    明细表超级列表框->setRootIsDecorated(false);
    明细表超级列表框->setColumnCount(16);
    QStringList headings;
    for (const char* h : kHeadings) headings << QString::fromUtf8(h);
    明细表超级列表框->setHeaderLabels(headings);
    for (int c = 0; c < 16; ++c) {
        明细表超级列表框->setColumnWidth(c, c == 0 ? 70 : 90);
        明细表超级列表框->headerItem()->setTextAlignment(c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    标签1 = shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("双击显示简易《增值税申报表》"), QRect(10, 334, 300, 22));
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("关闭"), QRect(740, 330, 80, 28));
    connect(按钮1, &QPushButton::clicked, this, &VatListWindow::vat_list_close_clicked);
    connect(明细表超级列表框, &QTreeWidget::itemDoubleClicked, this, [this] { vat_list_double_clicked(); });
    vat_list_window_created();
}

void VatListWindow::vat_list_window_created() {
    明细表超级列表框->clear();
    // The year comes from a cell's text: only a year of the chain names a data set.
    if (!is_chain_year(g_vat_list_year)) return;
    const QString folder = shell::year_folder(g_set_base_name, g_vat_list_year.toInt());
    shell::Connection c;
    // The data set is opened read-only; a failed connection leaves the list empty.
    if (!shell::connect_data_set(c, folder, platform::db::OpenMode::ReadOnly)) return;
    shell::Recordset rs(c);
    // Rows whose 摘要 is '年初余额' are left out, and the rest come in voucher-date order.
    shell::open_recordset_sql(rs, QStringLiteral("SELECT * from 增值税申报 where 摘要<>'年初余额' order by 凭证日期"));
    for (; !rs.eof(); rs.move_next()) {
        auto* line = new QTreeWidgetItem(明细表超级列表框);
        platform::text::OleDate date = 0;
        rs.read_date(QStringLiteral("凭证日期"), date);
        int y = 0, m = 0, d = 0;
        platform::text::ymd_from_ole(date, y, m, d);
        // The period is year × 100 + month, so month 3 gives the four-digit year followed by "03";
        // the form later splits this text into its first four and last two characters.
        line->setText(0, QString::number(y * 100 + m));
        double main = 0, other = 0;
        rs.read_double(QStringLiteral("主营业务收入"), main);
        rs.read_double(QStringLiteral("其他业务收入"), other);
        // Sales is the sum of the two income fields.
        line->setText(1, amount(main + other));
        for (int k = 0; k < 14; ++k) {
            double v = 0;
            rs.read_double(QString::fromUtf8(kColumns[k]), v);
            line->setText(k + 2, amount(v));
        }
        // Column 0, the period, keeps the default alignment.
        for (int k = 1; k < 16; ++k) line->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
    }
    rs.close();
    c.close();
}

void VatListWindow::vat_list_double_clicked() {
    QTreeWidgetItem* line = 明细表超级列表框->currentItem();
    // With no current line or an empty period text, nothing is copied and no form opens.
    g_vat_return_period = line ? line->text(0) : QString();
    if (g_vat_return_period.isEmpty()) return;
    // Values are read back from the displayed texts, so they carry the list's formatting to the
    // decimals setting.
    for (int k = 0; k < 15; ++k) *kReturnValues[k] = platform::text::leading_number(line->text(k + 1));
    // The form lives on the stack and is destroyed once its modal run ends.
    SimpleVatReturnWindow ret(this);
    platform::ui::exec_dialog(ret);
}

void VatListWindow::vat_list_close_clicked() { reject(); }

// ------------------------------------------------------------------ 简易增值税申报表

SimpleVatReturnWindow::SimpleVatReturnWindow(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("简易增值税申报表"), QSize(567, 692));
    简易增值税申报表数据源 = shell::named(new platform::grid::DataSource(this), QStringLiteral("简易增值税申报表数据源"));
    简易增值税申报表数据源->set_read_only(true);
    简易增值税申报表表格 =
        shell::place<platform::grid::GridView>(this, QStringLiteral("简易增值税申报表表格"), QRect(0, 0, 567, 692));
    简易增值税申报表表格->set_data_source(简易增值税申报表数据源);
    simple_vat_return_created();
}

void SimpleVatReturnWindow::simple_vat_return_created() {
    // The zoom comes from the 账页 setting, not the statements window's, and is applied only from 10
    // to 500.
    const int zoom = int(platform::text::leading_number(
        shell::read_setting(QStringLiteral("账页"), QStringLiteral("显示缩放比"), QStringLiteral("100"))));
    if (zoom >= 10 && zoom <= 500) 简易增值税申报表表格->set_zoom(zoom);
    auto& grid = *简易增值税申报表数据源;
    grid.load_file(shell::get_run_dir() + QStringLiteral("Kvdata/report/简易增值税申报表.grd"));
    // The split expects the six-character year-month text the list writes; a shorter text would
    // give overlapping or partial parts.
    grid.set_text(2, 2, QStringLiteral("税款所属期：") + g_vat_return_period.left(4) + QStringLiteral("年") +
                            g_vat_return_period.right(2) + QStringLiteral("月"));
    // Each pair is a template row and the amount written in its column 5. Sales fills both rows 5
    // and 6, and the export refund global has no row here.
    const std::pair<int, double> cells[] = {
        {5, g_vat_return_sales},
        {6, g_vat_return_sales},
        {12, g_vat_return_output_tax},
        {13, g_vat_return_input_tax},
        {14, g_vat_return_credit_brought_forward},
        {15, g_vat_return_input_tax_reversed},
        {18, g_vat_return_deductible_total},
        {19, g_vat_return_deducted},
        {20, g_vat_return_tax_payable},
        {21, g_vat_return_credit_carried_forward},
        {23, g_vat_return_tax_reduction},
        {24, g_vat_return_tax_payable_total},
        {25, g_vat_return_unpaid_at_start},
        {27, g_vat_return_paid_in_period},
        {28, g_vat_return_unpaid_at_end},
    };
    for (auto [row, value] : cells) grid.set_text(row, 5, amount(value));
}

}  // namespace statements
