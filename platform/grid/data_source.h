#pragma once
// The data source of the table control: an in-memory table of cells with
// their formats, merged blocks, row heights, column widths, heading counts
// and page setup. No widgets: windows show it through GridView and print it
// through grid_print.h; the .grd template format reads and writes it.
//
// Rows and columns count from 1. A block is (first row, first column,
// number of rows, number of columns); a block that reaches past the table is
// cut at its edge. Reading outside the table gives "" (and the default
// format); writing outside is ignored. Sizes are in tenths of a millimetre.
//
// Rules for merged blocks and ruling (a spreadsheet's):
// - Inserting rows (columns) at or before a merged block's first row (column)
//   moves the block; inserting strictly inside it widens it; inserting after
//   its last row leaves it alone.
// - Deleting rows (columns) that cut a merged block shrinks it; a block left
//   with one cell, or none, disappears. The top-left cell that remains shows
//   its own text and format.
// - Merging a block dissolves every merged block it overlaps first. The
//   merged cell shows its top-left cell's text and format; the other cells
//   keep theirs hidden (they come back when the block is split).
// - Each cell owns its four edges. A line is drawn where either cell that
//   shares the edge has it, except inside a merged block. Adding or removing
//   lines touches only the cells of the block: the outer edges of the block
//   are the block's cells' edges, the inner lines are the facing edges of the
//   neighbours inside the block. Diagonals (64, 128, 256) are drawn across
//   the merged cell from its top-left cell's bits.
// - Row and column operations move everything of a cell (text, picture,
//   format) and the row height or column width along; new rows and columns
//   get default cells and the default size.
//
// This class is also the in-memory provider: what a provider over another
// store needs (a table file shown and edited in place) can fill a data
// source and write back what GridView reports as edited.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QHash>
#include <optional>
#include <vector>

#include "platform/grid/cell_format.h"

namespace platform::grid {

struct Block {
    int row = 1, column = 1, rows = 1, columns = 1;
    int last_row() const { return row + rows - 1; }
    int last_column() const { return column + columns - 1; }
    bool contains(int r, int c) const {
        return r >= row && r <= last_row() && c >= column && c <= last_column();
    }
    bool operator==(const Block&) const = default;
};

// Print settings kept with the table (and in its template).
struct PageSetup {
    int paper = 0;  // 0 printer default; 1–16 named sizes; ≥ 1000 Windows paper code + 999
    int paper_width_mm = 0;   // a custom paper, used instead of `paper`
    int paper_height_mm = 0;  // when both are > 0
    int orientation = 0;      // 0 portrait, 1 landscape
    int margin_left = 200, margin_top = 200, margin_right = 200, margin_bottom = 200;  // 0.1 mm
    int scale = 100;          // percent
    int page_number = 0;      // 0 none, 1 "第 n 页" at the bottom right
    bool operator==(const PageSetup&) const = default;
};

class DataSource : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultRowHeight = 50;
    static constexpr int kDefaultColumnWidth = 200;
    // No row is taller and no column wider than the longest side of the
    // largest paper the page setup offers (863 × 1117 mm): a larger one
    // would fit no page, and costs the paint of a picture in it grow with it.
    static constexpr int kMaxCellSize = 11'170;

    explicit DataSource(QObject* parent = nullptr);
    DataSource(int rows, int columns, QObject* parent = nullptr);

    int row_count() const { return int(rows_.size()); }
    int column_count() const { return int(widths_.size()); }
    bool contains(int row, int column) const {
        return row >= 1 && row <= row_count() && column >= 1 && column <= column_count();
    }

    // A fresh table of default cells: every cell, format, size, merged block
    // and heading count goes; the page setup stays.
    void reset(int rows, int columns);
    // Deletes every row (the columns and their widths stay).
    void delete_all_rows();

    // Cells.
    QString text(int row, int column) const;
    void set_text(int row, int column, const QString& text);
    QByteArray picture(int row, int column) const;
    void set_picture(int row, int column, const QByteArray& bytes);  // empty removes it
    const CellFormat& format(int row, int column) const;
    // Texts and picture bytes of a block go; formats, lines and types stay.
    void clear_contents(Block block);

