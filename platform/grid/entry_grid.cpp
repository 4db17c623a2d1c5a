/*
 * Wraps a GridView over its own data source, whose row 1 is a read-only, centred heading row, so
 * entry row r and column c sit at data-source cell (r + 1, c + 1). Edits made in the view come
 * back through cell_edited, which rewrites the text of number columns. Row operations commit any
 * edit under way first, then change the data source and give new rows the number input type of
 * every number column. Printing builds a second data source: a merged title row, then copies of
 * every row of the grid, ruled and scaled to the width of an A4 sheet.
 */
#include "platform/grid/entry_grid.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/grid/grid_print.h"
#include "platform/grid/grid_view.h"
#include "platform/text/numbers.h"

namespace platform::grid {

namespace {

// Widths are given in screen pixels at 96 dpi; the data source keeps 0.1 mm.
int units_of_px(int px) { return int(std::lround(px * 254.0 / 96.0)); }
// Rounding makes the two conversions agree: 100 px gives 264.58, so 265 units, and 265 units give
// 100.16, so 100 px again.
int px_of_units(int units) { return int(std::lround(units * 96.0 / 254.0)); }
// A font size in points as a height in 0.1 mm.
int units_of_points(int points) { return int(std::lround(points * 254.0 / 72.0)); }

}  // namespace

// A column count below 1 still gives one column.
EntryGrid::EntryGrid(int columns, QWidget* parent) : QWidget(parent), ds_(1, std::max(1, columns)) {
    ds_.set_heading_rows(1);
    ds_.set_cells_read_only({1, 1, 1, ds_.column_count()}, true);
    ds_.set_alignment({1, 1, 1, ds_.column_count()}, alignment::kMiddleCentre);
    view_ = new GridView(this);
    view_->setObjectName(QStringLiteral("entry_grid_view"));
    view_->set_rulers_shown(false);
    view_->set_row_resize_allowed(false);
    view_->set_block_selection_allowed(false);
    view_->set_paste_extends(false);
    view_->set_owner_takes_activation(true);
    view_->set_data_source(&ds_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
    connect(view_, &GridView::cell_double_clicked, this,
            [this](int row, int column) { emit double_clicked(row - 1, column - 1); });
    connect(view_, &GridView::key_pressed, this, [this](int key) { emit key_pressed(key); });
    connect(view_, &GridView::cell_edited, this, [this](int row, int column) { cell_edited(row - 1, column - 1); });
}

void EntryGrid::set_heading(int column, const QString& text, int width_px) {
    ds_.set_text(1, column + 1, text);
    ds_.set_column_width(column + 1, 1, units_of_px(width_px));
}

int EntryGrid::column_width_px(int column) const { return px_of_units(ds_.column_width(column + 1)); }

void EntryGrid::set_number_column(int column, int decimals) {
    number_columns_[column] = std::max(0, decimals);
    // Only the entry rows that exist now are typed here; rows added later get the input type from
    // prepare_new_rows.
    if (ds_.row_count() > 1) ds_.set_input_type({2, column + 1, ds_.row_count() - 1, 1}, input_type::kDouble);
}

void EntryGrid::cell_edited(int row, int column) {
    const auto it = number_columns_.find(column);
    // The heading row and columns that are not number columns keep their text as typed.
    if (it == number_columns_.end() || row < 1) return;
    const QString typed = text(row, column);
    if (typed.trimmed().isEmpty()) return;
    const QString shown = platform::text::format_number(platform::text::leading_number(typed), it->second, false);
    // Text that is already in its number form is not written again.
    if (shown != typed) set_text(row, column, shown);
}

QString EntryGrid::text(int row, int column) const { return ds_.text(row + 1, column + 1); }
void EntryGrid::set_text(int row, int column, const QString& text) { ds_.set_text(row + 1, column + 1, text); }

void EntryGrid::set_alignment(int row, int column, int rows, int columns, int code) {
    ds_.set_alignment({row + 1, column + 1, rows, columns}, code);
}

void EntryGrid::set_read_only(int row, int column, int rows, int columns, bool on) {
    ds_.set_cells_read_only({row + 1, column + 1, rows, columns}, on);
}

bool EntryGrid::is_read_only(int row, int column) const { return ds_.format(row + 1, column + 1).read_only; }
int EntryGrid::alignment(int row, int column) const { return ds_.format(row + 1, column + 1).alignment; }

// `first` is the entry row number of the first new row. With a heading and two entry rows (3
// rows), appending two gives first = 3, so the block starts at data-source row 4.
void EntryGrid::prepare_new_rows(int first, int count) {
    for (const auto& [column, decimals] : number_columns_)
        ds_.set_input_type({first + 1, column + 1, count, 1}, input_type::kDouble);
}

void EntryGrid::set_row_count(int count) {
    count = std::max(1, count);
    // The edit under way is committed before rows are cut or appended, so what was typed lands in
    // the cell it was typed in.
    end_editing();
    const int now = ds_.row_count();
    if (count < now) {
        // Deleting from data-source row count + 1 keeps the heading and the first count − 1 entry
        // rows.
        ds_.delete_rows(count + 1, now - count);
    } else if (count > now) {
        ds_.append_rows(count - now);
        prepare_new_rows(now, count - now);
    }
}

int EntryGrid::append_row() {
    end_editing();
    ds_.append_rows(1);
    const int row = ds_.row_count() - 1;
    prepare_new_rows(row, 1);
    return row;
}

int EntryGrid::insert_row() {
    end_editing();
    const int at = cursor_row();
    // Entry rows run from 1 to row_count() − 1; a cursor on the heading (0), on no cell (−1), or
    // past the last entry row appends instead.
    if (at < 1 || at >= row_count()) return append_row();
    // The new row takes the cursor's entry number and the cursor's row moves one down.
    ds_.insert_rows(at + 1, 1);
    prepare_new_rows(at, 1);
    return at;
}

bool EntryGrid::delete_row() {
    end_editing();
    const int at = cursor_row();
    // The heading row is never deleted here.
    if (at < 1 || at >= row_count()) return false;
    ds_.delete_rows(at + 1, 1);
    return true;
}

int EntryGrid::cursor_row() const { return view_->cursor_row() - 1; }
int EntryGrid::cursor_column() const { return view_->cursor_column() - 1; }
void EntryGrid::set_cursor(int row, int column) { view_->set_cursor(row + 1, column + 1); }

bool EntryGrid::start_editing(int row, int column) {
    if (row < 1) return false;
    return view_->edit_cell(row + 1, column + 1);
}

void EntryGrid::end_editing() { view_->commit_edit(); }
bool EntryGrid::editing() const { return view_->editing(); }

void EntryGrid::set_print_title(const QString& text, const QString& font_name, int point_size) {
    title_ = text;
    title_font_ = font_name;
    title_points_ = point_size;
}

void EntryGrid::set_print_margins(int left, int right, int top) {
    page_.margin_left = left;
    page_.margin_right = right;
    page_.margin_top = top;
}

void EntryGrid::set_footer_height(int height) { page_.margin_bottom = height; }

DataSource& EntryGrid::print_source() {
    end_editing();
    const int columns = ds_.column_count();
    // Rebuilt on every call, so the print source shows the rows as they are now.
    print_ds_.reset(1, columns);
    for (int c = 1; c <= columns; ++c) print_ds_.set_column_width(c, 1, ds_.column_width(c));
    const Block title{1, 1, 1, columns};
    print_ds_.set_text(1, 1, title_);
    print_ds_.merge(title);
    print_ds_.set_font_name(title, title_font_);
    print_ds_.set_font_size(title, units_of_points(title_points_));
    print_ds_.set_alignment(title, alignment::kMiddleCentre);
    // The title row is twice the font height: 12 points are 42 units, so the row is 84.
    print_ds_.set_row_height(1, 1, units_of_points(title_points_) * 2);
    print_ds_.append_rows_of(ds_);
    // The copied heading becomes row 2; two heading rows repeat both the title and the heading on
    // every page.
    print_ds_.set_heading_rows(2);
    // Lines are added to every row except the title.
    print_ds_.add_lines({2, 1, print_ds_.row_count() - 1, columns}, lines::kAllStraight);
    PageSetup setup = page_;
    setup.page_number = 1;
    // The columns fit across an A4 sheet: scaled down when they are wider.
    constexpr int kA4Width = 2100;
    int width = 0;
    for (int c = 1; c <= columns; ++c) width += ds_.column_width(c);
    const int room = kA4Width - setup.margin_left - setup.margin_right;
    // With 200-unit margins the room is 1700; columns totalling 2500 give scale 1700 × 100 / 2500
    // = 68, and the scale never falls below 10.
    if (width > room && width > 0) setup.scale = std::max(10, room * 100 / width);
    print_ds_.set_page_setup(setup);
    return print_ds_;
}

QPrintPreviewDialog* EntryGrid::open_print_preview(const QString& job_name) {
    return open_preview(print_source(), this, job_name);
}

}  // namespace platform::grid
