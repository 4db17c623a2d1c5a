#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_export.h"
#include "platform/workbook/workbook.h"
#include "../workbook/sheet_xml.h"

using namespace platform::grid;
namespace fs = std::filesystem;

namespace {

// A small statement: a merged title, a ruled and shaded heading row, amounts
// as texts, a merged total, a hidden column and the odd cells a template has.
void fill_statement(DataSource& ds) {
    ds.reset(5, 4);
    ds.set_heading_rows(2);
    ds.set_column_width(1, 1, 300);
    ds.set_column_width(2, 1, 250);
    ds.set_column_width(3, 1, 0);
    ds.set_row_height(1, 1, 80);

    ds.set_text(1, 1, "资产负债表");
    ds.set_text(1, 2, "藏在合并块下");
    ds.set_font_name({1, 1, 1, 1}, "黑体");
    ds.set_font_size({1, 1, 1, 1}, 50);
    ds.set_font_style({1, 1, 1, 1}, font_style::kBold);
    ds.set_alignment({1, 1, 1, 1}, alignment::kMiddleCentre);
    ds.merge({1, 1, 1, 4});

    const char* headings[] = {"项目", "期初数", "期末数", "备注"};
    for (int c = 1; c <= 4; ++c) ds.set_text(2, c, headings[c - 1]);
    ds.set_back_colour({2, 1, 1, 4}, 0xC0C0C0);
    ds.add_lines({2, 1, 3, 4}, lines::kAllStraight);

    ds.set_text(3, 1, "货币资金");
    ds.set_text(3, 2, "1,234,567.80");
    ds.set_text(3, 3, "=B3");
    ds.set_text(3, 4, "secret");
    ds.set_password({3, 4, 1, 1}, true);
    ds.set_alignment({3, 2, 2, 1}, alignment::kMiddleRight);
    ds.set_text_colour({3, 2, 1, 1}, 0x0000FF);  // red

    ds.set_text(4, 1, "合计");
    ds.merge({4, 1, 2, 1});
    ds.set_text(4, 2, "两\r\n行");
    ds.add_lines({5, 3, 1, 1}, lines::kDiagonal);
    ds.set_text(5, 4, "a.png");
    ds.set_cell_type({5, 4, 1, 1}, cell_type::kPictureFile);
}

}  // namespace

TEST(GridExport, TheSheetKeepsTextsMergesLooksAndSizes) {
    DataSource ds;
    fill_statement(ds);
    platform::workbook::Workbook book;
    export_to_sheet(ds, book);
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    std::string error;
    ASSERT_TRUE(book.save(root / "报表.xlsx", &error)) << error;
    const sheetxml::ReadBack back = sheetxml::read_back(root / "报表.xlsx", root / "unpacked");

    using sheetxml::SheetCell;
    const std::map<std::string, SheetCell> expected = {
        {"A1", {"s", "资产负债表"}},  {"A2", {"s", "项目"}},   {"B2", {"s", "期初数"}},
        {"C2", {"s", "期末数"}},      {"D2", {"s", "备注"}},   {"A3", {"s", "货币资金"}},
        {"B3", {"n", "1234567.8"}},    {"C3", {"s", "=B3"}},   {"D3", {"s", "******"}},
        {"A4", {"s", "合计"}},         {"B4", {"s", "两\n行"}},
    };
    EXPECT_EQ(back.cells, expected);
    EXPECT_EQ(back.merges, (std::vector<std::string>{"A1:D1", "A4:A5"}));

    const sheetxml::Look title = back.look("A1");
    EXPECT_EQ(title.font_name, "黑体");
    EXPECT_EQ(title.font_size, 14);  // 5 mm
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.horizontal, "center");
    EXPECT_EQ(title.vertical, "center");
    EXPECT_EQ(title.left + title.top, "");
    EXPECT_EQ(title.bottom, "thin");  // the heading row's top edge

    const sheetxml::Look heading = back.look("B2");
    EXPECT_EQ(heading.font_name, "宋体");
    EXPECT_EQ(heading.font_size, 9);  // the default 3.1 mm
    EXPECT_EQ(heading.fill, "FFC0C0C0");
    EXPECT_EQ(heading.left + heading.top + heading.right + heading.bottom, "thinthinthinthin");
    EXPECT_EQ(heading.horizontal, "left");
    EXPECT_EQ(heading.vertical, "center");
    // Identical looks share one format.
    for (const char* cell : {"A2", "C2", "D2"}) EXPECT_EQ(back.styles.at(cell), back.styles.at("B2")) << cell;

    const sheetxml::Look amount = back.look("B3");
    EXPECT_EQ(amount.horizontal, "right");
    EXPECT_EQ(amount.font_colour, "FFFF0000");
    EXPECT_EQ(amount.number_format, "#,##0.00");  // an amount is a number shown as on the grid
    EXPECT_TRUE(back.look("B4").wrap);

    // Lines: a neighbour's edge rules the cell beside it; none inside a merged block.
    EXPECT_EQ(back.look("B5").top, "thin");
    EXPECT_EQ(back.look("A4").bottom, "");
    EXPECT_EQ(back.look("A5").top, "");
    EXPECT_EQ(back.look("A4").left, "thin");
    EXPECT_EQ(back.look("A5").left, "");  // row 5 is not ruled, merged or not
    EXPECT_EQ(back.look("A5").bottom, "");
    EXPECT_TRUE(back.look("C5").diagonal_down);
    EXPECT_FALSE(back.look("C5").diagonal_up);

    // Sizes: a column's pixels at 96 dpi as Excel draws them, rows in points.
    const int widths[] = {300, 250, 0, 200};
    for (int c = 1; c <= 4; ++c) {
        ASSERT_TRUE(back.columns.count(c)) << c;
        EXPECT_EQ(back.columns.at(c).hidden, widths[c - 1] == 0) << c;
        if (widths[c - 1] > 0) {
            EXPECT_EQ(std::lround(back.columns.at(c).width * 7), std::lround(widths[c - 1] / 254.0 * 96)) << c;
        }
    }
    EXPECT_NEAR(back.rows.at(1).height, 22.68, 0.005);
    EXPECT_NEAR(back.rows.at(2).height, 14.17, 0.005);
}
