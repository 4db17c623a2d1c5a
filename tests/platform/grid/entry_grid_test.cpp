/*
 * Tests an entry grid that shows a heading in row 0 above zero-based data rows, backed by a grid
 * view whose cells count from one. The fixture builds a three-column grid with a two-decimal
 * number column and three numbered rows, then shows it and processes events so the view has real
 * geometry before any mouse position is computed. Tests drive the grid through its own calls,
 * through simulated mouse and key events on the view and its editor, and through a print capture
 * that records preview jobs instead of printing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include "platform/grid/entry_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/print_capture.h"

using namespace platform::grid;

namespace {

class EntryGridTest : public ::testing::Test {
protected:
    EntryGridTest() : grid(3) {
        grid.set_heading(0, "#", 20);
        grid.set_heading(1, "名称", 200);
        grid.set_heading(2, "数量", 100);
        // Column 2 keeps two decimals, so a typed 7 is stored as 7.00 when its edit ends.
        grid.set_number_column(2, 2);
        // The count includes the heading row, so this leaves data rows 1 to 3, which the loop
        // numbers in column 0.
        grid.set_row_count(4);
        for (int r = 1; r < 4; ++r) grid.set_text(r, 0, QString::number(r));
        // Showing and processing events lays the view out, so cell_rect gives usable positions for
        // the mouse tests.
        grid.resize(500, 300);
        grid.show();
        QApplication::processEvents();
    }
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < grid.row_count(); ++r) out << grid.text(r, c);
        return out;
    }
    // Grid rows and columns count from zero and the view's from one, so grid cell (2, 1) is view
    // cell (3, 2).
    QPoint centre(int row, int c) { return grid.view()->cell_rect(row + 1, c + 1).center(); }

    EntryGrid grid;
};

TEST_F(EntryGridTest, HeadingRowAndRowsCountFromZero) {
    EXPECT_EQ(grid.row_count(), 4);
    EXPECT_EQ(column(0), QStringList({"#", "1", "2", "3"}));
    EXPECT_EQ(grid.heading(1), "名称");
    EXPECT_EQ(grid.column_width_px(1), 200);
    EXPECT_TRUE(grid.is_read_only(0, 1));  // the heading
    grid.set_row_count(2);
    EXPECT_EQ(column(0), QStringList({"#", "1"}));
    grid.set_row_count(0);  // the heading stays
    EXPECT_EQ(grid.row_count(), 1);
}

TEST_F(EntryGridTest, InsertAboveTheCursorOrAtTheEndAndDeleteTheCursorRow) {
    grid.set_cursor(2, 1);
    // With the cursor on row 2 the new empty row takes index 2 and the old rows 2 and 3 move down
    // to 3 and 4.
    EXPECT_EQ(grid.insert_row(), 2);
    EXPECT_EQ(column(0), QStringList({"#", "1", "", "2", "3"}));
    grid.set_cursor(0, 1);  // on the heading: at the end
    EXPECT_EQ(grid.insert_row(), 5);
    EXPECT_EQ(grid.append_row(), 6);
    EXPECT_EQ(grid.row_count(), 7);

    grid.set_cursor(1, 1);
    EXPECT_TRUE(grid.delete_row());
    // Deleting row 1 removed the "1"; the empty rows inserted at 2 and at the end are still there.
    EXPECT_EQ(column(0), QStringList({"#", "", "2", "3", "", ""}));
    grid.set_cursor(0, 1);
    EXPECT_FALSE(grid.delete_row());  // never the heading
    EXPECT_EQ(grid.row_count(), 6);
}

TEST_F(EntryGridTest, NumberColumnsKeepTheirDecimalsAndReadOnlyCellsRefuseEditing) {
    grid.set_read_only(1, 1, 1, 1, true);
    EXPECT_FALSE(grid.start_editing(1, 1));
    EXPECT_FALSE(grid.start_editing(0, 2));  // the heading
    grid.append_row();                       // a new row is a number row too
    for (const auto& [typed, kept] : std::vector<std::pair<QString, QString>>{
             {"12.345", "12.35"}, {"7", "7.00"}, {"-0.5", "-0.50"}, {"", ""}}) {
        SCOPED_TRACE(typed.toStdString());
        // Row 4 exists only because of the append_row above, and it takes the number format like
        // the others.
        ASSERT_TRUE(grid.start_editing(4, 2));
        auto* edit = qobject_cast<QLineEdit*>(grid.view()->editor());
        ASSERT_NE(edit, nullptr);
        edit->setText(typed);
        grid.end_editing();
        EXPECT_EQ(grid.text(4, 2), kept);
    }
    grid.set_alignment(1, 2, 3, 1, alignment::kMiddleRight);
    EXPECT_EQ(grid.alignment(3, 2), alignment::kMiddleRight);
}

TEST_F(EntryGridTest, DoubleClickAndEnterReachTheOwnerInsteadOfEditing) {
    QSignalSpy doubles(&grid, &EntryGrid::double_clicked);
    QSignalSpy keys(&grid, &EntryGrid::key_pressed);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, centre(2, 1));
    ASSERT_EQ(doubles.size(), 1);
    // The signal carries the grid's zero-based row and column, not the view's.
    EXPECT_EQ(doubles[0], QVariantList({2, 1}));
    EXPECT_FALSE(grid.editing());

    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_FALSE(grid.editing());
    ASSERT_FALSE(keys.isEmpty());
    // Return on the view without an open editor is only reported through key_pressed.
    EXPECT_EQ(keys.last()[0].toInt(), int(Qt::Key_Return));

    // Enter that ends an edit is passed on after the edit is kept.
    ASSERT_TRUE(grid.start_editing(2, 2));
    qobject_cast<QLineEdit*>(grid.view()->editor())->setText("3");
    keys.clear();
    QTest::keyClick(grid.view()->editor(), Qt::Key_Enter);
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.text(2, 2), "3.00");
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_Enter));
}

// Typing on a cell that may be changed edits it although the owner decides
// on double clicks and Enter; Tab goes from one such cell to the next,
// passing the read-only ones; Enter that ends an edit moves down unless the
// owner moved the cursor.
TEST_F(EntryGridTest, TypingAndTabEditTheCellsThatMayBeChanged) {
    grid.set_read_only(1, 0, 3, 1, true);  // the line numbers
    grid.activateWindow();
    // Keys sent by QTest only move focus and open editors as in real use once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    GridView* view = grid.view();
    // Keys go to the editor while one is open, otherwise to the view, so typing on a cell reaches
    // whichever would have focus.
    auto target = [&]() -> QWidget* { return view->editor() ? view->editor() : view; };
    auto type = [&](const char* text) {
        for (const char ch : std::string(text)) QTest::keyClick(target(), ch);
    };
    view->setFocus();
    grid.set_cursor(1, 1);
    type("ab");
    ASSERT_TRUE(grid.editing());
    QTest::keyClick(target(), Qt::Key_Tab);
    type("3");
    QTest::keyClick(target(), Qt::Key_Tab);
    EXPECT_EQ(grid.text(1, 1), "ab");
    EXPECT_EQ(grid.text(1, 2), "3.00");
    EXPECT_EQ(std::pair(grid.cursor_row(), grid.cursor_column()), std::pair(2, 1));  // past the line number
    QTest::keyClick(target(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(std::pair(grid.cursor_row(), grid.cursor_column()), std::pair(1, 2));

    type("4");
    QTest::keyClick(target(), Qt::Key_Return);
    EXPECT_EQ(grid.text(1, 2), "4.00");
    EXPECT_EQ(std::pair(grid.cursor_row(), grid.cursor_column()), std::pair(2, 2));
    // From here the owner moves the cursor on Return, and the grid must not then move it down
    // itself.
    QObject::connect(&grid, &EntryGrid::key_pressed, &grid, [&](int key) {
        if (key == Qt::Key_Return) grid.set_cursor(1, 1);
    });
    type("5");
    QTest::keyClick(target(), Qt::Key_Return);
    EXPECT_EQ(grid.text(2, 2), "5.00");
    EXPECT_EQ(std::pair(grid.cursor_row(), grid.cursor_column()), std::pair(1, 1));  // where the owner put it
    grid.set_cursor(2, 1);
    QTest::keyClick(view, Qt::Key_Return);  // no editor open: the same
    EXPECT_EQ(std::pair(grid.cursor_row(), grid.cursor_column()), std::pair(1, 1));
}

TEST_F(EntryGridTest, PrintsTheTitleAboveTheRowsWithItsMarginsThroughThePreview) {
    grid.set_text(1, 1, "甲");
    grid.set_print_title("标题", "华文中宋", 25);
    grid.set_print_margins(30, 80, 80);
    grid.set_footer_height(50);
    CapturePrinting capture;
    // Under the capture no preview window is returned; the job is recorded instead.
    EXPECT_EQ(grid.open_print_preview("单"), nullptr);
    ASSERT_EQ(capture.jobs().size(), 1u);
    const PrintJob& job = capture.jobs()[0];
    EXPECT_EQ(job.target, PrintTarget::preview);
    // Margins are given in tenths of a millimetre: 30, 80 and 80 become 3, 8 and 8 mm, and the
    // footer height of 50 becomes the 5 mm bottom margin.
    EXPECT_EQ(job.margins_mm, QMarginsF(3, 8, 8, 5));
    ASSERT_EQ(job.page_count(), 1);
    // The title comes first, then the heading row, then each data row's texts in column order.
    EXPECT_EQ(job.pages[0].texts(), QStringList({"标题", "#", "名称", "数量", "1", "甲", "2", "3"}));
    EXPECT_EQ(job.pages[0].page_number, "第 1 页");
    const DataSource& printed = grid.print_source();
    EXPECT_EQ(printed.format(1, 1).font_name, "华文中宋");
    EXPECT_EQ(printed.format(1, 1).alignment, alignment::kMiddleCentre);
    // The printed table has two heading rows: the title row above the grid's own heading.
    EXPECT_EQ(printed.heading_rows(), 2);
}

}  // namespace
