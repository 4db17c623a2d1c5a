/*
 * Keeps a grid of rows, each holding its height and one cell per column: text, picture bytes and
 * an index into a table of formats. `formats_` and the hash `format_index_` hold each distinct
 * format once, and `intern` is the only way a format enters them. Row and column edits keep
 * `merges_` in step through `shift_merges` and `cut_merges`. Every format setter goes through
 * `restyle`, which copies a cell's format, changes the copy and interns it, reusing the result for
 * cells that started alike. Each change emits `changed(true)` when rows, columns, sizes, merges or
 * headings change, and `changed(false)` when only contents or formats do.
 */
#include "platform/grid/data_source.h"

#include <algorithm>
#include <unordered_map>

namespace platform::grid {

// The low byte is red, so 8388608 (0x800000) gives blue 128 and red and green 0. kNoColour (-1)
// would come out white, so callers check for it before converting.
QColor to_qcolor(Rgb rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Inverse of to_qcolor; the alpha channel is dropped.
Rgb to_rgb(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

namespace {
// Index 0 of the format table after every reset, and the format that `format()` returns for cells
// outside the table.
const CellFormat kDefaultFormat;

// The part of first…first + count − 1 that lies in 1…total, as (first, last).
std::optional<std::pair<int, int>> cut_range(int first, int count, int total) {
    const int from = std::max(first, 1);
    // Summed in 64 bits so that a huge count cannot overflow past the table's end.
    const int to = int(std::min<int64_t>(int64_t(first) + count - 1, total));
    if (count < 1 || from > to) return std::nullopt;
    return std::pair{from, to};
}
}  // namespace

DataSource::DataSource(QObject* parent) : DataSource(0, 0, parent) {}

DataSource::DataSource(int rows, int columns, QObject* parent) : QObject(parent) {
    reset(rows, columns);
}

// Reseeds the format table with the default at index 0 and drops every other format. The table
// otherwise only grows until the next reset.
void DataSource::reset(int rows, int columns) {
    formats_.assign(1, kDefaultFormat);
    format_index_.clear();
    format_index_.insert(kDefaultFormat, 0);
    widths_.assign(std::max(columns, 0), kDefaultColumnWidth);
    // Rows are built after the widths because new_row sizes each row by `widths_.size()`.
    rows_.assign(std::max(rows, 0), new_row());
    merges_.clear();
    heading_rows_ = heading_columns_ = 0;
    emit changed(true);
}

// Keeps the columns, their widths, the formats and the heading counts.
void DataSource::delete_all_rows() {
    rows_.clear();
    merges_.clear();
    emit changed(true);
}

DataSource::Row DataSource::new_row() const {
    Row row;
    row.cells.resize(widths_.size());
    return row;
}

std::optional<Block> DataSource::clip(Block b) const {
    const auto rows = cut_range(b.row, b.rows, row_count());
    const auto columns = cut_range(b.column, b.columns, column_count());
    if (!rows || !columns) return std::nullopt;
    return Block{rows->first, columns->first, rows->second - rows->first + 1,
                 columns->second - columns->first + 1};
}

// Rows and columns are 1-based; the result is null wherever `contains` rejects the pair.
DataSource::Cell* DataSource::cell(int row, int column) {
    return contains(row, column) ? &rows_[row - 1].cells[column - 1] : nullptr;
}

const DataSource::Cell* DataSource::cell(int row, int column) const {
    return contains(row, column) ? &rows_[row - 1].cells[column - 1] : nullptr;
}

// Equal formats share one index. After a reset, the first format that differs from the default
// gets index 1.
uint32_t DataSource::intern(const CellFormat& format) {
    const auto it = format_index_.constFind(format);
    if (it != format_index_.cend()) return it.value();
    const auto index = uint32_t(formats_.size());
    formats_.push_back(format);
    format_index_.insert(format, index);
    return index;
}

// ---- cells ----

QString DataSource::text(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? c->text : QString();
}

void DataSource::set_text(int row, int column, const QString& text) {
    if (Cell* c = cell(row, column)) {
        c->text = text;
        emit changed(false);
    }
}

QByteArray DataSource::picture(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? c->picture : QByteArray();
}

void DataSource::set_picture(int row, int column, const QByteArray& bytes) {
    if (Cell* c = cell(row, column)) {
        c->picture = bytes;
        emit changed(false);
    }
}

// The reference points into `formats_` and lasts only until a later format change interns a new
// format and the vector grows.
const CellFormat& DataSource::format(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? formats_[c->format] : kDefaultFormat;
}

// Formats stay as they were; only text and picture bytes are emptied.
void DataSource::clear_contents(Block block) {
    const auto b = clip(block);
    if (!b) return;
    for (int r = b->row; r <= b->last_row(); ++r)
        for (int c = b->column; c <= b->last_column(); ++c) {
            Cell& x = rows_[r - 1].cells[c - 1];
            x.text.clear();
            x.picture.clear();
        }
    emit changed(false);
}

// ---- rows and columns ----

void DataSource::append_rows(int count) { insert_rows(row_count() + 1, count); }

void DataSource::insert_rows(int before, int count) {
    // `before` may be row_count() + 1, which appends. New rows are copies of new_row, so they have
    // the default height and empty cells.
    if (count < 1 || before < 1 || before > row_count() + 1) return;
    rows_.insert(rows_.begin() + (before - 1), count, new_row());
    shift_merges(true, before, count);
    emit changed(true);
}

void DataSource::delete_rows(int first, int count) {
    // A start below 1 is rejected rather than clipped, so the erase below always begins at `first
    // − 1`. The count is clipped to the table's end: with 10 rows, delete_rows(9, 5) removes rows
    // 9 and 10.
    if (first < 1) return;
    const auto range = cut_range(first, count, row_count());
    if (!range) return;
    rows_.erase(rows_.begin() + (first - 1), rows_.begin() + range->second);
    cut_merges(true, first, range->second - first + 1);
    emit changed(true);
}

void DataSource::append_columns(int count) { insert_columns(column_count() + 1, count); }

void DataSource::insert_columns(int before, int count) {
    if (count < 1 || before < 1 || before > column_count() + 1) return;
    widths_.insert(widths_.begin() + (before - 1), count, kDefaultColumnWidth);
    for (Row& row : rows_) row.cells.insert(row.cells.begin() + (before - 1), count, Cell{});
    shift_merges(false, before, count);
    emit changed(true);
}

void DataSource::delete_columns(int first, int count) {
    if (first < 1) return;
    const auto range = cut_range(first, count, column_count());
    if (!range) return;
    widths_.erase(widths_.begin() + (first - 1), widths_.begin() + range->second);
    for (Row& row : rows_)
        row.cells.erase(row.cells.begin() + (first - 1), row.cells.begin() + range->second);
    cut_merges(false, first, range->second - first + 1);
    emit changed(true);
}

// With a merge over rows 3–5, inserting 2 rows at 3 moves it to 5–7. Inserting them at 4 grows it
// to 3–7, and inserting them at 6 leaves it alone.
void DataSource::shift_merges(bool rows, int at, int count) {
    for (Block& m : merges_) {
        int& first = rows ? m.row : m.column;
        int& length = rows ? m.rows : m.columns;
        if (at <= first)
            first += count;
        else if (at <= first + length - 1)
            length += count;
    }
}

// Example: a merge over rows 3–7, with rows 4–5 deleted, ends up as 3–5. A merge lying wholly
// inside the deleted rows gets length 0 and is erased below, as is any merge reduced to one cell.
void DataSource::cut_merges(bool rows, int first, int count) {
    const int last = first + count - 1;
    for (Block& m : merges_) {
        int& start = rows ? m.row : m.column;
        int& length = rows ? m.rows : m.columns;
        const int end = start + length - 1;
        const int new_start = start < first ? start : (start > last ? start - count : first);
        const int new_end = end < first ? end : (end > last ? end - count : first - 1);
        start = new_start;
        length = new_end - new_start + 1;
    }
    std::erase_if(merges_, [](const Block& m) {
        return m.rows < 1 || m.columns < 1 || (m.rows == 1 && m.columns == 1);
    });
}

// The table is widened when `other` has more columns. Each source format is interned here once,
// and source merges move down by this table's old row count.
void DataSource::append_rows_of(const DataSource& other) {
    // Copies first: `other` may be this table.
    const std::vector<Row> source = other.rows_;
    const std::vector<Block> source_merges = other.merges_;
    const std::vector<CellFormat> source_formats = other.formats_;
    const std::vector<int> source_widths = other.widths_;

    const int columns = column_count();
    // Only the added columns take the source's widths; existing columns keep their own.
    if (int(source_widths.size()) > columns) {
        append_columns(int(source_widths.size()) - columns);
        std::copy(source_widths.begin() + columns, source_widths.end(), widths_.begin() + columns);
    }
    // −1 marks a source format not yet interned. The 64-bit type holds every 32-bit index as well
    // as that mark.
    std::vector<int64_t> remap(source_formats.size(), -1);
    const int base = row_count();
    rows_.reserve(rows_.size() + source.size());
    for (const Row& from : source) {
        Row row = new_row();
        row.height = from.height;
        // A source row narrower than this table leaves its remaining cells as new_row made them.
        for (size_t c = 0; c < from.cells.size(); ++c) {
            Cell& to = row.cells[c];
            to.text = from.cells[c].text;
            to.picture = from.cells[c].picture;
            int64_t& f = remap[from.cells[c].format];
            if (f < 0) f = intern(source_formats[from.cells[c].format]);
            to.format = uint32_t(f);
        }
        rows_.push_back(std::move(row));
    }
    for (Block m : source_merges) {
        m.row += base;
        merges_.push_back(m);
    }
    emit changed(true);
}

int DataSource::row_height(int row) const {
    return row >= 1 && row <= row_count() ? rows_[row - 1].height : 0;
}

int DataSource::column_width(int column) const {
    return column >= 1 && column <= column_count() ? widths_[column - 1] : 0;
}

void DataSource::set_row_height(int first, int count, int height) {
    // A negative height is ignored and a larger one is capped at kMaxCellSize.
    const auto range = cut_range(first, count, row_count());
    if (!range || height < 0) return;
    height = std::min(height, kMaxCellSize);
    for (int r = range->first; r <= range->second; ++r) rows_[r - 1].height = height;
    emit changed(true);
}

void DataSource::set_column_width(int first, int count, int width) {
    const auto range = cut_range(first, count, column_count());
    if (!range || width < 0) return;
    width = std::min(width, kMaxCellSize);
    std::fill(widths_.begin() + (range->first - 1), widths_.begin() + range->second, width);
    emit changed(true);
}

// ---- formats ----

template <class BitsOf, class Change>
void DataSource::restyle(Block block, BitsOf bits_of, Change change) {
    const auto b = clip(block);
    if (!b) return;
    // Keyed by the old format index in the high 32 bits and the cell's line bits in the low 32. A
    // block whose cells share one format and bits interns a single new format.
    std::unordered_map<uint64_t, uint32_t> made;
    uint64_t last_key = ~uint64_t(0);
    uint32_t last_value = 0;
    for (int r = b->row; r <= b->last_row(); ++r) {
        for (int c = b->column; c <= b->last_column(); ++c) {
            uint32_t& index = rows_[r - 1].cells[c - 1].format;
            const int bits = bits_of(*b, r, c);
            const uint64_t key = (uint64_t(index) << 32) | uint32_t(bits);
            // Runs of cells with the same key reuse the last result without a hash lookup.
            if (key != last_key) {
                const auto it = made.find(key);
                if (it != made.end()) {
                    last_value = it->second;
                } else {
                    // Copied out because intern may push onto `formats_` and move its elements.
                    CellFormat f = formats_[index];
                    change(f, bits);
                    last_value = made[key] = intern(f);
                }
                last_key = key;
            }
            index = last_value;
        }
    }
    emit changed(false);
}

template <class Change>
void DataSource::restyle_all(Block block, Change change) {
    // The bits are always 0, so cells are grouped by their old format alone.
    restyle(block, [](const Block&, int, int) { return 0; },
            [&](CellFormat& f, int) { change(f); });
}

void DataSource::set_font_name(Block b, const QString& name) {
    restyle_all(b, [&](CellFormat& f) { f.font_name = name; });
}
void DataSource::set_font_size(Block b, int size) {
    restyle_all(b, [=](CellFormat& f) { f.font_size = size; });
}
void DataSource::set_font_style(Block b, int style) {
    // Only the four font_style bits are kept.
    restyle_all(b, [=](CellFormat& f) { f.font_style = style & 15; });
}
void DataSource::set_text_colour(Block b, Rgb colour) {
    restyle_all(b, [=](CellFormat& f) { f.text_colour = colour; });
}
void DataSource::set_back_colour(Block b, Rgb colour) {
    restyle_all(b, [=](CellFormat& f) { f.back_colour = colour; });
}
void DataSource::set_alignment(Block b, int code) {
    // Accepts the nine text positions and the five picture modes, 1 to 14.
    if (code < 1 || code > alignment::kScaleTilePicture) return;
    restyle_all(b, [=](CellFormat& f) { f.alignment = code; });
}
void DataSource::set_cell_type(Block b, int type) {
    if (type != cell_type::kText && type != cell_type::kPictureFile && type != cell_type::kPictureData)
        return;
    restyle_all(b, [=](CellFormat& f) { f.cell_type = type; });
}
void DataSource::set_input_type(Block b, int type) {
    if (type < input_type::kAny || type > input_type::kDateTime) return;
    restyle_all(b, [=](CellFormat& f) { f.input_type = type; });
}
void DataSource::set_cells_read_only(Block b, bool on) {
    restyle_all(b, [=](CellFormat& f) { f.read_only = on; });
}
void DataSource::set_password(Block b, bool on) {
    restyle_all(b, [=](CellFormat& f) { f.password = on; });
}
void DataSource::set_margin(Block b, int margin) {
    restyle_all(b, [=](CellFormat& f) { f.margin = margin; });
}

namespace {
// The edge and diagonal bits that a line mask gives the cell (r, c) of block b.
int line_bits(int mask, const Block& b, int r, int c) {
    using namespace lines;
    // For a 2×2 block at (1,1) with mask kEdges | kInnerVertical, cell (1,1) gets left, top and
    // right, and cell (1,2) gets left, top and right. So the inner line becomes the facing edges
    // of both neighbours.
    int bits = mask & kDiagonals;
    if ((mask & kLeft && c == b.column) || (mask & kInnerVertical && c > b.column)) bits |= kLeft;
    if ((mask & kRight && c == b.last_column()) || (mask & kInnerVertical && c < b.last_column()))
        bits |= kRight;
    if ((mask & kTop && r == b.row) || (mask & kInnerHorizontal && r > b.row)) bits |= kTop;
    if ((mask & kBottom && r == b.last_row()) || (mask & kInnerHorizontal && r < b.last_row()))
        bits |= kBottom;
    return bits;
}
}  // namespace

void DataSource::add_lines(Block block, int mask) {
    restyle(block, [=](const Block& b, int r, int c) { return line_bits(mask, b, r, c); },
            [](CellFormat& f, int bits) { f.lines |= bits; });
}

void DataSource::remove_lines(Block block, int mask) {
    // An edge is painted when either cell beside it has the bit. Removing a block's outer left
    // edge therefore leaves the line drawn if the cell to its left still owns its right edge.
    restyle(block, [=](const Block& b, int r, int c) { return line_bits(mask, b, r, c); },
            [](CellFormat& f, int bits) { f.lines &= ~bits; });
}

// ---- merged blocks and headings ----

void DataSource::merge(Block block) {
    // A block clipped down to one cell is not merged. Any existing merge that overlaps the new
    // block is dropped before the block is added.
    const auto b = clip(block);
    if (!b || (b->rows == 1 && b->columns == 1)) return;
    std::erase_if(merges_, [&](const Block& m) {
        return m.row <= b->last_row() && b->row <= m.last_row() && m.column <= b->last_column() &&
               b->column <= m.last_column();
    });
    merges_.push_back(*b);
    emit changed(true);
}

void DataSource::split(int row, int column) {
    // A signal is emitted only when a merge containing the cell was actually removed.
    if (std::erase_if(merges_, [&](const Block& m) { return m.contains(row, column); }))
        emit changed(true);
}

std::optional<Block> DataSource::merge_at(int row, int column) const {
    for (const Block& m : merges_)
        if (m.contains(row, column)) return m;
    return std::nullopt;
}

void DataSource::set_heading_rows(int count) {
    // A negative count becomes 0; the count is not checked against the row count.
    heading_rows_ = std::max(count, 0);
    emit changed(true);
}

void DataSource::set_heading_columns(int count) {
    heading_columns_ = std::max(count, 0);
    emit changed(true);
}

}  // namespace platform::grid
