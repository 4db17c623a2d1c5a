#pragma once
// Copying a book page into the ledger window's data source: the template,
// the heading cells, the data rows with their ruling, heights, alignment and
// colours, the footer row and the print font. Shared by every book of the
// window.
#include <QString>

#include "books/ledger_books.h"
#include "books/ledger_page.h"
#include "platform/grid/data_source.h"

namespace books {

// <run folder>Kvdata/report/<file>.
QString book_template_path(const QString& file);

// Empties the data source and loads the template; g_ledger_template := file.
// Whether the template loaded.
bool load_book_template(platform::grid::DataSource& ds, const QString& file);

// The summary colour of total and balance rows when [账页] "合计累计颜色" is
// not set: dark red (Windows RGB 128), which reads on the white page. A
// value the user set, white included, is used as it stands.
inline constexpr platform::grid::Rgb kDefaultTotalsColour = 128;

// How the rows look.
struct PageLook {
    int row_height = 50;                      // 0.1 mm
    platform::grid::Rgb line_colour = 8388608;  // heading text
    platform::grid::Rgb totals_colour = kDefaultTotalsColour;  // summary of total and balance rows
    int font_size = 31;                       // rows 2 to the last, 0.1 mm
    int summary_column = 5;
    int period_row = 2, period_column = 6;    // where the period line goes
    bool general = false;                     // every summary centred and coloured
    bool direction_column = true;             // the last column but one is centred
    bool goods_report = false;                // the goods report's footer
};

// The font size of a print-font item's second word ("小五 31.5" → 31); 31
// when the item has none.
int print_font_size(const QStringList& print_font);

// Writes the headings of `page`, appends its rows under the template's
// heading rows, then the footer, and sets the font of rows 2 to the last.
// A tall row (three-line totals) gets 2.3 times the row height, or more when
// its three lines in the body font need more.
void write_book_page(platform::grid::DataSource& ds, const BookPage& page, const PageLook& look);

// The footer of every book: "核算单位：<company>" on the left, "[Varnel软件]"
// on the right (from column 7 in the goods report, else from column 6).
// The sub-account columns of a multi-column ledger inserted into its loaded
// template before the direction column: `width` (0.1 mm) each, rows 3 and 4
// ruled, the names in row 4 and the group captions merged over row 3.
void insert_multi_column_headings(platform::grid::DataSource& ds, const QStringList& debit,
                                  const QStringList& credit, int width);

void append_ledger_footer_row(platform::grid::DataSource& ds, bool goods_report = false);

// The goods report under its template's heading rows: the accounts left,
// the numbers right, the total row's "合  计" and "---" centred.
void write_goods_report(platform::grid::DataSource& ds, const GoodsReport& report, PageLook look);

}  // namespace books
