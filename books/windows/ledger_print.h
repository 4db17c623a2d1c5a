#pragma once
// Printing and exporting the page the ledger window shows, with the print
// settings of the ledger pages (section [账页] of the settings file, kept by
// 打印设置).
#include "platform/grid/data_source.h"

class QWidget;

namespace books {

// The page setup of the [账页] keys, read into the print values as every
// print path reads its section.
platform::grid::PageSetup ledger_page_setup();

// Prints the data source with that setup, in the orientation of the data
// source's own page setup (its template's) when [账页] 方向 names none:
// "打印机纸张设置失败!" and nothing
// printed when the setup is refused; else row 1 merged across and centred,
// four heading rows repeated on every page, then printed at once when
// "不预览直接打印" is "1", else shown in the preview window.
void print_ledger_page(platform::grid::DataSource& ds, QWidget* owner);

// Every row and column of the data source into a new workbook, opened with
// the desktop's program; the "no Excel" message when that fails.
void export_ledger_page(const platform::grid::DataSource& ds, QWidget* owner);

}  // namespace books
