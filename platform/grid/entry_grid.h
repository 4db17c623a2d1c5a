#pragma once
// The entry grid: a few rows typed line by line under one heading row, with
// read-only and number columns, printed with a title above the rows. It is a
// GridView over a data source of its own. Positions here are the entry
// grid's: the heading row is row 0, entry rows count from 1, columns count
// from 0; entry row r, column c is data-source cell (r + 1, c + 1).
//
// A double click and Enter do not start editing by themselves: the owner
// gets double_clicked and key_pressed and starts editing where it wants to
// (start_editing). Typing on a cell that is not read-only edits it, and Tab
// moves between those cells, as in the table control. A number column keeps
// what is typed as a number with a fixed count of decimals, written when the
// edit is committed.
#include <QFont>
#include <QString>
#include <QWidget>
#include <map>

#include "platform/grid/data_source.h"

class QPrintPreviewDialog;

namespace platform::grid {

class GridView;

class EntryGrid : public QWidget {
    Q_OBJECT
public:
    // A grid of `columns` columns holding the heading row alone.
    explicit EntryGrid(int columns, QWidget* parent = nullptr);

    GridView* view() const { return view_; }
    const DataSource& data() const { return ds_; }

    int column_count() const { return ds_.column_count(); }
    // Heading text and width (in screen pixels at 100 %) of a column.
    void set_heading(int column, const QString& text, int width_px);
    QString heading(int column) const { return ds_.text(1, column + 1); }
    int column_width_px(int column) const;

    // Column shown and kept as a number with `decimals` decimals: a committed
    // edit is rewritten as format_number(value, decimals, false); an emptied
    // cell stays empty. Typing is limited to numbers.
    void set_number_column(int column, int decimals);

    // Cell texts ("" outside the rows).
    QString text(int row, int column) const;
    void set_text(int row, int column, const QString& text);

    // Block formats: `rows` × `columns` cells from (row, column).
    void set_alignment(int row, int column, int rows, int columns, int code);
    void set_read_only(int row, int column, int rows, int columns, bool on);
    bool is_read_only(int row, int column) const;
    int alignment(int row, int column) const;

    // Rows, the heading included (1 = the heading alone).
    int row_count() const { return ds_.row_count(); }
    // Sets the row count (at least 1): rows are cut at the end or appended
    // empty.
    void set_row_count(int count);
    // Appends an empty row; its entry row number.
    int append_row();
    // Inserts an empty row above the cursor row, or at the end when the
    // cursor is on no entry row; the new row's number.
    int insert_row();
    // Deletes the cursor row; false when the cursor is on no entry row.
    bool delete_row();

    // The cursor (row 0 on the heading; -1 when the grid has no cell).
    int cursor_row() const;
    int cursor_column() const;
    void set_cursor(int row, int column);

    // Starts editing a cell (false for a read-only cell or one outside the
    // rows); ends the edit under way, keeping what was typed.
    bool start_editing(int row, int column);
    void end_editing();
    bool editing() const;

    // Printing: a centred title above the rows, margins and the footer height
    // in tenths of a millimetre (the footer carries the page number); rows
    // wider than an A4 sheet are scaled down to fit across it.
    void set_print_title(const QString& text, const QString& font_name, int point_size);
    void set_print_margins(int left, int right, int top);
    void set_footer_height(int height);
    // What printing lays out: the title row, the heading row (both repeated on
    // every page) and the rows, ruled, with the page setup above.
    DataSource& print_source();
    // The preview, from which the user prints, sets the page and goes to a
    // page. Null while printing is captured.
    QPrintPreviewDialog* open_print_preview(const QString& job_name = {});

signals:
    void double_clicked(int row, int column);
    void key_pressed(int key);

private:
    void prepare_new_rows(int first, int count);
    void cell_edited(int row, int column);

    DataSource ds_;
    DataSource print_ds_;
    GridView* view_ = nullptr;
    std::map<int, int> number_columns_;  // column → decimals
    QString title_;
    QString title_font_ = QStringLiteral("宋体");
    int title_points_ = 12;
    PageSetup page_;
};

}  // namespace platform::grid
