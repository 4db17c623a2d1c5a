/*
 * Shows a DataSource as a scrolling table widget. Row heights and column widths are kept in units
 * and turned into pixels through unit() and px(), and the data source's heading rows and columns
 * stay fixed while the rest scrolls. The data source's changed signal marks the layout dirty, and
 * ensure_layout lazily rebuilds the running totals per axis; position, item_at, visible and
 * cell_rect all read those totals, so the geometry code calls ensure_layout first. move_cursor and
 * select keep the cursor, its anchor and the selection block in step. Editing uses at most one
 * editor widget at a time, laid over its cell, watched by eventFilter and written back by
 * end_edit; copy and paste use tab-separated text.
 */
#include "platform/grid/grid_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/grid/cell_painter.h"
#include "platform/text/typed_date.h"
#include "platform/ui/ui.h"

namespace platform::grid {

namespace {

// edge_near looks up the item under the pointer minus this many pixels, then accepts it if that
// item's far edge is within this many pixels. So a 6-pixel band centred on each edge starts a size
// drag.
constexpr int kEdgeGrip = 3;  // pixels either side of a ruler edge that start sizing
const QColor kRulerColour(0xF0, 0xF0, 0xF0);
const QColor kRulerLineColour(0xB0, 0xB0, 0xB0);
const QColor kSelectionColour(0x33, 0x66, 0xCC, 0x40);
const QColor kCursorColour(0x22, 0x44, 0xAA);
// The most lines a text cell's editor grows to before it scrolls.
constexpr int kEditorMaxLines = 6;

// A key that types text into a cell: printable, and no Ctrl, Alt or Meta
// (those are commands).
bool types_text(const QKeyEvent* event) {
    // Arrows, function keys and bare modifiers carry no text, so they fail here and stay commands.
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// What a user may type into a cell of each input type (0 any text).
QValidator* validator_for(int type, QObject* parent) {
    // Each validator is parented to the editor, so it is deleted with it.
    auto regex = [parent](const char* pattern) {
        return new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8(pattern)), parent);
    };
    switch (type) {
    // Byte and short are bounded by QIntValidator, so digits past the range leave the input
    // unacceptable, and end_edit drops such a value.
    case input_type::kByte: return new QIntValidator(0, 255, parent);
    case input_type::kShort: return new QIntValidator(-32768, 32767, parent);
    case input_type::kInteger: return new QIntValidator(parent);
    // At most 18 digits, which always fits a signed 64-bit value (18 nines is below 9.22e18).
    case input_type::kLong: return regex("-?\\d{1,18}");
    case input_type::kDecimal:
    // The pattern also matches partial input such as "-", "." or "", so typing is never blocked
    // halfway through a number.
    case input_type::kDouble: return regex("-?\\d*\\.?\\d*");
    case input_type::kLogical: return regex("真|假|1|0");
    // Any character of a date or a time; the text is read when it is committed.
    case input_type::kDateTime: return regex("[0-9０-９/\\-. 年月日／－．　:：]*");
    // Any other type gets no validator; setValidator(nullptr) then lets every text through, as for
    // a password cell of type kAny.
    default: return nullptr;
    }
}

// What a date-time cell stores for a typed text: the date typed whole and
// the time after it, "2026-12-01" or "2026-12-01 09:30[:15]"; nothing when
// the text reads as no date or no time.
std::optional<QString> date_time_text(const QString& typed) {
    // The date part is matched lazily, then one or more ASCII or full-width spaces, an hour of one
    // or two digits, an ASCII or full-width colon, two-digit minutes and optional seconds.
    // Example: "2026-12-01 9:30" gives "2026-12-01", 9 and 30.
    static const QRegularExpression kTime(QStringLiteral("^(.*?)[ 　]+(\\d{1,2})[:：](\\d{2})(?:[:：](\\d{2}))?$"));
    QString date_part = typed.trimmed();
    QString time_text;
    if (const QRegularExpressionMatch m = kTime.match(date_part); m.hasMatch()) {
        const bool seconds = m.capturedLength(4) > 0;
        const QTime t(m.captured(2).toInt(), m.captured(3).toInt(), seconds ? m.captured(4).toInt() : 0);
        // An impossible time such as 25:00 or 9:75 refuses the whole text, even when the date is
        // good.
        if (!t.isValid()) return std::nullopt;
        // Seconds are kept only when typed. So "9:30" is stored as " 09:30" and "9:30:05" as "
        // 09:30:05", each with the separating space in front.
        time_text = t.toString(seconds ? QStringLiteral(" hh:mm:ss") : QStringLiteral(" hh:mm"));
        // Only the text before the time goes on to be read as a date. Without a time match the
        // whole trimmed text is the date.
        date_part = m.captured(1);
    }
    const std::optional<QDate> d = platform::text::read_typed_date(date_part);
    if (!d) return std::nullopt;
    // The stored form is always year-month-day with hyphens, whatever separators or full-width
    // digits were typed.
    return d->toString(QStringLiteral("yyyy-MM-dd")) + time_text;
}

// Tab-separated text of cells, quoted as spreadsheets do when a text holds a
// TAB, a line break or a quote.
QString quoted(const QString& text) {
    // Text with none of TAB, LF or a quote is copied as it is. copy() turns stored CRLF into LF
    // before calling this, so line breaks are caught by the LF test.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('"')))
        return text;
    QString q = text;
    // Inner quotes are doubled inside the outer pair. Example: a"b becomes "a""b".
    return QLatin1Char('"') + q.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Reads the clipboard's tab-separated text back into rows of cells: the reverse of copy() and
// quoted(). A quote opens a quoted field only at the start of a field. Inside quotes, TABs and
// line breaks are kept as text, and a doubled quote gives one quote. LF or CRLF ends a row; a lone
// CR is ordinary text.
std::vector<std::vector<QString>> parse_cells(const QString& text) {
    // Starts with one empty row, so the first field always has a row to join.
    std::vector<std::vector<QString>> rows(1);
    QString field;
    bool in_quotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (in_quotes) {
            // A doubled quote inside a quoted field: one quote is kept and the index skips the
            // second.
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') field += ch, ++i;
            else if (ch == u'"') in_quotes = false;
            else field += ch;
        } else if (ch == u'"' && field.isEmpty()) {
            in_quotes = true;
        } else if (ch == u'\t') {
            rows.back().push_back(std::exchange(field, {}));
        } else if (ch == u'\n' || (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            // CRLF counts as one line break, so the LF is skipped.
            if (ch == u'\r') ++i;
            rows.back().push_back(std::exchange(field, {}));
            rows.emplace_back();
        } else {
            field += ch;
        }
    }
    // The last field is added unless the text ended right after a line break. Example: "a\t" gives
    // ["a", ""], while "a\tb\n" gives ["a", "b"] with no extra empty row.
    if (!field.isEmpty() || !rows.back().empty()) rows.back().push_back(field);
    // A trailing line break, or an empty clipboard, leaves an empty last row. It is removed, so
    // empty text gives no rows at all.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace

// Mouse tracking delivers moves with no button held, which mouseMoveEvent uses to show the sizing
// cursor over ruler edges. The opaque-paint flag is allowed because paintEvent fills the whole
// viewport before drawing.
GridView::GridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Typing on a cell starts editing it, with an input method too.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// When on, Enter and double clicks open no editor; the owner acts through key_pressed or
// cell_double_clicked instead.
void GridView::set_owner_takes_activation(bool on) { owner_takes_activation_ = on; }

// Any open editor belongs to a cell of the old source, so it is dropped unwritten before
// switching.
void GridView::set_data_source(DataSource* ds) {
    cancel_edit();
    // Removes every connection from the old source to this view, so its later changes no longer
    // repaint this one.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) connect(ds_, &DataSource::changed, this, &GridView::on_changed);
    // The cursor is reset to 0 and on_changed(true) then clamps it. A source with cells puts the
    // cursor on (1,1); a null or empty one leaves no cursor.
    cursor_row_ = cursor_column_ = 0;
    selection_ = {0, 0, 0, 0};
    on_changed(true);
}

// layout is true when rows or columns, or their sizes, may have changed; otherwise only a repaint
// is needed.
void GridView::on_changed(bool layout) {
    if (layout) {
        // Many changes in one pass queue a single update_scroll_bars. The queued call runs after
        // the current event, once the data source has finished its edits.
        if (!layout_dirty_) {
            layout_dirty_ = true;
            QMetaObject::invokeMethod(this, &GridView::update_scroll_bars, Qt::QueuedConnection);
        }
        // edit_rows_ and edit_columns_ are the table's size when the editor opened, set in
        // edit_cell.
        const int rows = ds_ ? ds_->row_count() : 0, columns = ds_ ? ds_->column_count() : 0;
        // Rows or columns inserted or deleted under an open editor move cells:
        // its cell may now hold another's text, so the edit is dropped rather
        // than written there. Other changes only move the cell on screen.
        if (rows != edit_rows_ || columns != edit_columns_) cancel_edit();
        place_editor();
        // Keep the cursor and the selection inside the table; a table that
        // gets its first cell gets the cursor there.
        const int r = std::clamp(cursor_row_, rows ? 1 : 0, rows);
        const int c = std::clamp(cursor_column_, columns ? 1 : 0, columns);
        // The cursor is moved again when it was clamped, when the table has cells but no
        // selection, or when deleted rows or columns left the selection hanging past the table's
        // end.
        if (r != cursor_row_ || c != cursor_column_ || (rows && columns && selection_.rows == 0) ||
            selection_.last_row() > rows || selection_.last_column() > columns)
            move_cursor(r, c, false);
    }
    viewport()->update();
}

// ---- geometry ----

double GridView::unit() const { return unit_for(logicalDpiY(), zoom_); }

// Rounding is always done from running totals in units, never by adding rounded sizes, so item
// edges do not drift apart as rounding errors pile up.
int GridView::px(int64_t units) const { return int(std::lround(double(units) * unit())); }

int GridView::ruler_width() const {
    if (!rulers_shown_) return 0;
    // Wide enough for the largest row number, and at least for "99", plus 10 pixels. Example: 1500
    // rows are measured as "1500".
    return fontMetrics().horizontalAdvance(QString::number(std::max(rows_.count(), 99))) + 10;
}

int GridView::ruler_height() const { return rulers_shown_ ? fontMetrics().height() + 4 : 0; }

// Runs in const methods, so the layout members it writes are mutable. It rebuilds only after
// on_changed or set_zoom marked the layout dirty.
void GridView::ensure_layout() const {
    if (!layout_dirty_) return;
    layout_dirty_ = false;
    auto build = [](Axis& axis, int count, int frozen, auto size) {
        // start[i] is the total size of items 1..i in units, so item i spans start[i-1] to
        // start[i]. Example: heights 50 and 60 give {0, 50, 110}.
        axis.start.assign(size_t(count) + 1, 0);
        // With no data source the count is 0, so the size lambdas, which use ds, are never called.
        for (int i = 1; i <= count; ++i) axis.start[size_t(i)] = axis.start[size_t(i) - 1] + size(i);
        // More heading rows or columns than the table has are clamped to the table.
        axis.frozen = std::min(frozen, count);
    };
    const DataSource* ds = ds_;
    build(rows_, ds ? ds->row_count() : 0, ds ? ds->heading_rows() : 0,
          [ds](int r) { return ds->row_height(r); });
    build(columns_, ds ? ds->column_count() : 0, ds ? ds->heading_columns() : 0,
          [ds](int c) { return ds->column_width(c); });
}

void GridView::update_scroll_bars() {
    ensure_layout();
    const QSize view = viewport()->size();
    auto set = [&](QScrollBar* bar, const Axis& axis, int ruler, int extent) {
        // The scroll range is the table's pixel size plus the ruler, less the viewport. Example:
        // 2000 px of rows, a 20 px ruler and a 500 px view give 0..1520.
        bar->setRange(0, std::max(0, px(axis.start.back()) + ruler - extent));
        // A page is the part of the viewport left for scrolled items once the ruler and the frozen
        // items are taken out.
        bar->setPageStep(std::max(1, extent - ruler - px(axis.start[size_t(axis.frozen)])));
        bar->setSingleStep(std::max(1, px(DataSource::kDefaultRowHeight)));
    };
    set(verticalScrollBar(), rows_, ruler_height(), view.height());
    set(horizontalScrollBar(), columns_, ruler_width(), view.width());
}

// Gives the pixel of item i's leading edge; item count+1 gives the table's far edge. A frozen item
// ignores the scroll. Callers ask for a frozen item's trailing edge as position(i+1) with scroll
// 0, since item i+1 itself would be scrolled.
int GridView::position(const Axis& axis, int i, int ruler, int scroll) const {
    return ruler + px(axis.start[size_t(i - 1)]) - (i <= axis.frozen ? 0 : scroll);
}

// Gives the 1-based item under a pixel, or 0 over the ruler, past the last item, or on an empty
// axis.
int GridView::item_at(const Axis& axis, int pos, int ruler, int scroll) const {
    if (pos < ruler || axis.count() == 0) return 0;
    // A pixel inside the frozen band is measured without the scroll offset; any pixel after it
    // includes the offset.
    const bool frozen = pos < ruler + px(axis.start[size_t(axis.frozen)]);
    const double units = (pos - ruler + (frozen ? 0 : scroll)) / unit();
    // upper_bound finds the first start greater than the offset, and its index is the item that
    // holds it. Example: starts {0, 50, 110} and 70 units give item 2.
    const int item = int(std::upper_bound(axis.start.begin(), axis.start.end(), int64_t(std::floor(units))) -
                         axis.start.begin());
    return item >= 1 && item <= axis.count() ? item : 0;
}

// Gives the item whose trailing edge lies within kEdgeGrip pixels of pos, or 0. Looking up pos -
// kEdgeGrip finds the item ending at the edge even when the press lands just past it.
int GridView::edge_near(const Axis& axis, int pos, int ruler, int scroll) const {
    const int item = item_at(axis, pos - kEdgeGrip, ruler, scroll);
    if (item == 0) return 0;
    return std::abs(position(axis, item + 1, ruler, item <= axis.frozen ? 0 : scroll) - pos) <= kEdgeGrip
               ? item
               : 0;
}

std::pair<int, int> GridView::visible(const Axis& axis, int ruler, int scroll, int extent) const {
    // The first visible unit, as an offset into the table: the frozen band's width plus the
    // scroll, converted back to units.
    const int64_t from = int64_t(std::floor((px(axis.start[size_t(axis.frozen)]) + scroll) / unit()));
    // The last visible unit: the viewport's far edge, less the ruler, plus the scroll.
    const int64_t to = int64_t(std::ceil((extent - ruler + scroll) / unit()));
    const int first = int(std::upper_bound(axis.start.begin(), axis.start.end(), from) - axis.start.begin());
    const int last = int(std::upper_bound(axis.start.begin(), axis.start.end(), to) - axis.start.begin());
    // The range is kept within the scrolled items. It can be empty (first > last) when every item
    // is frozen or scrolled away, which callers check.
    return {std::max(first, axis.frozen + 1), std::min(last, axis.count())};
}

// Gives the viewport rectangle of the cell's whole merged block, or an empty rectangle outside the
// table. The far edge uses scroll 0 when the block ends in a frozen item. The adjustment makes the
// inclusive QRect end on the block's last pixel.
QRect GridView::cell_rect(int row, int column) const {
    ensure_layout();
    if (!ds_ || !ds_->contains(row, column)) return {};
    const Block b = cell_block(row, column);
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int rw = ruler_width(), rh = ruler_height();
    return QRect(QPoint(position(columns_, b.column, rw, sx), position(rows_, b.row, rh, sy)),
                 QPoint(position(columns_, b.last_column() + 1, rw, b.last_column() < columns_.frozen ? 0 : sx),
                        position(rows_, b.last_row() + 1, rh, b.last_row() < rows_.frozen ? 0 : sy)))
        .adjusted(0, 0, -1, -1);
}

std::pair<int, int> GridView::cell_at(QPoint point) const {
    ensure_layout();
    const int r = item_at(rows_, point.y(), ruler_height(), verticalScrollBar()->value());
    const int c = item_at(columns_, point.x(), ruler_width(), horizontalScrollBar()->value());
    // Both axes must hit an item; a point beside the table gives {0, 0}.
    return r && c ? std::pair{r, c} : std::pair{0, 0};
}

Block GridView::cell_block(int row, int column) const {
    // The block returned can begin above or to the left of the cell asked for, when that cell is
    // covered by a merge.
    if (const auto m = ds_ ? ds_->merge_at(row, column) : std::nullopt) return *m;
    return {row, column, 1, 1};
}

// ---- properties ----

void GridView::set_zoom(int percent) {
    // The running totals are in units and do not change with zoom. The scroll ranges and the
    // editor's place are in pixels, so those are redone here.
    zoom_ = std::clamp(percent, 10, 500);
    layout_dirty_ = true;
    update_scroll_bars();
    place_editor();
    viewport()->update();
}

// Picks the largest whole zoom at which every column fits beside the row ruler. Example: 2100
// units at 96 dpi is about 793.7 px at 100%, so a 700 px room gives floor(88.2) = 88%.
void GridView::zoom_to_width() {
    ensure_layout();
    const int64_t width = columns_.start.back();
    // A table with no columns, or none with width, keeps its zoom.
    if (width <= 0) return;
    const double room = viewport()->width() - ruler_width() - 1;
    set_zoom(int(std::floor(room / (double(width) * logicalDpiX() / 254.0) * 100)));
}

void GridView::set_grid_line_colour(Rgb colour) {
    grid_line_colour_ = colour;
    viewport()->update();
}

void GridView::set_background_colour(Rgb colour) {
    background_colour_ = colour;
    viewport()->update();
}

void GridView::set_rulers_shown(bool on) {
    // The ruler's size shifts every cell and changes the scroll range, so the editor is moved as
    // well.
    rulers_shown_ = on;
    update_scroll_bars();
    place_editor();
    viewport()->update();
}

void GridView::set_grid_lines_shown(bool on) {
    grid_lines_shown_ = on;
    viewport()->update();
}

// ---- cursor and selection ----

void GridView::set_cursor(int row, int column) {
    // Cells outside the table are ignored; move_cursor puts the cursor on the top-left of the
    // cell's merged block.
    if (ds_ && ds_->contains(row, column)) move_cursor(row, column, false);
}

void GridView::select(Block block) {
    if (!ds_ || !ds_->contains(block.row, block.column) || block.rows < 1 || block.columns < 1) return;
    // The block is cut at the table's end. Example: in 10 rows, 5 rows from row 8 become 3.
    block.rows = std::min(block.rows, ds_->row_count() - block.row + 1);
    block.columns = std::min(block.columns, ds_->column_count() - block.column + 1);
    // Without block selection, the selection shrinks to the one cell, or merged block, at the
    // block's top-left.
    if (!block_selection_allowed_) block = cell_block(block.row, block.column);
    // The cursor and the anchor go to the block's top-left, and cursor_changed is emitted only
    // when the cursor really moves.
    if (cursor_row_ != block.row || cursor_column_ != block.column) {
        cursor_row_ = anchor_row_ = block.row;
        cursor_column_ = anchor_column_ = block.column;
        emit cursor_changed(cursor_row_, cursor_column_);
    }
    set_selection(block);
}

void GridView::move_cursor(int row, int column, bool extend) {
    // An extending move keeps the cursor where it is and selects the box spanning the anchor's
    // block and the target's block. Example: anchor (2,2) and target (5,1) select 4 rows and 2
    // columns from (2,1).
    if (extend && block_selection_allowed_ && anchor_row_ > 0) {
        const Block a = cell_block(anchor_row_, anchor_column_), b = cell_block(row, column);
        const int r0 = std::min(a.row, b.row), c0 = std::min(a.column, b.column);
        set_selection({r0, c0, std::max(a.last_row(), b.last_row()) - r0 + 1,
                       std::max(a.last_column(), b.last_column()) - c0 + 1});
        ensure_visible(row, column);
        return;
    }
    // Row or column 0 clears the cursor and the selection; a real cell snaps to its block's
    // top-left.
    const Block b = row > 0 && column > 0 ? cell_block(row, column) : Block{0, 0, 0, 0};
    anchor_row_ = b.row;
    anchor_column_ = b.column;
    if (cursor_row_ != b.row || cursor_column_ != b.column) {
        cursor_row_ = b.row;
        cursor_column_ = b.column;
        emit cursor_changed(cursor_row_, cursor_column_);
    }
    set_selection(b);
    // Scrolling happens only for a real cell.
    if (b.rows) ensure_visible(row, column);
}

void GridView::set_selection(Block block) {
    // An unchanged selection causes no repaint and no signal.
    if (block == selection_) return;
    selection_ = block;
    viewport()->update();
    emit selection_changed(selection_);
}

void GridView::ensure_visible(int row, int column) {
    ensure_layout();
    // Frozen items are always in sight. A scrolled item hidden under the frozen band is scrolled
    // so it starts at the band's edge. One past the far edge is scrolled so it ends at the edge,
    // but never so far that its start goes under the band. Example: band 40, room 400, item
    // 600..700, scroll 0: min(560, 300) = 300.
    auto reveal = [&](QScrollBar* bar, const Axis& axis, int i, int ruler, int extent) {
        if (i <= axis.frozen) return;
        const int start = px(axis.start[size_t(i - 1)]), end = px(axis.start[size_t(i)]);
        const int top = px(axis.start[size_t(axis.frozen)]), room = extent - ruler;
        if (start - bar->value() < top) bar->setValue(start - top);
        else if (end - bar->value() > room) bar->setValue(std::min(start - top, end - room));
    };
    // The range is brought up to date first, because QScrollBar::setValue clamps to it.
    update_scroll_bars();
    reveal(verticalScrollBar(), rows_, row, ruler_height(), viewport()->height());
    reveal(horizontalScrollBar(), columns_, column, ruler_width(), viewport()->width());
}

// ---- painting ----

void GridView::paintEvent(QPaintEvent*) {
    ensure_layout();
    QPainter p(viewport());
    // The whole viewport is filled first, as the opaque-paint flag set in the constructor
    // requires.
    p.fillRect(viewport()->rect(), to_qcolor(background_colour_));
    if (!ds_) return;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int rw = ruler_width(), rh = ruler_height();
    const QSize view = viewport()->size();
    const int fx = rw + px(columns_.start[size_t(columns_.frozen)]);  // where scrolled columns begin
    const int fy = rh + px(rows_.start[size_t(rows_.frozen)]);
    const auto [r0, r1] = visible(rows_, rh, sy, view.height());
    const auto [c0, c1] = visible(columns_, rw, sx, view.width());
    const PaintStyle style{unit(), grid_lines_shown_, to_qcolor(grid_line_colour_)};
    struct Span {
        int first, last, origin, from, to;
    };
    // The table is drawn as four parts: frozen rows and columns fixed at the ruler, the scrolled
    // items from their scrolled position, each clipped to its own band. With no frozen items the
    // first span runs from 1 to 0.
    const Span row_spans[] = {{1, rows_.frozen, rh, rh, fy},
                              {r0, r1, r1 >= r0 ? position(rows_, r0, rh, sy) : 0, fy, view.height()}};
    const Span column_spans[] = {{1, columns_.frozen, rw, rw, fx},
                                 {c0, c1, c1 >= c0 ? position(columns_, c0, rw, sx) : 0, fx, view.width()}};
    for (const Span& r : row_spans)
        for (const Span& c : column_spans)
            paint_cells(p, *ds_,
                        PaintArea{r.first, r.last, c.first, c.last, QPointF(c.origin, r.origin),
                                  QRectF(QPointF(c.from, r.from), QPointF(c.to, r.to))},
                        style);

    // The selection and the cursor, kept out of the frozen part when they lie
    // in the scrolled one.
    if (selection_.rows > 0) {
        // A selection that begins in the scrolled part is clipped out of the frozen band, so it
        // never paints over the fixed rows or columns.
        const QRect clip(QPoint(selection_.column <= columns_.frozen ? rw : fx,
                                selection_.row <= rows_.frozen ? rh : fy),
                         QPoint(view.width(), view.height()));
        p.setClipRect(clip);
        const QRect sel = cell_rect(selection_.row, selection_.column)
                              .united(cell_rect(selection_.last_row(), selection_.last_column()));
        // A selection that is just the cursor's own cell, or merged block, gets no fill; only the
        // frame below shows it.
        if (selection_.rows > 1 || selection_.columns > 1 ||
            cell_block(selection_.row, selection_.column) != selection_)
            p.fillRect(sel, kSelectionColour);
        p.setPen(QPen(kCursorColour, 2));
        p.setBrush(Qt::NoBrush);
        // The frame is drawn around the cursor's block, inside the same clip.
        p.drawRect(cell_rect(cursor_row_, cursor_column_));
        p.setClipping(false);
    }
    // The rulers are drawn last, so scrolled cells never show over them.
    paint_rulers(p);
}

// Draws the column numbers along the top and the row numbers down the left. Numbers of items
// within the selection are lightened.
void GridView::paint_rulers(QPainter& p) const {
    if (!rulers_shown_) return;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int rw = ruler_width(), rh = ruler_height();
    const QSize view = viewport()->size();
    p.fillRect(0, 0, view.width(), rh, kRulerColour);
    p.fillRect(0, 0, rw, view.height(), kRulerColour);
    p.setFont(font());
    auto ruler = [&](const Axis& axis, int scroll, int ruler_pos, int extent, bool horizontal) {
        const auto [first, last] = visible(axis, ruler_pos, scroll, extent);
        const int frozen_end = ruler_pos + px(axis.start[size_t(axis.frozen)]);
        auto item = [&](int i, int from) {
            const int a = position(axis, i, ruler_pos, scroll), b = position(axis, i + 1, ruler_pos,
                                                                             i <= axis.frozen ? 0 : scroll);
            // An item sized to 0 pixels, such as a row of zero height, gets no number.
            if (b <= a) return;
            const QRect r = horizontal ? QRect(a, 0, b - a, rh) : QRect(0, a, rw, b - a);
            // Scrolled numbers are clipped from the end of the frozen band, so they slide under
            // the frozen ones instead of over them.
            p.setClipRect(horizontal ? QRect(from, 0, view.width(), rh) : QRect(0, from, rw, view.height()));
            const bool current = horizontal ? selection_.columns && i >= selection_.column && i <= selection_.last_column()
                                            : selection_.rows && i >= selection_.row && i <= selection_.last_row();
            if (current) p.fillRect(r, kRulerLineColour.lighter(120));
            p.setPen(kRulerLineColour);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, QString::number(i));
        };
        for (int i = 1; i <= axis.frozen; ++i) item(i, ruler_pos);
        for (int i = first; i <= last; ++i) item(i, frozen_end);
        p.setClipping(false);
    };
    ruler(columns_, sx, rw, view.width(), true);
    ruler(rows_, sy, rh, view.height(), false);
    // Covers the corner where the two rulers cross, which both loops may have drawn into.
    p.fillRect(0, 0, rw, rh, kRulerColour);
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range and page step depend on the viewport's size.
    update_scroll_bars();
}

// The offsets are ignored: frozen items must not move, so the whole viewport is repainted, and the
// editor follows its cell.
void GridView::scrollContentsBy(int, int) {
    place_editor();
    viewport()->update();
}

// ---- mouse and keys ----

void GridView::mousePressEvent(QMouseEvent* event) {
    if (!ds_) return;
    setFocus();
    ensure_layout();
    const QPoint pos = event->position().toPoint();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int rw = ruler_width(), rh = ruler_height();
    // A left press in a ruler either starts sizing at an edge or selects a whole column or row.
    if (event->button() == Qt::LeftButton && rulers_shown_ && (pos.y() < rh || pos.x() < rw)) {
        const bool top = pos.y() < rh;
        const int edge = top ? edge_near(columns_, pos.x(), rw, sx) : edge_near(rows_, pos.y(), rh, sy);
        if (edge && (top ? column_resize_allowed_ : row_resize_allowed_)) {
            drag_ = top ? Drag::ColumnSize : Drag::RowSize;
            drag_item_ = edge;
            drag_origin_ = top ? pos.x() : pos.y();
            // The drag remembers the pixel where it began and the item's size in units when it
            // began; mouseMoveEvent works from both.
            drag_size_ = top ? ds_->column_width(edge) : ds_->row_height(edge);
            return;
        }
        // A ruler number selects its whole column or row.
        const int item = top ? item_at(columns_, pos.x(), rw, sx) : item_at(rows_, pos.y(), rh, sy);
        // A press in the left ruler selects a whole row and one in the top ruler a whole column. A
        // press in the corner, inside both, selects nothing.
        if (item && pos.y() >= rh) select({item, 1, 1, ds_->column_count()});
        else if (item && pos.x() >= rw) select({1, item, ds_->row_count(), 1});
        return;
    }
    const auto [row, column] = cell_at(pos);
    if (row == 0) return;
    // A right press only reports the cell; the cursor stays where it is.
    if (event->button() == Qt::RightButton) {
        emit right_button_pressed(row, column, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // An open editor is committed before the cursor leaves its cell.
    commit_edit();
    move_cursor(row, column, event->modifiers() & Qt::ShiftModifier);
    drag_ = Drag::Select;
    pressed_cell_ = {row, column};
    // Reports the cursor, which is the pressed block's top-left, not always the pressed cell.
    emit left_button_pressed(cursor_row_, cursor_column_);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (!ds_) return;
    const QPoint pos = event->position().toPoint();
    if (drag_ == Drag::RowSize || drag_ == Drag::ColumnSize) {
        const int moved = (drag_ == Drag::RowSize ? pos.y() : pos.x()) - drag_origin_;
        // The pixels moved become units at the current zoom and are added to the starting size,
        // never below 0. The data source changes live as the pointer moves.
        const int size = std::max(0, drag_size_ + int(std::lround(moved / unit())));
        if (drag_ == Drag::RowSize) ds_->set_row_height(drag_item_, 1, size);
        else ds_->set_column_width(drag_item_, 1, size);
        return;
    }
    if (drag_ == Drag::Select && (event->buttons() & Qt::LeftButton)) {
        const auto [row, column] = cell_at(pos);
        // A drag that leaves the table keeps the last selection.
        if (row) move_cursor(row, column, true);
        return;
    }
    // Sizing cursor over ruler edges.
    ensure_layout();
    const int rw = ruler_width(), rh = ruler_height();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (rulers_shown_ && pos.y() < rh && column_resize_allowed_ &&
        edge_near(columns_, pos.x(), rw, horizontalScrollBar()->value()))
        shape = Qt::SplitHCursor;
    else if (rulers_shown_ && pos.x() < rw && row_resize_allowed_ &&
             edge_near(rows_, pos.y(), rh, verticalScrollBar()->value()))
        shape = Qt::SplitVCursor;
    viewport()->setCursor(shape);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    // The drag ends on any release, even one without a data source.
    const Drag drag = std::exchange(drag_, Drag::None);
    if (!ds_ || event->button() != Qt::LeftButton) return;
    // The new size is reported once, on release, after the live changes during the drag.
    if (drag == Drag::RowSize) emit row_height_dragged(drag_item_, ds_->row_height(drag_item_));
    else if (drag == Drag::ColumnSize) emit column_width_dragged(drag_item_, ds_->column_width(drag_item_));
    else if (drag == Drag::Select && cell_at(event->position().toPoint()) == pressed_cell_)
        emit cell_clicked(cursor_row_, cursor_column_);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here: it is a press as well.
    mousePressEvent(event);
    // drag_ is Select only when the press just handled hit a cell with the left button.
    if (event->button() != Qt::LeftButton || drag_ != Drag::Select) return;
    emit cell_double_clicked(cursor_row_, cursor_column_);
    if (!owner_takes_activation_) edit_cell(cursor_row_, cursor_column_);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // A key an open editor let through (an arrow at the end of its text) is
    // no command to the table.
    if (editor_) return event->accept();
    // The cursor is noted before key_pressed, so the Enter case can tell whether the owner moved
    // it.
    const int row = cursor_row_, column = cursor_column_;
    emit key_pressed(event->key());
    // Without a data source or a cursor, keys go to the scroll area itself.
    if (!ds_ || cursor_row_ == 0) return QAbstractScrollArea::keyPressEvent(event);
    if (navigate(event->key(), event->modifiers() & Qt::ShiftModifier)) return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (owner_takes_activation_) {
            // The owner acted on the key; the cursor goes down unless it moved it.
            if (!editor_ && cursor_row_ == row && cursor_column_ == column) move_down();
            return;
        }
        [[fallthrough]];
    case Qt::Key_F2:
        // With owner_takes_activation_ set, F2 opens nothing.
        if (!owner_takes_activation_) edit_cell(cursor_row_, cursor_column_);
        return;
    default:
        if (event->matches(QKeySequence::Copy)) return copy();
        // start_typing opens a cleared editor. The key is then sent again to the editor, so it
        // replaces the cell's text and passes through the input-type validator.
        if (types_text(event) && start_typing()) {
            // The key goes on to the editor, which checks it against the cell's input type.
            QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(editor_, &typed);
            return;
        }
        return QAbstractScrollArea::keyPressEvent(event);
    }
}

bool GridView::navigate(int key, bool extend) {
    const Block at = cell_block(cursor_row_, cursor_column_);
    // A page is the number of default-height rows that fit in the viewport. Example: a 400 px view
    // and 19 px rows give 21.
    const int page = std::max(1, viewport()->height() / std::max(1, px(DataSource::kDefaultRowHeight)));
    int r = cursor_row_, c = cursor_column_;
    switch (key) {
    // Arrows leave from the edge of the current merged block, so they step over its covered cells.
    case Qt::Key_Up: r = at.row - 1; break;
    case Qt::Key_Down: r = at.last_row() + 1; break;
    case Qt::Key_Left: c = at.column - 1; break;
    case Qt::Key_Right: c = at.last_column() + 1; break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    default: return false;
    }
    // The target is kept inside the table. Callers make sure the table has at least one row and
    // one column.
    move_cursor(std::clamp(r, 1, ds_->row_count()), std::clamp(c, 1, ds_->column_count()), extend);
    return true;
}

void GridView::move_down() {
    const Block at = cell_block(cursor_row_, cursor_column_);
    // On the last row, or in a block that reaches it, the cursor stays.
    if (at.last_row() < ds_->row_count()) move_cursor(at.last_row() + 1, cursor_column_, false);
}

// Moves to the next or previous cell that takes typing, in reading order, wrapping to the next or
// previous row. It gives false past the table's last or first such cell, or on a read-only source,
// so focus can leave the table.
bool GridView::tab_to_cell(bool forward) {
    if (!ds_ || ds_->read_only() || cursor_row_ == 0) return false;
    const Block at = cell_block(cursor_row_, cursor_column_);
    const int rows = ds_->row_count(), columns = ds_->column_count();
    // A cell counts at its block's first cell; the covered cells are passed over.
    auto takes_typing = [&](int r, int c) {
        const Block b = cell_block(r, c);
        return b.row == r && b.column == c && !ds_->format(r, c).read_only;
    };
    if (forward) {
        for (int r = cursor_row_, c = at.last_column() + 1; r <= rows; ++r, c = 1)
            for (; c <= columns; ++c)
                if (takes_typing(r, c)) return move_cursor(r, c, false), true;
    } else {
        for (int r = cursor_row_, c = at.column - 1; r >= 1; --r, c = columns)
            for (; c >= 1; --c)
                if (takes_typing(r, c)) return move_cursor(r, c, false), true;
    }
    return false;
}

bool GridView::focusNextPrevChild(bool next) {
    // Tab on the table moves between its cells; the editor's Tab never gets here.
    if (!editor_ && hasFocus() && tab_to_cell(next)) return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
    // An input method's first text (composing or composed) opens the
    // editor, which takes this event and the rest of the composition.
    if (!editor_ && (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) && start_typing()) {
        QCoreApplication::sendEvent(editor_, event);
        return;
    }
    QAbstractScrollArea::inputMethodEvent(event);
}

QVariant GridView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    // The input method is enabled only for an editable data source.
    case Qt::ImEnabled: return ds_ && !ds_->read_only();
    case Qt::ImCursorRectangle:
        // cell_rect gives viewport coordinates; the query wants them in this widget's, hence the
        // offset.
        return QRectF(cell_rect(cursor_row_, cursor_column_).translated(viewport()->pos()));
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- editing ----

bool GridView::start_typing() {
    // edit_cell loads the cell's current text. Clearing it makes typing replace the content, and
    // typed_edit_ lets the arrows commit and move, as when typing into a spreadsheet.
    if (cursor_row_ == 0 || !edit_cell(cursor_row_, cursor_column_)) return false;
    typed_edit_ = true;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor_)) plain->clear();
    else static_cast<QLineEdit*>(editor_)->clear();
    return true;
}

bool GridView::edit_cell(int row, int column) {
    // Refused outside the table, on a read-only source, or on a read-only cell, with no editor
    // opened.
    if (!ds_ || !ds_->contains(row, column) || ds_->read_only()) return false;
    const Block b = cell_block(row, column);
    const CellFormat& f = ds_->format(b.row, b.column);
    if (f.read_only) return false;
    // Any other open editor is written back first, and the cursor goes to the block's top-left
    // before the new editor opens.
    commit_edit();
    set_cursor(b.row, b.column);
    const QString text = ds_->text(b.row, b.column);
    if (f.input_type == input_type::kAny && !f.password) {
        auto* edit = new QPlainTextEdit(viewport());
        // Stored line breaks are CRLF; the editor works with LF, and end_edit turns them back.
        edit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        edit->moveCursor(QTextCursor::End);
        // The editor grows with its lines, so no line is ever out of sight.
        auto follow = [this, edit] {
            if (editor_ == edit) place_editor();
        };
        // Both signals resize the editor as lines are added or rewrap.
        connect(edit, &QPlainTextEdit::textChanged, this, follow);
        connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, follow);
        edit->setTabChangesFocus(true);
        edit->setToolTip(QStringLiteral("回车：确定　Tab：下一格　Alt+回车：换行　Esc：取消"));
        editor_ = edit;
    } else {
        auto* edit = new QLineEdit(text, viewport());
        edit->setEchoMode(f.password ? QLineEdit::Password : QLineEdit::Normal);
        // The validator follows the cell's input type; password cells always use a line edit.
        edit->setValidator(validator_for(f.input_type, edit));
        edit->setToolTip(QStringLiteral("回车：确定　Tab：下一格　Esc：取消"));
        editor_ = edit;
    }
    // Only a non-password date-time cell has its text read as a date when committed.
    date_edit_ = f.input_type == input_type::kDateTime && !f.password;
    edit_row_ = b.row;
    edit_column_ = b.column;
    // The table's size is recorded so on_changed can drop the edit if rows or columns are later
    // inserted or deleted.
    edit_rows_ = ds_->row_count();
    edit_columns_ = ds_->column_count();
    typed_edit_ = false;
    // The filter handles the editor's focus loss and its Enter, Tab, Escape, F2 and arrow keys.
    editor_->installEventFilter(this);
    place_editor();
    editor_->show();
    editor_->setFocus();
    return true;
}

