/*
 * Copies a grid data source into a workbook sheet cell by cell. A SheetWriter is built once per
 * export and records, for every cell, which merged block covers it. write() then sets the column
 * widths, walks the rows setting each height and formatting each cell, and finally declares the
 * merges. Grid coordinates are 1-based and workbook coordinates 0-based, so every call into the
 * workbook subtracts one. Borders come from a cell's own ruling and its neighbours'. Only a merged
 * block's top-left cell carries text, diagonals and alignment.
 */
#include "platform/grid/grid_export.h"

#include <cmath>
#include <vector>

#include "platform/grid/data_source.h"
#include "platform/workbook/workbook.h"

namespace platform::grid {

namespace wb = platform::workbook;

namespace {

// 0x00BBGGRR as 0xRRGGBB.
int sheet_colour(Rgb rgb) {
    // Swaps the low and high bytes. For example, 0x00332211 gives 0x11 << 16 | 0x2200 | 0x33 =
    // 0x112233.
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// Turns tenths of a millimetre into points and rounds to the nearest half point. For example, 105
// gives 105 / 254 * 72 = 29.76, doubled 59.53, rounded 60, halved 30.0.
double points(int tenths_of_mm) { return std::round(tenths_of_mm / 254.0 * 72 * 2) / 2; }

class SheetWriter {
public:
    // Every cell starts at -1. When blocks overlap, the block with the higher index is written
    // last and wins. Cells of a block that lie outside the grid are skipped.
    SheetWriter(const DataSource& ds, wb::Workbook& book)
        : ds_(ds), book_(book), merge_of_(size_t(ds.row_count()) * size_t(ds.column_count()), -1) {
        // Which merged block holds each cell, looked up once.
        for (size_t i = 0; i < ds.merges().size(); ++i) {
            const Block& m = ds.merges()[i];
            for (int r = m.row; r <= m.last_row(); ++r)
                for (int c = m.column; c <= m.last_column(); ++c)
                    if (ds.contains(r, c)) merge_of_[index(r, c)] = int(i);
        }
    }

    // Widths and heights are held in tenths of a millimetre, hence the division by 10. cell()
    // relies on merge_of_, which the constructor has already filled.
    void write() {
        for (int c = 1; c <= ds_.column_count(); ++c)
            book_.set_column_width(c - 1, wb::column_width_for_mm(ds_.column_width(c) / 10.0));
        for (int r = 1; r <= ds_.row_count(); ++r) {
            book_.set_row_height(r - 1, wb::row_height_for_mm(ds_.row_height(r) / 10.0));
            for (int c = 1; c <= ds_.column_count(); ++c) cell(r, c);
        }
        for (const Block& m : ds_.merges())
            book_.merge({m.row - 1, m.column - 1}, {m.last_row() - 1, m.last_column() - 1});
    }

private:
    bool has(int r, int c, int bit) const { return (ds_.format(r, c).lines & bit) != 0; }
    // Row-major and valid only inside the grid. With 3 columns, cell (2, 1) maps to 3.
    size_t index(int r, int c) const { return size_t(r - 1) * size_t(ds_.column_count()) + size_t(c - 1); }
    // Returns null outside the grid. This lets cell() ask about the neighbours of edge cells
    // without reading outside merge_of_.
    const Block* merge_at(int r, int c) const {
        if (!ds_.contains(r, c)) return nullptr;
        const int i = merge_of_[index(r, c)];
        return i < 0 ? nullptr : &ds_.merges()[size_t(i)];
    }
    // True only when (r1, c1) lies in a merged block that also contains (r2, c2). It is false when
    // (r1, c1) is outside the grid.
    bool same_merge(int r1, int c1, int r2, int c2) const {
        const Block* m = merge_at(r1, c1);
        return m && m->contains(r2, c2);
    }
    static wb::Line line(bool on) { return on ? wb::Line::thin : wb::Line::none; }

    // Builds one cell's workbook format from its own format and its neighbours' ruling, then
    // writes either text with that format or the format alone.
    void cell(int r, int c) {
        const Block* merge = merge_at(r, c);
        // True for any unmerged cell and for the top-left cell of a block. The other cells of a
        // block get borders and fill only.
        const bool shows_value = !merge || (merge->row == r && merge->column == c);
        const CellFormat& f = ds_.format(r, c);

        wb::Format look;
        // Lines where the grid draws them: either neighbour's edge counts,
        // edges inside a merged block never do.
        look.top = line(!same_merge(r - 1, c, r, c) && (has(r, c, lines::kTop) || has(r - 1, c, lines::kBottom)));
        // For example, the top edge of (2, 3) is ruled when (2, 3) has kTop or (1, 3) has kBottom,
        // unless both cells sit in the same merged block. The other three edges follow the same
        // pattern.
        look.bottom = line(!same_merge(r + 1, c, r, c) && (has(r, c, lines::kBottom) || has(r + 1, c, lines::kTop)));
        look.left = line(!same_merge(r, c - 1, r, c) && (has(r, c, lines::kLeft) || has(r, c - 1, lines::kRight)));
        look.right = line(!same_merge(r, c + 1, r, c) && (has(r, c, lines::kRight) || has(r, c + 1, lines::kLeft)));
        // A cross takes precedence. A single or double diagonal is written as one downward
        // diagonal.
        if (shows_value) {
            if (f.lines & lines::kCross)
                look.diagonal = wb::Diagonal::both;
            else if (f.lines & (lines::kDiagonal | lines::kDoubleDiagonal))
                look.diagonal = wb::Diagonal::down;
        }
        // A cell with kNoColour gets no fill.
        if (f.back_colour != kNoColour) look.fill_colour = sheet_colour(f.back_colour);

        QString text;
        // Picture cells are left without text.
        if (shows_value && f.cell_type != cell_type::kPictureData && f.cell_type != cell_type::kPictureFile)
            text = ds_.text(r, c);
        if (!text.isEmpty()) {
            // Stars keep the length of the text. Password text skips the line-break conversion.
            if (f.password)
                text.fill(u'*');
            else
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Font settings are applied only to cells that have text. Empty cells keep the default
            // font.
            look.font_name = f.font_name.toStdString();
            look.font_size = points(f.font_size);
            look.bold = f.font_style & font_style::kBold;
            look.italic = f.font_style & font_style::kItalic;
            look.underline = f.font_style & font_style::kUnderline;
            look.strikeout = f.font_style & font_style::kStrikeout;
            // A text colour of 0 leaves the font colour unset.
            if (f.text_colour != 0) look.font_colour = sheet_colour(f.text_colour);
            look.wrap = text.contains(u'\n');
        }
        // The alignment of a merged block's value is its top-left cell's.
        if (shows_value && (!text.isEmpty() || merge)) {
            // Codes run in rows of three: the horizontal part is (code-1) % 3 and the vertical
            // part is (code-1) / 3. Code 6 gives right, centre. Any code outside 1..kBottomRight
            // becomes kMiddleLeft.
            const int code = f.alignment >= 1 && f.alignment <= alignment::kBottomRight ? f.alignment
                                                                                       : alignment::kMiddleLeft;
            static constexpr wb::HAlign kAcross[] = {wb::HAlign::left, wb::HAlign::centre, wb::HAlign::right};
            static constexpr wb::VAlign kDown[] = {wb::VAlign::top, wb::VAlign::centre, wb::VAlign::bottom};
            look.horizontal = kAcross[(code - 1) % 3];
            look.vertical = kDown[(code - 1) / 3];
        }

        const wb::CellRef at{r - 1, c - 1};
        // An empty cell is written only when its format differs from the default or it lies in a
        // merged block. Otherwise the cell is left untouched.
        if (!text.isEmpty())
            book_.set_text(at, text.toStdString(), book_.add_format(look));
        else if (look != wb::Format{} || merge)  // a merged block's cells: exactly their own lines
            book_.set_format(at, book_.add_format(look));
    }

    // Both references are held, not owned: the writer must not outlive the data source or the
    // workbook.
    const DataSource& ds_;
    wb::Workbook& book_;
    std::vector<int> merge_of_;  // row by row; -1 outside every merged block
};

}  // namespace

// The writer is a temporary, so the merge lookup lives only for this one export.
void export_to_sheet(const DataSource& ds, workbook::Workbook& book) { SheetWriter(ds, book).write(); }

}  // namespace platform::grid
