#pragma once
// Printing and exporting the voucher that 凭证窗口 shows.
//
// The fixed look of a printed voucher lives in two grid templates of
// Kvdata/report: 标准凭证.grd (one page) and A4纸凭证.grd (two pages, the
// upper in rows 1 to 21, the lower from row 22 on). A cell whose whole text
// is "[name]" is a placeholder; the fill writes the page's text for it. The
// templates are loaded into the window's print-only data sources
// 凭证表格数据源 and A4纸数据源 (children of the window, found by name).
//
// 打印单页 previews (or with 不预览直接打印 prints) the page shown as it
// stands. 打印凭证 first writes the shown page back into the page buffer,
// then prints every page: one a sheet, or on A4 paper (code 2) two a sheet
// with an odd last page alone on the standard template. Each page is read
// with its amounts completed and, on the last page, the voucher's totals.
// The settings of section 凭证 are read just before printing.
#include <QString>

class QWidget;

namespace platform::grid {
class DataSource;
}

namespace vouchers {

class 凭证窗口;

// The window's print-only data sources, made on first use.
platform::grid::DataSource& standard_voucher_data_source(凭证窗口& w);
platform::grid::DataSource& a4_voucher_data_source(凭证窗口& w);

// Run folder + "Kvdata/report/标准凭证.grd" and "…/A4纸凭证.grd".
QString standard_voucher_template_path();
QString a4_voucher_template_path();

// Loads the standard template into 凭证表格数据源 and fills its placeholders
// from the window's cells as they stand; false (nothing filled) when the
// template cannot be read.
bool fill_standard_voucher_template(凭证窗口& w);
// Fills the placeholders of the upper ("上凭证") or lower ("下凭证") half of
// the template already in A4纸数据源 from the cells; any other half does
// nothing. Loads no file.
void fill_a4_voucher_half(凭证窗口& w, const QString& half);

// The buttons 打印单页, 打印凭证, 打印设置 and 导出EXCEL.
void voucher_print_page_clicked(凭证窗口& w);
void voucher_print_voucher_clicked(凭证窗口& w);
void voucher_print_settings_clicked(凭证窗口& w);
void voucher_export_clicked(凭证窗口& w);

// Without a printer (platform::grid::printer_available) 打印凭证 and a print
// without preview say so at once and print nothing; a print the printer
// refuses part-way is said and stops. After 打印凭证 the window shows the
// voucher's last page, its page buttons set for that page.
//
// Print-and-close: a window opened to print its voucher prints it as
// 打印凭证 does (nothing when it found no voucher) and is destroyed.
void print_and_close(凭证窗口* w);

}  // namespace vouchers
