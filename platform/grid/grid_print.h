#pragma once
// Printing a data source through Qt PrintSupport: its page setup, pages with
// the heading rows (and heading columns) repeated, optional page numbers,
// printing to a printer or a PDF file, and a preview window. A page break
// never cuts a merged block that fits on one page: its page begins with it.
// Tests install a CapturePrinting (print_capture.h): every print path below
// then hands its job to it, and nothing reaches a printer, a file or a window.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace platform::grid {

class DataSource;
struct PageSetup;

// The paper a page setup names: a custom size when it gives one; codes 1–16
// the named Windows papers (A3, A4, A5, B4, B5, quarto, PRC 16K, PRC 32K,
// letter, legal, executive, statement, tabloid, note, ledger, folio); codes
// of 1000 and more the Windows paper size code + 999. Nothing (the printer's
// own paper) for code 0 and any other code.
std::optional<QPageSize> paper_size(const PageSetup& setup);

// The papers a person chooses from, in a fixed order: "0: #默认纸", the 16
// named papers ("2: #A4纸: (210x297毫米)"), then the 113 papers from 1001 on
// given as width x height in millimetres ("1117: 458x324"). 130 items, the
// same list in both programs.
const QStringList& paper_list();
// The paper code of an item of that list: the number before its first ":"
// (the whole text when it has none), truncated; 0 when it is not a number.
int paper_code(const QString& item);

// The page layout of a page setup on a printer whose own paper is `fallback`.
QPageLayout page_layout(const PageSetup& setup, const QPageSize& fallback);

// Checks a page setup and makes it the data source's: negative margins count
// as 0 and a scale of 0 or less as 100. Refused (false, the data source's own
// setup kept) when the margins leave no room on the paper, or when the
// system's default printer cannot take the paper.
bool apply_page_setup(DataSource& ds, PageSetup setup);

// Number of pages the data source prints on `printer` with its page setup.
int page_count(const DataSource& ds, QPrinter& printer);

// The text printing to a printer gives when the machine has none.
inline const QString kNoPrinterText = QStringLiteral("没有可用的打印机");

// What a person is told when `what` ("凭证", "账页", "表格") was not printed:
// `failed` is what printing returned (kNoPrinterText when the machine has no
// printer, else the printer's refusal).
QString print_failure_message(const QString& what, const QString& failed);

// Whether printing to a printer can reach one: the system names a default
// printer (while printing is captured, the capture says). Asked before a run
// of prints, so that a machine without a printer is told at once.
bool printer_available();

// Prints the data source with its page setup under the print-job name
// (a default name when empty). Returns "" on success, else what went wrong.
QString print(const DataSource& ds, QPrinter& printer, const QString& job_name = {});
QString print_to_pdf(const DataSource& ds, const QString& pdf_path, const QString& job_name = {});
QString print_to_default_printer(const DataSource& ds, const QString& job_name = {});

// Opens the preview window (not modal; it deletes itself when closed). The
// user prints from it. The window shows nothing once `ds` is destroyed.
// While printing is captured (print_capture.h) no window opens: the job is
// recorded as a preview and the result is null.
QPrintPreviewDialog* open_preview(const DataSource& ds, QWidget* parent,
                                  const QString& job_name = {});

}  // namespace platform::grid