// Over its cell, at least 60 pixels wide and as tall as its text: a row
// lower than a line of the editor's font (a 5 mm row) would otherwise show
// the line cut, or scrolled out of sight.
void GridView::place_editor() {
    if (!editor_) return;
    const QRect r = cell_rect(edit_row_, edit_column_);
    // cell_rect ends one pixel inside the block, so 1 is added back to cover it all.
    const int width = std::max(r.width() + 1, 60);
    int height = r.height() + 1;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor_)) {
        // The width first: it decides where long lines wrap.
        if (plain->width() != width) plain->resize(width, plain->height());
        // Lines of Chinese text may be taller than the font's own spacing.
        QTextDocument* doc = plain->document();
        // Adds up the height of every text block. line becomes the tallest line seen, starting
        // from the font's own line spacing.
        qreal text = 0, line = plain->fontMetrics().lineSpacing();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const qreal h = doc->documentLayout()->blockBoundingRect(b).height();
            text += h;
            line = std::max(line, h / std::max(1, b.layout()->lineCount()));
        }
        // The last block's rectangle holds the margin below the text.
        const int chrome = 2 * plain->frameWidth() + int(std::ceil(doc->documentMargin()));
        // The text area shows at least one line and at most kEditorMaxLines. Example: three 20 px
        // lines give 60 px plus the frame, and ten lines stop at 120 px with a scroll bar.
        const qreal wanted = std::clamp(text, line, line * kEditorMaxLines);
        height = std::max(height, int(std::ceil(wanted)) + chrome);
        plain->setVerticalScrollBarPolicy(text > wanted ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    } else {
        height = std::max(height, editor_->sizeHint().height());
    }
    // Near the bottom the editor grows upwards, so its lines stay in sight.
    const int top = std::max(0, std::min(r.top(), viewport()->height() - height));
    editor_->setGeometry(QRect(QPoint(r.left(), top), QSize(width, height)));
}

