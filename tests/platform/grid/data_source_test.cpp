#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/grid/data_source.h"

using namespace platform::grid;
using namespace platform::grid::lines;

namespace {

// A table whose cell (r, c) holds "r,c".
void fill(DataSource& ds) {
    for (int r = 1; r <= ds.row_count(); ++r)
        for (int c = 1; c <= ds.column_count(); ++c)
            ds.set_text(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

}  // namespace

TEST(GridDataSource, OutsideTheTableReadsEmptyAndWritesNothing) {
    DataSource ds(3, 4);
    fill(ds);
    QSignalSpy spy(&ds, &DataSource::changed);
    const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {4, 1}, {1, 5}, {-1, -1}, {100000, 2}};
    for (const auto& [r, c] : outside) {
        EXPECT_EQ(ds.text(r, c), QString()) << r << "," << c;
        ds.set_text(r, c, "x");
        ds.set_picture(r, c, "x");
        EXPECT_EQ(ds.format(r, c), CellFormat());
        EXPECT_EQ(ds.row_height(r), r >= 1 && r <= 3 ? DataSource::kDefaultRowHeight : 0);
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(ds.row_count(), 3);
    EXPECT_EQ(ds.column_count(), 4);
    // A block reaching past the table is cut at its edge.
    ds.set_alignment({2, 3, 10, 10}, alignment::kMiddleRight);
    EXPECT_EQ(ds.format(3, 4).alignment, alignment::kMiddleRight);
    EXPECT_EQ(ds.format(1, 4).alignment, alignment::kMiddleLeft);
    EXPECT_EQ(ds.format(3, 2).alignment, alignment::kMiddleLeft);
    ds.set_column_width(3, 99, 0);
    EXPECT_EQ(ds.column_width(4), 0);
    EXPECT_EQ(ds.column_width(2), DataSource::kDefaultColumnWidth);
    ds.set_row_height(1, 2, -5);  // negative sizes are refused
    EXPECT_EQ(ds.row_height(1), DataSource::kDefaultRowHeight);
}

TEST(GridDataSource, InsertedColumnsMoveOrWidenMergedBlocks) {
    struct Case {
        int before;
        Block expected;
    };
    // The merged block spans columns 2–4 of rows 2–3.
    const Case cases[] = {
        {1, {2, 3, 2, 3}},  // before it: moves right
        {2, {2, 3, 2, 3}},  // at its first column: moves right
        {3, {2, 2, 2, 4}},  // strictly inside: widens
        {4, {2, 2, 2, 4}},
        {5, {2, 2, 2, 3}},  // after it: unchanged
    };
    for (const Case& k : cases) {
        DataSource ds(4, 5);
        fill(ds);
        for (int c = 1; c <= 5; ++c) ds.set_column_width(c, 1, c * 10);
        ds.set_back_colour({1, 4, 4, 1}, 255);
        ds.merge({2, 2, 2, 3});
        ds.insert_columns(k.before);
        ASSERT_EQ(ds.merges().size(), 1u) << k.before;
        EXPECT_EQ(ds.merges()[0], k.expected) << k.before;
        EXPECT_EQ(ds.column_count(), 6);
        // Texts, formats and widths moved along; the new column is default.
        EXPECT_EQ(ds.text(3, k.before), QString());
        EXPECT_EQ(ds.column_width(k.before), DataSource::kDefaultColumnWidth);
        for (int c = 1; c <= 5; ++c) {
            const int now = c < k.before ? c : c + 1;
            EXPECT_EQ(ds.text(3, now), QStringLiteral("3,%1").arg(c));
            EXPECT_EQ(ds.column_width(now), c * 10);
            EXPECT_EQ(ds.format(2, now).back_colour, c == 4 ? 255 : kNoColour);
        }
    }
}

TEST(GridDataSource, DeletedRowsShrinkOrRemoveMergedBlocks) {
    struct Case {
        int first, count;
        std::optional<Block> expected;
    };
    // The merged block spans rows 3–6 of columns 1–2.
    const Case cases[] = {
        {1, 2, Block{1, 1, 4, 2}},      // above it: moves up
        {2, 2, Block{2, 1, 3, 2}},      // through its top: shrinks, starts where the cut was
        {4, 2, Block{3, 1, 2, 2}},      // inside
        {5, 10, Block{3, 1, 2, 2}},     // through its bottom, cut at the table's edge
        {3, 4, std::nullopt},           // all its rows: gone
        {2, 4, Block{2, 1, 1, 2}},      // one row of two cells left
        {7, 1, Block{3, 1, 4, 2}},      // below it: unchanged
    };
    for (const Case& k : cases) {
        DataSource ds(8, 2);
        fill(ds);
        for (int r = 1; r <= 8; ++r) ds.set_row_height(r, 1, r);
        ds.merge({3, 1, 4, 2});
        ds.delete_rows(k.first, k.count);
        const int deleted = std::min(k.count, 8 - k.first + 1);
        EXPECT_EQ(ds.row_count(), 8 - deleted);
        EXPECT_EQ(ds.merges().empty() ? std::nullopt : std::optional(ds.merges()[0]), k.expected)
            << k.first << "+" << k.count;
        // Rows below moved up with their heights.
        for (int r = 1; r <= ds.row_count(); ++r) {
            const int was = r < k.first ? r : r + deleted;
            EXPECT_EQ(ds.text(r, 2), QStringLiteral("%1,2").arg(was));
            EXPECT_EQ(ds.row_height(r), was);
        }
    }
    // A merged block cut down to one cell disappears.
    DataSource ds(4, 1);
    ds.merge({2, 1, 2, 1});
    ds.delete_rows(3);
    EXPECT_TRUE(ds.merges().empty());
}

TEST(GridDataSource, LinesAreAddedAndRemovedByMask) {
    DataSource ds(5, 5);
    ds.add_lines({2, 2, 3, 3}, kAllStraight | kCross);
    // Each cell owns the edges the mask gives it: the border on the outside,
    // both facing edges inside.
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c)
            EXPECT_EQ(ds.format(r, c).lines, kEdges | kCross) << r << "," << c;
    EXPECT_EQ(ds.format(1, 2).lines, 0);  // neighbours outside keep theirs
    EXPECT_EQ(ds.format(3, 5).lines, 0);

    ds.remove_lines({2, 2, 3, 3}, kAllStraight);  // leaves diagonals and crosses
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c) EXPECT_EQ(ds.format(r, c).lines, kCross);
    ds.remove_lines({2, 2, 3, 3}, kDiagonals);
    EXPECT_EQ(ds.format(3, 3).lines, 0);

