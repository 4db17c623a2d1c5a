#pragma once
// A grid as an Excel sheet: the exports of books and statements copy their
// data source into a workbook with the look it has on screen, then save and
// open it like every other export (shell::show_workbook, which returns false
// when the workbook could not be saved or opened, so the window shows its
// "no Excel" message).
namespace platform::workbook {
class Workbook;
}

namespace platform::grid {

class DataSource;

// Writes every row and column of `ds` into the sheet of `book` from cell A1:
// - texts as texts (amounts keep their thousands separators, "=…" is not
//   computed); a password cell as stars, as the screen shows it; a line
//   break as a line break in the cell; picture cells stay empty;
// - merged blocks as merged cells (the hidden texts under a merged block
//   stay out of the sheet);
// - font name, size (0.5 pt steps) and style, text and fill colours, the
//   nine alignments;
// - ruling as thin borders wherever the grid draws a line (an edge is ruled
//   when either cell beside it has it, never inside a merged block) and the
//   diagonals of a cell or merged block;
// - column widths and row heights at their size on paper; hidden columns
//   (width 0) hidden.
void export_to_sheet(const DataSource& ds, workbook::Workbook& book);

}  // namespace platform::grid
