#pragma once
// Print settings of one kind of output (vouchers, ledger pages, statements,
// the balance table), kept in a section of the settings file: the paper, the
// margins in millimetres, the orientation, the scale and the printing
// options. Every print path reads its section into the print values just
// before it prints (print_values_from_section) and turns them into the table
// control's page setup here (page_setup_from_print_values), so a change made
// in 打印设置 applies to the next print.
#include <QString>

class QWidget;

namespace platform::grid {
class DataSource;
struct PageSetup;
}  // namespace platform::grid

namespace shell {

// The keys a print path reads besides 纸张, the four margins, 方向 and
// 打印缩放比, which every path reads.
enum PrintKeys : int {
    kPrintLayoutOnly = 0,
    kPrintWithoutPreview = 1,   // 不预览直接打印
    kPrintCutLine = 2,          // 裁剪线
    kPrintPeriodEndDate = 4,    // 打印期末日期而非实际日期
    kPrintTwoPerA4 = 8,         // A4一纸可两号打印
};

// The section a print target is kept in: "凭证" and "账页" their own; "报表"
// gives 科目余额表 when g_report_name is "3.科目余额表", else 报表.
QString print_settings_section(const QString& target);

// Reads 纸张, 上边距, 下边距, 左边距, 右边距, 方向, 打印缩放比 and the keys
// named by `keys` (PrintKeys) of `section` into g_print_paper and its
// companions, with the print paths' defaults: the empty text, "0" for the
// options.
void print_values_from_section(const QString& section, int keys);

// The page setup the print values ask for: the paper code before the first
// ":" of g_print_paper (0, the printer's own paper, when there is none), the
// orientation (landscape only for "#横向"), the margins in tenths of a
// millimetre truncated toward zero (12.55 gives 125; empty or not a number
// 0), the whole-number scale (0 for the empty text, printed at 100 percent)
// and the place of the page number (0 none, 1 "第 n 页" at the bottom right).
platform::grid::PageSetup page_setup_from_print_values(int page_number = 0);

// The same page setup for printing `ds`, except that when 方向 names no
// orientation ("#纵向" or "#横向") it keeps the orientation of the data
// source's own page setup, the one its template was laid out in: a landscape
// book or statement prints landscape until the user chooses otherwise.
platform::grid::PageSetup page_setup_from_print_values(const platform::grid::DataSource& ds,
                                                       int page_number = 0);

// Applies the page setup to the data source to be printed and keeps the
// outcome in g_print_setup_result (1 accepted, 0 refused). When it is
// refused, "打印机纸张设置失败!" is shown in a plain message box owned by
// `owner` and false comes back: the caller prints nothing more.
bool apply_print_setup(QWidget* owner, platform::grid::DataSource& ds,
                       const platform::grid::PageSetup& setup);

// Prints on the default printer without a preview and says at once what went
// wrong: that the machine has no printer ("没有可用的打印机，<what>未打印！…")
// or what the printer refused ("<what>打印失败：…"), in a box owned by
// `owner` whose text is kept as the last message. `what` names the output
// ("账页", "报表"). True when the job went to the printer.
// Says at once (as print_or_tell does) when the machine has no printer;
// true when it has one.
bool printer_ready_or_tell(QWidget* owner, const QString& what);

bool print_or_tell(QWidget* owner, const platform::grid::DataSource& ds, const QString& what,
                   const QString& job_name = {});

}  // namespace shell