    struct Case {
        int mask;
        int top_left, centre, bottom_right;  // bits of (2,2), (3,3) and (4,4)
    };
    const Case cases[] = {
        {kEdges, kLeft | kTop, 0, kRight | kBottom},
        {kInnerHorizontal, kBottom, kTop | kBottom, kTop},
        {kInnerVertical, kRight, kLeft | kRight, kLeft},
        {kTop | kInnerHorizontal, kTop | kBottom, kTop | kBottom, kTop},  // the cut line, 18
        {kDiagonal | kDoubleDiagonal, kDiagonal | kDoubleDiagonal, kDiagonal | kDoubleDiagonal,
         kDiagonal | kDoubleDiagonal},
    };
    for (const Case& k : cases) {
        ds.add_lines({2, 2, 3, 3}, k.mask);
        EXPECT_EQ(ds.format(2, 2).lines, k.top_left) << k.mask;
        EXPECT_EQ(ds.format(3, 3).lines, k.centre) << k.mask;
        EXPECT_EQ(ds.format(4, 4).lines, k.bottom_right) << k.mask;
        ds.remove_lines({2, 2, 3, 3}, k.mask);
        EXPECT_EQ(ds.format(3, 3).lines, 0) << k.mask;
    }

    // A block past the table's edge is cut: its right and bottom edges fall on the table's.
    ds.add_lines({4, 4, 9, 9}, kEdges);
    EXPECT_EQ(ds.format(5, 5).lines, kRight | kBottom);
    EXPECT_EQ(ds.format(4, 4).lines, kLeft | kTop);
}

TEST(GridDataSource, MergingOverMergedBlocksReplacesThem) {
    DataSource ds(6, 6);
    fill(ds);
    ds.merge({1, 1, 2, 2});
    ds.merge({4, 4, 2, 2});
    ds.merge({5, 1, 2, 2});
    ds.merge({2, 2, 3, 3});  // overlaps the first two
    ASSERT_EQ(ds.merges().size(), 2u);
    EXPECT_EQ(ds.merges()[0], (Block{5, 1, 2, 2}));
    EXPECT_EQ(ds.merges()[1], (Block{2, 2, 3, 3}));
    EXPECT_EQ(ds.merge_at(4, 4), (Block{2, 2, 3, 3}));
    EXPECT_EQ(ds.text(3, 3), "3,3");  // hidden cells keep their texts
    ds.merge({2, 2, 3, 3});           // merging again does no harm
    EXPECT_EQ(ds.merges().size(), 2u);
    ds.split(3, 4);  // any cell of the block splits it
    EXPECT_EQ(ds.merge_at(2, 2), std::nullopt);
    ds.merge({6, 6, 5, 5});  // cut to a single cell: nothing to merge
    EXPECT_EQ(ds.merges().size(), 1u);
}

