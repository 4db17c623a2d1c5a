#pragma once
// The table control: shows a data source, with frozen heading rows and
// columns, zoom, rulers, a cursor cell and a selected block, cell editing,
// dragging of row heights and column widths, and the clipboard. It paints
// only the visible cells, so tables of many thousand rows scroll smoothly.
// Display properties (zoom, colours, rulers, permissions) belong to the
// control and are not part of the data source or its template.
#include <QAbstractScrollArea>
#include <QPointer>
#include <vector>

#include "platform/grid/data_source.h"

namespace platform::grid {

class GridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // The data source shown (not owned; may be null).
    void set_data_source(DataSource* ds);
    DataSource* data_source() const { return ds_; }

    int zoom() const { return zoom_; }
    void set_zoom(int percent);  // 10–500
    void zoom_to_width();        // the zoom at which every column fits the width
    Rgb grid_line_colour() const { return grid_line_colour_; }
    void set_grid_line_colour(Rgb colour);
    Rgb background_colour() const { return background_colour_; }
    void set_background_colour(Rgb colour);
    bool rulers_shown() const { return rulers_shown_; }
    void set_rulers_shown(bool on);
    // Dotted grid lines where cells have no ruling.
    bool grid_lines_shown() const { return grid_lines_shown_; }
    void set_grid_lines_shown(bool on);
    bool row_resize_allowed() const { return row_resize_allowed_; }
    void set_row_resize_allowed(bool on) { row_resize_allowed_ = on; }
    bool column_resize_allowed() const { return column_resize_allowed_; }
    void set_column_resize_allowed(bool on) { column_resize_allowed_ = on; }
    bool block_selection_allowed() const { return block_selection_allowed_; }
    void set_block_selection_allowed(bool on) { block_selection_allowed_ = on; }
    bool paste_extends() const { return paste_extends_; }
    void set_paste_extends(bool on) { paste_extends_ = on; }
    // When the owner takes activation, a double click and Enter (or F2) no
    // longer start editing: the owner gets cell_double_clicked and
    // key_pressed and decides. Typing on a cell that may be changed still
    // edits it. Enter that commits an edit is also passed on; the cursor
    // then goes to the cell below unless the owner moved it.
    bool owner_takes_activation() const { return owner_takes_activation_; }
    void set_owner_takes_activation(bool on);

    // The cursor cell (0, 0 while the table is empty) and the selected block
    // (the cursor cell, or its merged block, when nothing more is selected).
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    void set_cursor(int row, int column);
    Block selection() const { return selection_; }
    void select(Block block);

    // Copies the selected block to the clipboard as tab-separated text;
    // pastes such text at the selected block (adding rows and columns when
    // allowed).
    void copy() const;
    void paste();

    // Starts editing a cell (the raw text, "=…" formulas included); false
    // when the data source or the cell is read-only. Typing on the cursor
    // cell (keys or an input method's text) starts editing it with what was
    // typed, replacing what it held, as in a spreadsheet. In the editor:
    // - Enter (with or without Shift or Ctrl) commits and moves to the cell
    //   below; Alt+Enter starts a new line in a text cell;
    // - Tab commits and moves to the next cell that may be changed, Shift+Tab
    //   to the one before; no cell takes a tab character from the keyboard;
    // - the arrows commit and move in an editor opened by typing; in one
    //   opened by a double click, Enter or F2 (or after F2 in the editor)
    //   they move within the text;
    // - Esc cancels.
    // A date-time cell takes a date typed whole, read as every typed date is
    // read (platform/text/typed_date.h), with a time after it ("2026/12/1
    // 9:30"), and stores it as "2026-12-01 09:30"; a text that reads as no
    // date is refused in an information box and the cell keeps its text:
    // after Enter, Tab or an arrow the editor stays with the text for a new
    // try, after a click elsewhere the refusal comes once the focus has moved.
    // Without an editor, Tab and Shift+Tab move the same way in a table that
    // may be changed; past its last (or first) such cell the focus leaves
    // the control.
    bool edit_cell(int row, int column);
    bool editing() const { return editor_ != nullptr; }
    void commit_edit();
    void cancel_edit();
    QWidget* editor() const { return editor_; }

