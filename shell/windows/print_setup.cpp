/*
 * Turns the print values read from a settings section into the grid's PageSetup, and wraps the
 * grid's page-setup and printing calls with messages to the user. A print path reads its section
 * with print_values_from_section, builds a setup with page_setup_from_print_values, applies it
 * with apply_print_setup and then prints. Each of apply_print_setup, printer_ready_or_tell and
 * print_or_tell reports a failure in a box and returns false, so the caller can stop. The two
 * local helpers parse the leading number of a text and give 0 for non-finite or very large values.
 */
#include "shell/windows/print_setup.h"

#include <cmath>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"
#include "shell/settings.h"

namespace shell {
namespace {

// A typed number of millimetres in tenths, truncated toward zero. The
// product is nudged by far less than a tenth so that a margin typed as 2.3
// gives 23, not 22 from the binary fraction 22.999999999999996.
int tenths_of_mm(const QString& text) {
    // For example, "12.55" gives 125.5 tenths, nudged to 125.500000001 and truncated to 125.
    const double tenths = platform::text::leading_number(text) * 10.0;
    const double nudged = tenths + (tenths < 0 ? -1e-9 : 1e-9);
    // Anything above 1e8 in size gives 0, which keeps the conversion to int within its range.
    if (!std::isfinite(nudged) || std::fabs(nudged) > 1e8) return 0;
    return int(std::trunc(nudged));
}

// Gives the leading number truncated toward zero with no nudge: for example, "150" gives 150 and
// "-2.7" gives -2.
int whole_number(const QString& text) {
    const double v = platform::text::leading_number(text);
    if (!std::isfinite(v) || std::fabs(v) > 1e8) return 0;
    return int(std::trunc(v));
}

}  // namespace

QString print_settings_section(const QString& target) {
    // Only "报表" is remapped; every other target is its own section name.
    if (target == QStringLiteral("报表"))
        return g_report_name == QStringLiteral("3.科目余额表") ? QStringLiteral("科目余额表") : QStringLiteral("报表");
    return target;
}

void print_values_from_section(const QString& section, int keys) {
    // These seven keys are read with no default, so an unsaved section leaves the empty text in
    // them.
    g_print_paper = read_setting(section, QStringLiteral("纸张"));
    g_print_margin_top = read_setting(section, QStringLiteral("上边距"));
    g_print_margin_bottom = read_setting(section, QStringLiteral("下边距"));
    g_print_margin_left = read_setting(section, QStringLiteral("左边距"));
    g_print_margin_right = read_setting(section, QStringLiteral("右边距"));
    g_print_orientation = read_setting(section, QStringLiteral("方向"));
    g_print_scale = read_setting(section, QStringLiteral("打印缩放比"));
    const QString off = QStringLiteral("0");
    // Only the options flagged in `keys` are read, and the other option values keep what they
    // held. For example, keys 3 (kPrintWithoutPreview | kPrintCutLine) reads exactly two options.
    if (keys & kPrintWithoutPreview) g_print_without_preview = read_setting(section, QStringLiteral("不预览直接打印"), off);
    if (keys & kPrintCutLine) g_print_cut_line = read_setting(section, QStringLiteral("裁剪线"), off);
    if (keys & kPrintPeriodEndDate)
        g_print_period_end_date = read_setting(section, QStringLiteral("打印期末日期而非实际日期"), off);
    if (keys & kPrintTwoPerA4) g_print_two_per_a4 = read_setting(section, QStringLiteral("A4一纸可两号打印"), off);
}

platform::grid::PageSetup page_setup_from_print_values(int page_number) {
    platform::grid::PageSetup s;
    // The code is the number before the first ":"; a paper never chosen (no
    // text, or no number there) leaves the printer's own paper, code 0.
    const qsizetype colon = g_print_paper.indexOf(QLatin1Char(':'));
    // For example, "2:#A4纸" gives 2; text with no colon is parsed whole.
    s.paper = whole_number(colon < 0 ? g_print_paper : g_print_paper.left(colon));
    // Anything other than "#横向", including the empty text, gives portrait (0).
    s.orientation = g_print_orientation == QStringLiteral("#横向") ? 1 : 0;
    s.margin_left = tenths_of_mm(g_print_margin_left);
    s.margin_top = tenths_of_mm(g_print_margin_top);
    s.margin_right = tenths_of_mm(g_print_margin_right);
    s.margin_bottom = tenths_of_mm(g_print_margin_bottom);
    // An empty or non-numeric scale gives 0.
    s.scale = whole_number(g_print_scale);
    s.page_number = page_number;
    return s;
}

platform::grid::PageSetup page_setup_from_print_values(const platform::grid::DataSource& ds, int page_number) {
    platform::grid::PageSetup s = page_setup_from_print_values(page_number);
    // Only an unrecognised or empty 方向 falls back to the data source's own orientation.
    if (g_print_orientation != QStringLiteral("#纵向") && g_print_orientation != QStringLiteral("#横向"))
        s.orientation = ds.page_setup().orientation;
    return s;
}

bool apply_print_setup(QWidget* owner, platform::grid::DataSource& ds, const platform::grid::PageSetup& setup) {
    // The outcome is stored before the message box, so it is set whichever way the call goes.
    g_print_setup_result = platform::grid::apply_page_setup(ds, setup) ? 1 : 0;
    if (g_print_setup_result == 0) {
        platform::ui::show_plain(owner, QStringLiteral("打印机纸张设置失败!"));
        return false;
    }
    return true;
}

bool printer_ready_or_tell(QWidget* owner, const QString& what) {
    if (platform::grid::printer_available()) return true;
    store_and_inform(owner, platform::grid::print_failure_message(what, platform::grid::kNoPrinterText));
    return false;
}

bool print_or_tell(QWidget* owner, const platform::grid::DataSource& ds, const QString& what,
                   const QString& job_name) {
    // Printing itself tells a machine without a printer.
    const QString failed = platform::grid::print_to_default_printer(ds, job_name);
    if (failed.isEmpty()) return true;
    store_and_inform(owner, platform::grid::print_failure_message(what, failed));
    return false;
}

}  // namespace shell
