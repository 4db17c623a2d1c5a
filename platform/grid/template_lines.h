#pragma once
// Rows and columns of a template inserted, deleted and appended while every
// formula keeps to its lines, as in a spreadsheet. A statement's 求和 names
// rows and columns by number (求和("6:14","3"), 求和("20","3")); when lines
// move, each of those numbers is renumbered to the line it pointed at:
//
// - Inserting lines before line n: every reference to a line at or after n
//   grows by the number inserted, so a range that spans n grows; a range that
//   ends before n stays.
// - Deleting lines: references after them shrink by the number deleted, a
//   range that spans them shrinks; a reference that pointed only at deleted
//   lines (a single line, or a range all of whose lines went) is written
//   "#REF!" (platform::text::kDeletedReference) and the statement shows that
//   cell as a formula error, never another line's figure.
// - Appending another template's rows below the table: the appended
//   formulas' row numbers grow by the rows already there, so they keep
//   adding their own lines.
//
// Only 求和 arguments change: the account functions, the date and company
// keywords and every text that does not begin with "=" stay as they are, and
// an argument that keeps its number keeps its text. Arguments are found by
// the same reading the statements compute with (platform/text/formula_terms.h).
#include <QString>

#include <vector>

#include "platform/grid/data_source.h"

namespace platform::grid {

// A change of a table's lines: `count` rows or columns inserted before line
// `at`, or deleted from line `at` on.
struct LineChange {
    enum class Kind { insert_rows, delete_rows, insert_columns, delete_columns };
    Kind kind = Kind::insert_rows;
    int at = 1;
    int count = 1;
};

struct RenumberedFormula {
    QString text;         // the cell text after the change
    bool lost = false;    // a reference pointed only at deleted lines
};

// A cell text with its 求和 references renumbered for the change; a text that
// does not begin with "=" comes back unchanged.
RenumberedFormula renumber_formula(const QString& cell_text, const LineChange& change);

struct CellPosition {
    int row = 0, column = 0;
    bool operator==(const CellPosition&) const = default;
};

// The row and column commands of a template. Each changes the table as the
// data source's own operation does (the same clipping at the table's edges)
// and renumbers every formula cell's 求和 references; the deletions return
// the cells, at their places after the deletion, whose formulas lost a
// reference to the deleted lines, row by row.
void insert_template_rows(DataSource& ds, int before, int count = 1);
void insert_template_columns(DataSource& ds, int before, int count = 1);
std::vector<CellPosition> delete_template_rows(DataSource& ds, int first, int count = 1);
std::vector<CellPosition> delete_template_columns(DataSource& ds, int first, int count = 1);
void append_template_rows(DataSource& ds, const DataSource& other);

}  // namespace platform::grid