void GridView::commit_edit() { end_edit(false); }

// Writes the editor's text to its cell and removes the editor. It returns false only when a date
// is refused and keep_refused is set; the editor then stays open with a message. Any other refusal
// drops the edit and returns true.
bool GridView::end_edit(bool keep_refused) {
    QWidget* editor = editor_;
    if (!editor) return true;
    QString text;
    bool accepted = true;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        text = plain->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    } else if (auto* line = static_cast<QLineEdit*>(editor); date_edit_ && !line->text().isEmpty()) {
        const std::optional<QString> stored = date_time_text(line->text());
        if (stored) {
            text = *stored;
        } else {
            const QString refusal = platform::text::typed_date_refusal(line->text());
            if (keep_refused) {
                // The message box takes focus from the editor. telling_ stops that FocusOut from
                // committing again while the box is up.
                telling_ = true;
                platform::ui::inform(window(), refusal);
                telling_ = false;
                editor->setFocus();
                return false;
            }
            // Without keep_refused the edit is lost, but the person is still told.
            accepted = false;
            // The click that ended the edit is still under way.
            QTimer::singleShot(0, this, [this, refusal] {
                if (window()->isVisible()) platform::ui::inform(window(), refusal);
            });
        }
    } else {
        text = line->text();
        // Empty text always clears the cell. Text the validator finds acceptable is written, and
        // anything else is dropped.
        accepted = text.isEmpty() || line->hasAcceptableInput();  // a half-typed value is dropped
    }
    // editor_ is cleared before the editor goes away, so focus events caused by removing it do not
    // commit it a second time.
    editor_ = nullptr;
    drop_editor(editor);
    // The cell is written, and cell_edited emitted, only when the text really changed.
    if (accepted && ds_ && text != ds_->text(edit_row_, edit_column_)) {
        ds_->set_text(edit_row_, edit_column_, text);
        emit cell_edited(edit_row_, edit_column_);
    }
    return true;
}