    // Rows and columns. A count below 1, or a position outside 1…count + 1
    // (insert) or 1…count (delete), changes nothing.
    void append_rows(int count = 1);
    void insert_rows(int before, int count = 1);
    void delete_rows(int first, int count = 1);
    void append_columns(int count = 1);
    void insert_columns(int before, int count = 1);
    void delete_columns(int first, int count = 1);
    // Appends every row of `other` (heading rows included) with its cells,
    // formats, height and merged blocks; adds columns when it is wider.
    void append_rows_of(const DataSource& other);

    int row_height(int row) const;        // 0 outside the table
    int column_width(int column) const;   // 0 outside the table; 0 = hidden
    // Sizes beyond kMaxCellSize are taken as kMaxCellSize.
    void set_row_height(int first, int count, int height);
    void set_column_width(int first, int count, int width);

    // Formats of a block.
    void set_font_name(Block block, const QString& name);
    void set_font_size(Block block, int size);
    void set_font_style(Block block, int style);
    void set_text_colour(Block block, Rgb colour);
    void set_back_colour(Block block, Rgb colour);
    void set_alignment(Block block, int code);
    void set_cell_type(Block block, int type);
    void set_input_type(Block block, int type);
    void set_cells_read_only(Block block, bool on);
    void set_password(Block block, bool on);
    void set_margin(Block block, int margin);
    void add_lines(Block block, int mask);
    void remove_lines(Block block, int mask);

    // Merged blocks.
    void merge(Block block);
    void split(int row, int column);  // the merged block holding the cell
    const std::vector<Block>& merges() const { return merges_; }
    std::optional<Block> merge_at(int row, int column) const;

    // Heading rows and columns stay on screen and repeat on every printed page.
    int heading_rows() const { return heading_rows_; }
    int heading_columns() const { return heading_columns_; }
    void set_heading_rows(int count);
    void set_heading_columns(int count);

    // The user may not edit a read-only data source (the program still can).
    bool read_only() const { return read_only_; }
    void set_read_only(bool on) { read_only_ = on; }

    const PageSetup& page_setup() const { return page_setup_; }
    void set_page_setup(const PageSetup& setup) { page_setup_ = setup; }

    // The .grd template (see GRD_FORMAT.md). Loading replaces everything,
    // page setup included, and leaves the table as it was when the file is
    // unreadable or not a template. Saving is atomic.
    bool load_file(const QString& path);
    bool save_file(const QString& path) const;

    // Asks views to repaint after changes made behind their back.
    void redraw() { emit changed(true); }

signals:
    // After every change; `layout` when counts, sizes, merges or headings
    // changed (views then recompute their geometry).
    void changed(bool layout);

private:
    struct Cell {
        QString text;
        QByteArray picture;
        uint32_t format = 0;
    };
    struct Row {
        std::vector<Cell> cells;
        int height = kDefaultRowHeight;
    };

    std::optional<Block> clip(Block block) const;
    Cell* cell(int row, int column);
    const Cell* cell(int row, int column) const;
    uint32_t intern(const CellFormat& format);
    Row new_row() const;
    // Gives every cell of the block the format `change(format, bits)` makes of
    // its own, where bits = bits_of(row, column); formats are interned once per
    // distinct (old format, bits).
    template <class BitsOf, class Change>
    void restyle(Block block, BitsOf bits_of, Change change);
    template <class Change>
    void restyle_all(Block block, Change change);
    void shift_merges(bool rows, int at, int count);
    void cut_merges(bool rows, int first, int count);

    std::vector<Row> rows_;
    std::vector<int> widths_;
    std::vector<CellFormat> formats_;  // [0] is the default format
    QHash<CellFormat, uint32_t> format_index_;
    std::vector<Block> merges_;
    int heading_rows_ = 0;
    int heading_columns_ = 0;
    bool read_only_ = false;
    PageSetup page_setup_;
};

}  // namespace platform::grid
