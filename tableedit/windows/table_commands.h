#pragma once
// The table editor's commands on the table as one family: each menu item
// with its operation, its value and its rule for marking the table modified.
// The block operations themselves are functions over a data source; the
// window supplies the selected block, the input boxes, the clipboard, zoom
// and printing.
#include <QString>
#include <vector>

#include "platform/grid/data_source.h"
#include "platform/grid/template_lines.h"

namespace tableedit {

// When a command marks the table modified.
enum class Mark {
    first,           // before it acts
    after,           // once the change is made
    when_confirmed,  // only when the person confirms its dialog
    no,              // never
};

enum class Operation {
    alignment, add_lines, remove_lines, input_type, cell_type, read_only, password, clear, merge, split,
    cut, copy, paste, insert_row, insert_column, delete_rows, delete_columns, row_height, column_width,
    heading_rows, heading_columns, margin, picture_data, zoom, zoom_to_width, page_setup, print, preview,
};

struct TableCommand {
    QString caption;  // the menu item's caption, access key included
    Mark mark;
    Operation operation;
    int value = 0;
};

// Every member of the family, in menu order within each menu.
const std::vector<TableCommand>& table_commands();
// The member with this caption; null when none.
const TableCommand* find_table_command(const QString& caption);

// The operations that need nothing but the block and the value: alignment,
// lines, input and cell types, the read-only and password flags, clearing,
// merging and splitting, inserting and deleting rows (before the block's top
// row) and columns, margins, heading counts, row heights and column widths.
// Others change nothing here. Inserting and deleting lines keep every
// formula's 求和 on its lines (platform/grid/template_lines.h); a deletion
// returns the cells whose formulas referred only to deleted lines.
std::vector<platform::grid::CellPosition> apply_to_block(platform::grid::DataSource& ds,
                                                         const platform::grid::Block& block, Operation operation,
                                                         int value);

// What the editor says after a deletion of rows (or columns) took the lines
// that the formulas of these cells referred to: the cells by row and column,
// and that the totals adding them show the error too.
QString lost_references_text(const std::vector<platform::grid::CellPosition>& cells, bool rows);

// The status text of a selected block: "第3行，第2列；尺寸：25.4x6mm", with
// "选中n行m列；" before "尺寸：" when the block has more than one cell.
QString status_text(const platform::grid::DataSource& ds, const platform::grid::Block& block);

// A font size in tenths of a millimetre from whole points (× 10 ÷ 2.8368, whole part).
int font_size_from_points(int points);
// The font style code: 1 bold, 2 italic, 4 underline, 8 strikeout, added.
int font_style_code(bool bold, bool italic, bool underline, bool strikeout);

// Converts every cell's text, heading rows and columns included, with a
// conversion code of platform::text::convert_by_code, and asks views to redraw.
void convert_cells(platform::grid::DataSource& ds, int code);

}  // namespace tableedit