void GridView::cancel_edit() {
    // The editor is dropped unwritten; with no editor open nothing happens.
    if (QWidget* editor = std::exchange(editor_, nullptr)) drop_editor(editor);
}

// The editor is already detached (editor_ is null), so the focus change that
// hiding it causes does not commit again.
void GridView::drop_editor(QWidget* editor) {
    editor->removeEventFilter(this);
    editor->hide();
    // Deletion is deferred because this can run inside the editor's own key or focus event.
    // setFocus then gives the keyboard back to the table.
    editor->deleteLater();
    setFocus();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects, including an editor already dropped, go to the base class.
    if (watched != editor_) return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Losing focus commits the edit, unless a refusal message is what took the focus.
        if (!telling_) commit_edit();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        switch (key->key()) {
        case Qt::Key_Escape:
            cancel_edit();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Alt+Enter breaks the line, as in a spreadsheet; Enter with any
            // other modifier commits (a Shift still held from typing a
            // shifted letter must not turn Enter into a line break).
            if (mods & Qt::AltModifier) {
                if (auto* plain = qobject_cast<QPlainTextEdit*>(editor_)) plain->insertPlainText("\n");
                return true;
            }
            // A refused date keeps the editor open and swallows the key.
            if (!end_edit(true)) return true;  // refused: the editor stays
            const int row = cursor_row_, column = cursor_column_;
            // With owner_takes_activation_, the owner sees Enter after the text is committed, so
            // it reads the new value.
            if (owner_takes_activation_) emit key_pressed(key->key());
            // Down to the next row, unless the owner moved the cursor or opened an editor.
            if (!editor_ && cursor_row_ == row && cursor_column_ == column && row > 0) move_down();
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Never a tab character in a cell: the next or previous cell,
            // or out of the table past its last or first one.
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                const bool forward = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
                if (!end_edit(true)) return true;
                // Past the last or first cell that takes typing, focus leaves the table. The base
                // class is called directly, so this view's override does not search the cells a
                // second time.
                if (!tab_to_cell(forward)) QAbstractScrollArea::focusNextPrevChild(forward);
            }
            return true;
        case Qt::Key_F2:
            // After F2 the arrows stay in the editor. Until then, an editor opened by typing
            // commits on an arrow and moves like the table.
            typed_edit_ = false;  // the arrows now move within the text
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Returning false lets the editor handle the arrow itself.
            if (!typed_edit_ || (mods & (Qt::ControlModifier | Qt::AltModifier))) return false;
            if (!end_edit(true)) return true;
            if (ds_ && cursor_row_ > 0) navigate(key->key(), mods & Qt::ShiftModifier);
            return true;
        default: break;
        }
    }
    return false;
}

