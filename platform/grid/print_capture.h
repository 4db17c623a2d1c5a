#pragma once
// Printing caught for tests: while a CapturePrinting object lives, every
// print path of grid_print.h (printing to a printer, to the default printer,
// to a PDF file, and the print preview) hands its job to it instead of a
// printer, a file or a window. Each job keeps its name, paper, orientation and
// the texts of the cells on each of its pages, laid out exactly as printing
// lays them out (heading rows and columns repeated, merged blocks kept whole),
// with where each cell stands on the page and every piece of text the page
// draws, in the size and place the cell painter gives it.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform::grid {

// Positions on a page are millimetres from the top left corner of its
// printable area (inside the margins).

// A cell as printed: its text as paper shows it (a password cell's as stars,
// line breaks as "\n"); row and column of the cell, or of the top-left cell
// of its merged block.
struct PrintedCell {
    int row = 0, column = 0;
    QString text;
    QRectF box;  // the cell, or its merged block, on the page
    // The same text of the same cell (wherever the page places it).
    bool operator==(const PrintedCell& o) const { return row == o.row && column == o.column && text == o.text; }
};

// A piece of text as the page draws it: a line, or a run of a line in one
// font, and the box it takes: across its advance, from the font's ascent
// above the baseline to its descent below.
struct DrawnText {
    QString text;
    QRectF box;
    double font_mm = 0;  // the font's size
};

struct PrintedPage {
    // The cells with text on the page in reading order: the heading rows and
    // then the page's own rows, each from the heading columns across. A merged
    // block is listed once, where the page first reaches it.
    std::vector<PrintedCell> cells;
    QString page_number;  // "第 n 页" when the page setup numbers pages, else ""
    // Every piece of text drawn on the page, in drawing order.
    std::vector<DrawnText> drawn;
    QStringList texts() const;
    // The pieces drawn that reach into a cell's box.
    std::vector<DrawnText> drawn_in(const PrintedCell& cell) const;
    // The text drawn wholly inside a cell's box: the pieces that lie within
    // it, joined in drawing order. The cell's whole text, its lines joined,
    // when none of it is cut at the cell's edges.
    QString drawn_inside(const PrintedCell& cell) const;
};

enum class PrintTarget { printer, pdf, preview };

struct PrintJob {
    QString name;          // the print-job name (the default name when none was given)
    PrintTarget target = PrintTarget::printer;
    QString file;          // the PDF file it would have written
    int paper = 0;         // the page setup's paper code
    QPageSize page_size;   // the paper printed on (the printer's own for code 0)
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins_mm;  // left, top, right, bottom
    int scale = 100;       // percent
    std::vector<PrintedPage> pages;
    int page_count() const { return int(pages.size()); }
};

// Installs the capture for as long as it lives; a capture made while another
// lives takes over until it goes, then the earlier one catches jobs again.
// The capture stands for a machine with a default printer unless a test says
// there is none: printing to a printer is then refused as on such a machine
// ("没有可用的打印机", nothing recorded), while PDF files and previews are
// still caught.
class CapturePrinting {
public:
    CapturePrinting();
    ~CapturePrinting();
    CapturePrinting(const CapturePrinting&) = delete;
    CapturePrinting& operator=(const CapturePrinting&) = delete;

    const std::vector<PrintJob>& jobs() const { return jobs_; }
    void clear() { jobs_.clear(); }

    void set_printer_available(bool available) { printer_available_ = available; }
    bool printer_available() const { return printer_available_; }
    // A printer that is there but refuses every job with `reason` (as a
    // printer out of order does part-way through a run); empty: it prints.
    void set_printer_refuses(const QString& reason) { printer_refuses_ = reason; }
    const QString& printer_refuses() const { return printer_refuses_; }

    // The capture installed now, or null (printing then goes to printers).
    static CapturePrinting* active();
    void record(PrintJob job) { jobs_.push_back(std::move(job)); }

private:
    std::vector<PrintJob> jobs_;
    CapturePrinting* previous_;
    bool printer_available_ = true;
    QString printer_refuses_;
};

}  // namespace platform::grid
