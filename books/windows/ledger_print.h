#pragma once
// Printing the page the ledger window shows, with the print settings of the
// ledger pages (section [账页] of the settings file, kept by 打印设置).
#include "platform/grid/data_source.h"

class QWidget;

namespace books {

// The page setup of the [账页] keys: the paper code before the first ":" of
// "纸张", "方向" "#横向" landscape (else portrait), the four margins in mm as
// tenths, "打印缩放比" (0 or missing: 100). A missing margin is 0.
platform::grid::PageSetup ledger_page_setup();

// Prints the data source with that setup: at once when "不预览直接打印" is
// "1", else in the preview window. A failure is shown.
void print_ledger_page(platform::grid::DataSource& ds, QWidget* owner);

}  // namespace books