// ---- clipboard ----

void GridView::copy() const {
    // Copies the selected block row by row, LF between rows and TAB between cells, with no
    // trailing line break.
    if (!ds_ || selection_.rows == 0) return;
    QStringList lines;
    for (int r = selection_.row; r <= selection_.last_row(); ++r) {
        QStringList cells;
        for (int c = selection_.column; c <= selection_.last_column(); ++c)
            cells << quoted(QString(ds_->text(r, c)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void GridView::paste() {
    if (!ds_ || selection_.rows == 0) return;
    // A clipboard that parses to no rows, including an empty one, pastes nothing.
    const auto cells = parse_cells(QApplication::clipboard()->text());
    if (cells.empty()) return;
    // At the selected block's top-left cell, which is not the cursor's when
    // the block was extended up or left from it.
    const int row = selection_.row, column = selection_.column;
    size_t width = 0;
    // Rows of different lengths are written as they are; the widest one sets the selection's
    // width. Example: "a\tb\nc" writes a, b and c and selects 2 by 2.
    for (const auto& line : cells) width = std::max(width, line.size());
    if (paste_extends_) {
        // The shortfall passed is zero or negative when the table is already large enough.
        ds_->append_rows(row + int(cells.size()) - 1 - ds_->row_count());
        ds_->append_columns(column + int(width) - 1 - ds_->column_count());
    }
    // The clipboard's size, not the selection's, decides which cells are written, starting at the
    // selection's top-left.
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = 0; j < cells[i].size(); ++j)
            ds_->set_text(row + int(i), column + int(j),
                          QString(cells[i][j]).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    select({row, column, int(cells.size()), int(width)});
}

}  // namespace platform::grid