    // Viewport geometry of a cell (its merged block when it has one), and the
    // cell under a viewport point (0, 0 when none).
    QRect cell_rect(int row, int column) const;
    std::pair<int, int> cell_at(QPoint point) const;

signals:
    void cursor_changed(int row, int column);
    void selection_changed(platform::grid::Block block);
    void cell_edited(int row, int column);
    void row_height_dragged(int row, int height);
    void column_width_dragged(int column, int width);
    void left_button_pressed(int row, int column);  // after the cursor moved there
    void right_button_pressed(int row, int column, QPoint global_position);
    void cell_clicked(int row, int column);
    void cell_double_clicked(int row, int column);  // the cursor cell, after the cursor moved there
    void key_pressed(int key);                      // every key the view (or its editor's Enter) receives

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // One axis (rows or columns): prefix sums of sizes and the frozen part.
    struct Axis {
        std::vector<int64_t> start;  // start[i] = offset of item i + 1 in 0.1 mm; size count + 1
        int frozen = 0;              // heading rows or columns
        int count() const { return int(start.size()) - 1; }
    };
    enum class Drag { None, Select, RowSize, ColumnSize };

    void on_changed(bool layout);
    void ensure_layout() const;
    void update_scroll_bars();
    double unit() const;
    int px(int64_t units) const;
    int ruler_width() const;
    int ruler_height() const;
    // Viewport position of item i's start on an axis and the item at a position.
    int position(const Axis& axis, int i, int ruler, int scroll) const;
    int item_at(const Axis& axis, int pos, int ruler, int scroll) const;
    // The item whose far edge lies within a few pixels of pos (0 when none).
    int edge_near(const Axis& axis, int pos, int ruler, int scroll) const;
    std::pair<int, int> visible(const Axis& axis, int ruler, int scroll, int extent) const;
    Block cell_block(int row, int column) const;
    void move_cursor(int row, int column, bool extend);
    void set_selection(Block block);
    void ensure_visible(int row, int column);
    void paint_rulers(QPainter& p) const;
    void place_editor();
    // Opens the editor on the cursor cell emptied, for typing over it.
    bool start_typing();
    void drop_editor(QWidget* editor);
    // Ends the edit, storing its text; a refused date-time text is told now
    // with the editor kept (false) when `keep_refused`, else dropped and told
    // once the focus has moved.
    bool end_edit(bool keep_refused);
    // Moves the cursor for an arrow or page key; false for any other key.
    bool navigate(int key, bool extend);
    // Moves the cursor to the next (or previous) cell, in reading order,
    // that may be changed; false when there is none.
    bool tab_to_cell(bool forward);
    // The cursor to the cell below its block, when there is one.
    void move_down();

    QPointer<DataSource> ds_;
    mutable Axis rows_, columns_;
    mutable bool layout_dirty_ = true;
    int zoom_ = 100;
    Rgb grid_line_colour_ = 0;
    Rgb background_colour_ = 0xFFFFFF;
    bool rulers_shown_ = true;
    bool grid_lines_shown_ = true;
    bool row_resize_allowed_ = true;
    bool column_resize_allowed_ = true;
    bool block_selection_allowed_ = true;
    bool paste_extends_ = true;
    bool owner_takes_activation_ = false;

    int cursor_row_ = 0, cursor_column_ = 0;
    Block selection_{0, 0, 0, 0};
    int anchor_row_ = 0, anchor_column_ = 0;

    Drag drag_ = Drag::None;
    int drag_item_ = 0;       // row or column being sized
    int drag_origin_ = 0;     // mouse position where sizing began
    int drag_size_ = 0;       // its size then
    std::pair<int, int> pressed_cell_{0, 0};

    QWidget* editor_ = nullptr;
    int edit_row_ = 0, edit_column_ = 0;
    int edit_rows_ = 0, edit_columns_ = 0;  // the table's size when editing began
    bool typed_edit_ = false;               // opened by typing: the arrows commit and move
    bool date_edit_ = false;                // a date-time cell's editor
    bool telling_ = false;                  // a refusal's box is up: the editor's focus went to it
};

}  // namespace platform::grid
