/*
 * Fills a platform::grid::DataSource with ledger book pages. It loads a template, inserts
 * multi-column headings, writes a page's rows with rulings, alignments and heights, and appends
 * the footer row with the company name. Rows and columns count from 1; as their uses here read, a
 * Block gives its first row, first column, row count and column count. write_book_page does the
 * main work. write_goods_report maps a GoodsReport into a BookPage, adjusts the look for goods
 * columns, and then realigns the goods rows.
 */
#include "books/windows/ledger_grid.h"

#include <algorithm>
#include <tuple>

#include "platform/grid/cell_painter.h"

#include "shell/db_access.h"
#include "shell/globals.h"

namespace books {

using platform::grid::Block;
namespace align = platform::grid::alignment;

namespace {
const QString kBodyFont = QStringLiteral("宋体");  // rows 2 to the last
}  // namespace

// Templates sit under Kvdata/report/ in the run folder.
QString book_template_path(const QString& file) { return shell::get_run_dir() + QStringLiteral("Kvdata/report/") + file; }

// Old rows are deleted first so the file replaces them. g_ledger_template records the name even
// when loading fails.
bool load_book_template(platform::grid::DataSource& ds, const QString& file) {
    ds.delete_all_rows();
    g_ledger_template = file;
    return ds.load_file(book_template_path(file));
}

// The second entry holds the size; with fewer than two entries the size is 31.
int print_font_size(const QStringList& print_font) {
    if (print_font.size() < 2) return 31;
    return int(print_font[1].toDouble());
}

// Goods reports merge columns 1–4 on the left and start the right block at column 7; other books
// merge 1–5 and start at 6. For example, with 8 columns and a ledger, columns 6–8 merge (count 8 −
// 6 + 1 = 3).
void append_ledger_footer_row(platform::grid::DataSource& ds, bool goods_report) {
    ds.append_rows(1);
    const int r = ds.row_count();
    const int columns = ds.column_count();
    ds.set_row_height(r, 1, 60);
    const int right = goods_report ? 7 : 6;
    ds.merge(Block{r, 1, 1, goods_report ? 4 : 5});
    if (columns >= right) ds.merge(Block{r, right, 1, columns - right + 1});
    ds.set_text(r, 1, QStringLiteral("核算单位：") + g_company_name);
    ds.set_text(r, right, QStringLiteral("[Varnel软件]"));
    const Block cell{r, right, 1, 1};
    ds.set_text_colour(cell, 6316128);
    ds.set_font_name(cell, QStringLiteral("宋体"));
    ds.set_font_size(cell, 31);
    ds.set_alignment(cell, align::kMiddleRight);
}

void insert_multi_column_headings(platform::grid::DataSource& ds, const QStringList& debit,
                                  const QStringList& credit, int width) {
    // d is the number of debit headings and n the total, inserted from column 6. For example, 2
    // debit and 1 credit heading give columns 6–7 under 借方, merged in row 3, and column 8 under
    // 贷方.
    const int d = int(debit.size()), n = int(debit.size() + credit.size());
    if (n == 0) return;
    ds.insert_columns(6, n);
    ds.set_column_width(6, n, width);
    // Rules rows 3–4 across every column, including the inserted ones.
    ds.add_lines(Block{3, 1, 2, ds.column_count()}, platform::grid::lines::kAllStraight);
    for (int j = 0; j < n; ++j) {
        ds.set_text(4, 6 + j, j < d ? debit[j] : credit[j - d]);
        ds.set_alignment(Block{4, 6 + j, 1, 1}, align::kMiddleCentre);
    }
    for (auto [first, count, caption] : {std::tuple{6, d, QStringLiteral("借  方(项目)")},
                                         std::tuple{6 + d, n - d, QStringLiteral("贷  方(项目)")}}) {
        // A side with no headings gets no merged caption.
        if (count == 0) continue;
        ds.merge(Block{3, first, 1, count});
        ds.set_text(3, first, caption);
        ds.set_alignment(Block{3, first, 1, 1}, align::kMiddleCentre);
    }
}

void write_book_page(platform::grid::DataSource& ds, const BookPage& page, const PageLook& look) {
    ds.set_text(1, 1, page.title);
    if (!page.sub_account_line.isEmpty()) ds.set_text(2, 1, page.sub_account_line);
    if (!page.year_line.isEmpty()) ds.set_text(3, 1, page.year_line);
    // The period line's position comes from the look, because goods reports move it to row 2.
    if (!page.period_line.isEmpty()) ds.set_text(look.period_row, look.period_column, page.period_line);
    // Heading rows 1–4 take the line colour across all columns.
    ds.set_text_colour(Block{1, 1, 4, ds.column_count()}, look.line_colour);

    // Page rows follow whatever rows the template already holds.
    const int first = ds.row_count() + 1;
    const int n = int(page.rows.size());
    const int columns = ds.column_count();
    // Three-line total cells: 2.3 rows, and never less than their three lines
    // in the body font need with a millimetre to spare (the ruling included).
    const int tall_height = std::max(int(look.row_height * 2.3),
                                     platform::grid::text_lines_height(kBodyFont, look.font_size, 3) + 10);
    // With no rows, only the footer row is added.
    if (n > 0) {
        ds.append_rows(n);
        const Block all{first, 1, n, columns};
        ds.add_lines(all, platform::grid::lines::kAllStraight);
        ds.set_row_height(first, n, look.row_height);
        for (int c = 1; c <= columns; ++c) {
            // Columns 1–4 are centred, and so is the direction column (second to last) when
            // present. The summary column is centred for general ledgers and left-aligned
            // otherwise; every other column is right-aligned.
            const int code = c <= 4 || (look.direction_column && c == columns - 1) ? align::kMiddleCentre
                             : c == look.summary_column ? (look.general ? align::kMiddleCentre : align::kMiddleLeft)
                                                        : align::kMiddleRight;
            ds.set_alignment(Block{first, c, n, 1}, code);
        }
        for (int i = 0; i < n; ++i) {
            const PageRow& row = page.rows[size_t(i)];
            const int r = first + i;
            // Cells beyond the grid's columns are dropped, and empty cells are not written.
            for (int c = 0; c < row.cells.size() && c < columns; ++c)
                if (!row.cells[c].isEmpty()) ds.set_text(r, c + 1, row.cells[c]);
            if (row.tall) ds.set_row_height(r, 1, tall_height);
            // A marker row colours and centres its summary cell with the totals colour.
            if (row.marker) {
                const Block summary{r, look.summary_column, 1, 1};
                ds.set_text_colour(summary, look.totals_colour);
                ds.set_alignment(summary, align::kMiddleCentre);
            }
        }
    }
    append_ledger_footer_row(ds, look.goods_report);
    // The body font covers row 2 through the footer just appended.
    const Block body{2, 1, ds.row_count() - 1, columns};
    ds.set_font_name(body, kBodyFont);
    ds.set_font_size(body, look.font_size);
    ds.redraw();
}

// Maps the report into a BookPage, with the total as the last row, and then overrides the
// alignments that write_book_page gave the goods rows.
void write_goods_report(platform::grid::DataSource& ds, const GoodsReport& report, PageLook look) {
    BookPage page;
    page.title = report.title;
    page.sub_account_line = report.sub_account_line;
    page.period_line = report.month_line;
    for (const QStringList& cells : report.rows) page.rows.push_back(PageRow{cells});
    page.rows.push_back(PageRow{report.total});
    look.period_row = 2;
    look.period_column = kGoodsColumnCount;
    look.direction_column = false;
    look.goods_report = true;
    // Column 0 never occurs, so no column receives summary alignment.
    look.summary_column = 0;
    // Taken before writing, so it is the row of the first goods line.
    const int first = ds.row_count() + 1;
    write_book_page(ds, page, look);
    const int n = int(report.rows.size());
    if (n > 0) {
        ds.set_alignment(Block{first, 1, n, 1}, align::kMiddleLeft);
        ds.set_alignment(Block{first, 2, n, kGoodsColumnCount - 1}, align::kMiddleRight);
    }
    // The total row directly follows the goods rows; it is right-aligned, except for the listed
    // columns, which are centred.
    const int total = first + n;
    ds.set_alignment(Block{total, 1, 1, kGoodsColumnCount}, align::kMiddleRight);
    for (int c : {1, 2, 3, 5, 7, 9, 10}) ds.set_alignment(Block{total, c, 1, 1}, align::kMiddleCentre);
}

}  // namespace books