TEST(GridDataSource, AppendingRowsOfAWiderTable) {
    DataSource ds(2, 2);
    fill(ds);
    DataSource other(3, 4);
    fill(other);
    other.set_heading_rows(1);
    other.set_row_height(2, 1, 77);
    other.set_column_width(4, 1, 123);
    other.set_font_style({1, 1, 1, 4}, font_style::kBold);
    other.add_lines({3, 1, 1, 4}, kAllStraight);
    other.merge({2, 2, 2, 2});
    other.set_picture(3, 4, "bytes");

    ds.append_rows_of(other);
    EXPECT_EQ(ds.row_count(), 5);
    EXPECT_EQ(ds.column_count(), 4);
    EXPECT_EQ(ds.column_width(4), 123);
    EXPECT_EQ(ds.heading_rows(), 0);
    EXPECT_EQ(ds.text(1, 3), QString());  // old rows widen with default cells
    EXPECT_EQ(ds.text(3, 1), "1,1");      // the other's heading row is an ordinary row
    EXPECT_EQ(ds.text(5, 4), "3,4");
    EXPECT_EQ(ds.format(3, 2).font_style, font_style::kBold);
    EXPECT_EQ(ds.format(5, 4).lines, kEdges);
    EXPECT_EQ(ds.row_height(4), 77);
    EXPECT_EQ(ds.picture(5, 4), "bytes");
    ASSERT_EQ(ds.merges().size(), 1u);
    EXPECT_EQ(ds.merges()[0], (Block{4, 2, 2, 2}));
    EXPECT_EQ(other.row_count(), 3);  // the other table is not changed

    // A narrower table leaves the extra columns of its rows at their defaults,
    // and a table may append itself.
    DataSource narrow(1, 1);
    narrow.set_text(1, 1, "n");
    ds.append_rows_of(narrow);
    ds.append_rows_of(ds);
    EXPECT_EQ(ds.row_count(), 12);
    EXPECT_EQ(ds.text(12, 1), "n");
    EXPECT_EQ(ds.text(12, 2), QString());
    EXPECT_EQ(ds.merges().size(), 2u);
}

TEST(GridDataSource, ResetAndDeletingEveryRowDiscard) {
    DataSource ds(3, 3);
    fill(ds);
    ds.merge({1, 1, 2, 2});
    ds.set_heading_rows(2);
    ds.set_row_height(1, 3, 99);
    ds.set_font_size({1, 1, 3, 3}, 40);
    PageSetup setup;
    setup.paper = 9;
    ds.set_page_setup(setup);

    ds.delete_all_rows();
    EXPECT_EQ(ds.row_count(), 0);
    EXPECT_EQ(ds.column_count(), 3);
    EXPECT_TRUE(ds.merges().empty());
    ds.append_rows();
    EXPECT_EQ(ds.row_height(1), DataSource::kDefaultRowHeight);
    EXPECT_EQ(ds.format(1, 1), CellFormat());

    ds.set_column_width(1, 3, 5);
    ds.reset(50, 10);
    EXPECT_EQ(ds.row_count(), 50);
    EXPECT_EQ(ds.column_count(), 10);
    EXPECT_EQ(ds.column_width(1), DataSource::kDefaultColumnWidth);
    EXPECT_EQ(ds.heading_rows(), 0);
    EXPECT_EQ(ds.page_setup(), setup);
}

TEST(GridDataSource, ClearingContentsKeepsFormats) {
    DataSource ds(2, 2);
    fill(ds);
    ds.set_picture(1, 1, "png");
    ds.set_cell_type({1, 1, 1, 1}, cell_type::kPictureData);
    ds.set_cells_read_only({1, 1, 2, 2}, true);
    ds.clear_contents({1, 1, 1, 2});
    EXPECT_EQ(ds.text(1, 2), QString());
    EXPECT_EQ(ds.picture(1, 1), QByteArray());
    EXPECT_EQ(ds.text(2, 1), "2,1");
    EXPECT_EQ(ds.format(1, 1).cell_type, cell_type::kPictureData);
    EXPECT_TRUE(ds.format(1, 2).read_only);
    // Codes outside their ranges are refused.
    ds.set_alignment({1, 1, 1, 1}, 15);
    ds.set_cell_type({1, 1, 1, 1}, 4);
    ds.set_input_type({1, 1, 1, 1}, 9);
    EXPECT_EQ(ds.format(1, 1).alignment, alignment::kMiddleLeft);
    EXPECT_EQ(ds.format(1, 1).cell_type, cell_type::kPictureData);
    EXPECT_EQ(ds.format(1, 1).input_type, input_type::kAny);
}
