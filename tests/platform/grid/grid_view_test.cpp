#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>

#include "platform/grid/grid_view.h"

using namespace platform::grid;

namespace {

class GridViewTest : public ::testing::Test {
protected:
    GridViewTest() : ds(20, 6) {
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 6; ++c) ds.set_text(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        view.set_data_source(&ds);
        view.resize(700, 400);
        view.show();
        QApplication::processEvents();
    }
    QWidget* viewport() { return view.viewport(); }
    QPoint centre(int r, int c) { return view.cell_rect(r, c).center(); }

    DataSource ds;
    GridView view;
};

}  // namespace

TEST_F(GridViewTest, PressMovesTheCursorBeforeReportingAndSelectsBlocks) {
    ds.merge({5, 2, 2, 3});
    QSignalSpy cursor(&view, &GridView::cursor_changed);
    QSignalSpy selection(&view, &GridView::selection_changed);
    QSignalSpy clicked(&view, &GridView::cell_clicked);
    std::pair<int, int> seen_at_press;
    QObject::connect(&view, &GridView::left_button_pressed, [&](int r, int c) {
        seen_at_press = {view.cursor_row(), view.cursor_column()};
        EXPECT_EQ(std::pair(r, c), seen_at_press);
    });

    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(3, 4));
    EXPECT_EQ(seen_at_press, std::pair(3, 4));
    ASSERT_EQ(cursor.count(), 1);
    EXPECT_EQ(cursor[0][0].toInt(), 3);
    EXPECT_EQ(cursor[0][1].toInt(), 4);
    EXPECT_EQ(view.selection(), (Block{3, 4, 1, 1}));
    ASSERT_EQ(clicked.count(), 1);

    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(4, 6));
    EXPECT_EQ(view.selection(), (Block{3, 4, 2, 3}));
    EXPECT_EQ(cursor.count(), 1);  // extending leaves the cursor
    EXPECT_EQ(selection.last()[0].value<Block>(), (Block{3, 4, 2, 3}));

    // Any cell of a merged block puts the cursor on its first cell.
    const QRect merged = view.cell_rect(6, 4);
    EXPECT_EQ(merged, view.cell_rect(5, 2));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, merged.bottomRight() - QPoint(3, 3));
    EXPECT_EQ(std::pair(view.cursor_row(), view.cursor_column()), std::pair(5, 2));
    EXPECT_EQ(view.selection(), (Block{5, 2, 2, 3}));

    // Dragging selects a block, unless block selection is forbidden.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, centre(1, 1));
    QTest::mouseMove(viewport(), centre(2, 3));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, centre(2, 3));
    EXPECT_EQ(view.selection(), (Block{1, 1, 2, 3}));
    view.set_block_selection_allowed(false);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3, 3));
    EXPECT_EQ(view.selection(), (Block{3, 3, 1, 1}));

    QSignalSpy right(&view, &GridView::right_button_pressed);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, centre(2, 2));
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][0].toInt(), 2);
    EXPECT_EQ(view.cursor_row(), 3);  // the right button leaves the cursor
}

TEST_F(GridViewTest, DoubleClickEditsTheRawText) {
    ds.set_text(2, 2, "=取期末数(\"1001\")");
    ds.set_text(3, 3, "( 123.00\r\n78.00");
    QSignalSpy edited(&view, &GridView::cell_edited);
    QSignalSpy presses(&view, &GridView::left_button_pressed);

    // Qt delivers a double click as press, release, double click, release.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centre(2, 2));
    EXPECT_EQ(presses.count(), 2);  // both presses of a double click are reported
    auto* edit = qobject_cast<QPlainTextEdit*>(view.editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "=取期末数(\"1001\")");
    edit->selectAll();
    QTest::keyClicks(edit, "=sum(1)");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(ds.text(2, 2), "=sum(1)");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);

    // Line breaks are shown and kept as CR LF; Alt+Enter makes one; Escape cancels.
    ASSERT_TRUE(view.edit_cell(3, 3));
    edit = qobject_cast<QPlainTextEdit*>(view.editor());
    EXPECT_EQ(edit->toPlainText(), "( 123.00\n78.00");
    QTest::keyClick(edit, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ds.text(3, 3), "( 123.00\r\n78.00\r\nx");
    ASSERT_TRUE(view.edit_cell(3, 3));
    QTest::keyClicks(view.editor(), "y");
    QTest::keyClick(view.editor(), Qt::Key_Escape);
    EXPECT_EQ(ds.text(3, 3), "( 123.00\r\n78.00\r\nx");
    EXPECT_EQ(edited.count(), 2);

    // Input types restrict what is typed; a value the type refuses is dropped.
    ds.set_input_type({4, 4, 1, 1}, input_type::kByte);
    ASSERT_TRUE(view.edit_cell(4, 4));
    auto* line = qobject_cast<QLineEdit*>(view.editor());
    ASSERT_NE(line, nullptr);
    line->clear();
    QTest::keyClicks(line, "12a3");
    EXPECT_EQ(line->text(), "123");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(ds.text(4, 4), "123");

    // Nothing to edit in a read-only cell or data source.
    ds.set_cells_read_only({5, 5, 1, 1}, true);
    EXPECT_FALSE(view.edit_cell(5, 5));
    ds.set_read_only(true);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centre(2, 2));
    EXPECT_FALSE(view.editing());
}

// Enter commits whatever modifier rides along, except Alt, which breaks the
// line: a Shift still held from a shifted letter must not turn it into a
// line break that scrolls the typed text out of sight.
TEST_F(GridViewTest, EnterCommitsAndAltEnterBreaksTheLine) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;  // the cell afterwards; null: still editing
    } cases[] = {
        {Qt::Key_Return, {}, "ab"},
        {Qt::Key_Enter, Qt::KeypadModifier, "ab"},
        {Qt::Key_Return, Qt::ShiftModifier, "ab"},
        {Qt::Key_Return, Qt::ControlModifier, "ab"},
        {Qt::Key_Return, Qt::AltModifier, nullptr},
        {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        ds.set_text(2, 2, "");
        ASSERT_TRUE(view.edit_cell(2, 2));
        QTest::keyClicks(view.editor(), "a");
        QTest::keyClick(view.editor(), c.key, c.modifiers);
        QTest::keyClicks(view.editor(), "b");
        if (c.text) {
            EXPECT_EQ(ds.text(2, 2), "a");  // the b went to the table, not the cell
            ASSERT_TRUE(view.edit_cell(2, 2));
            view.cancel_edit();
            continue;
        }
        ASSERT_TRUE(view.editing());
        view.commit_edit();
        EXPECT_EQ(ds.text(2, 2), "a\r\nb");
    }
}

// Typing on the cursor cell starts editing it with what was typed (keys or
// an input method's text), replacing what it held; Enter then commits.
TEST_F(GridViewTest, TypingOnACellEditsIt) {
    view.set_cursor(3, 3);
    QTest::keyClicks(&view, "x");
    ASSERT_TRUE(view.editing());
    QTest::keyClicks(view.editor(), "y");
    QTest::keyClick(view.editor(), Qt::Key_Return);
    EXPECT_EQ(ds.text(3, 3), "xy");
    EXPECT_FALSE(view.editing());

    view.set_cursor(4, 4);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("编辑"));
    QApplication::sendEvent(&view, &composed);
    ASSERT_TRUE(view.editing());
    QTest::keyClick(view.editor(), Qt::Key_Return);
    EXPECT_EQ(ds.text(4, 4), "编辑");

    // The cell's input type checks typed keys; commands are no text.
    ds.set_input_type({5, 5, 1, 1}, input_type::kByte);
    view.set_cursor(5, 5);
    QTest::keyClicks(&view, "a");
    ASSERT_TRUE(view.editing());
    QTest::keyClicks(view.editor(), "7");
    QTest::keyClick(view.editor(), Qt::Key_Return);
    EXPECT_EQ(ds.text(5, 5), "7");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(view.editing());

    // Nothing opens where the owner decides or nothing may be changed.
    ds.set_cells_read_only({6, 6, 1, 1}, true);
    view.set_cursor(6, 6);
    QTest::keyClicks(&view, "z");
    EXPECT_FALSE(view.editing());
    view.set_owner_takes_activation(true);
    view.set_cursor(6, 5);
    QTest::keyClicks(&view, "z");
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(ds.text(6, 5), "6,5");
}

// The editor of a row lower than a line (5 mm) is as tall as its text: its
// lines never scroll or hang out of sight, up to a few lines, also on the
// last row in view.
TEST_F(GridViewTest, TheEditorOfAShortRowShowsItsLines) {
    ds.set_row_height(1, 20, 50);
    view.resize(700, 200);
    QApplication::processEvents();
    int last = 1;
    while (last < ds.row_count() && view.cell_rect(last + 1, 2).bottom() < viewport()->height()) ++last;
    ASSERT_LT(last, ds.row_count());  // a row beyond the view: the last one in view has no room below
    for (const int row : {2, last}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(view.edit_cell(row, 2));
        auto* edit = qobject_cast<QPlainTextEdit*>(view.editor());
        ASSERT_NE(edit, nullptr);
        edit->clear();
        for (const char* line : {"编辑测试", "第二行", "第三行"}) {
            edit->insertPlainText(QString::fromUtf8(line));
            QApplication::processEvents();
            QTextDocument* doc = edit->document();
            qreal text = doc->documentMargin();  // above; the last block holds the one below
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                text += doc->documentLayout()->blockBoundingRect(b).height();
            EXPECT_GE(edit->viewport()->height(), text) << line;
            EXPECT_EQ(edit->verticalScrollBar()->value(), 0) << line;
            EXPECT_TRUE(viewport()->rect().contains(edit->geometry())) << line;
            QTest::keyClick(edit, Qt::Key_Return, Qt::AltModifier);
        }
        view.cancel_edit();
    }
}

TEST_F(GridViewTest, AnEditOutlivesOnlyChangesThatLeaveItsCellInPlace) {
    QSignalSpy edited(&view, &GridView::cell_edited);
    ASSERT_TRUE(view.edit_cell(5, 1));
    QTest::keyClicks(view.editor(), "typed");
    ds.set_row_height(1, 1, 120);  // the cell stays where it is: the editor follows it
    ASSERT_TRUE(view.editing());
    EXPECT_EQ(view.editor()->geometry().topLeft(), view.cell_rect(5, 1).topLeft());
    view.commit_edit();
    EXPECT_EQ(ds.text(5, 1), "5,1typed");

    // Rows deleted under an open editor would move another row's cell to its
    // place: the edit is dropped rather than written there.
    ASSERT_TRUE(view.edit_cell(5, 1));
    QTest::keyClicks(view.editor(), "lost");
    ds.delete_rows(2);
    EXPECT_FALSE(view.editing());
    view.commit_edit();
    EXPECT_EQ(ds.text(5, 1), "6,1");
    EXPECT_EQ(ds.text(4, 1), "5,1typed");
    ASSERT_TRUE(view.edit_cell(2, 2));
    QTest::keyClicks(view.editor(), "x");
    ds.insert_columns(1);
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(GridViewTest, DraggingARulerEdgeSizesTheColumnWhenAllowed) {
    QSignalSpy dragged(&view, &GridView::column_width_dragged);
    const QRect cell = view.cell_rect(1, 2);
    const QPoint edge(cell.right() + 1, 5);  // on the column ruler
    const int mm10 = qRound(view.logicalDpiX() / 25.4 * 10);  // pixels of 10 mm
    QTest::mousePress(viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(viewport(), edge + QPoint(mm10, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, edge + QPoint(mm10, 0));
    ASSERT_EQ(dragged.count(), 1);
    EXPECT_EQ(dragged[0][0].toInt(), 2);
    EXPECT_NEAR(ds.column_width(2), DataSource::kDefaultColumnWidth + 100, 3);
    EXPECT_EQ(dragged[0][1].toInt(), ds.column_width(2));

    view.set_column_resize_allowed(false);
    const int width = ds.column_width(2);
    const QPoint moved(view.cell_rect(1, 2).right() + 1, 5);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, moved);
    QTest::mouseMove(viewport(), moved + QPoint(30, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, moved + QPoint(30, 0));
    EXPECT_EQ(ds.column_width(2), width);
    EXPECT_EQ(dragged.count(), 1);
}

TEST_F(GridViewTest, HeadingsStayAndLongTablesScrollToAnyRow) {
    ds.reset(50000, 9);
    ds.set_heading_rows(4);
    ds.set_text(1, 1, "title");
    ds.set_text(49000, 3, "far");
    QApplication::processEvents();
    const QRect heading = view.cell_rect(1, 1);
    view.set_cursor(49000, 3);
    const QRect far = view.cell_rect(49000, 3);
    EXPECT_TRUE(view.viewport()->rect().contains(far)) << far.y();
    EXPECT_EQ(view.cell_rect(1, 1), heading);  // heading rows do not scroll
    EXPECT_EQ(view.cell_at(heading.center()), std::pair(1, 1));
    EXPECT_EQ(view.cell_at(far.center()), std::pair(49000, 3));
    EXPECT_FALSE(view.grab().isNull());

    // Zoom to width: every column fits.
    view.zoom_to_width();
    EXPECT_LE(view.cell_rect(49000, 9).right(), view.viewport()->width());
    EXPECT_GT(view.cell_rect(49000, 9).right(), view.viewport()->width() * 9 / 10);
}

TEST_F(GridViewTest, CopyAndPasteThroughTheClipboard) {
    ds.set_text(1, 2, "two\r\nlines");
    view.select({1, 1, 2, 2});
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "1,1\t\"two\nlines\"\n2,1\t2,2");
    view.set_cursor(20, 6);  // the last cell: pasting adds a row and a column
    view.paste();
    EXPECT_EQ(ds.row_count(), 21);
    EXPECT_EQ(ds.column_count(), 7);
    EXPECT_EQ(ds.text(20, 7), "two\r\nlines");
    EXPECT_EQ(ds.text(21, 7), "2,2");
    EXPECT_EQ(view.selection(), (Block{20, 6, 2, 2}));
    view.set_paste_extends(false);
    view.set_cursor(21, 7);
    view.paste();
    EXPECT_EQ(ds.row_count(), 21);
    EXPECT_EQ(ds.text(21, 7), "1,1");

    // A block selected upwards from the cursor is pasted at its top-left cell.
    QApplication::clipboard()->setText("p");
    view.set_cursor(5, 5);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3, 3));
    ASSERT_EQ(view.selection(), (Block{3, 3, 3, 3}));
    view.paste();
    EXPECT_EQ(ds.text(3, 3), "p");
    EXPECT_EQ(ds.text(5, 5), "5,5");
}
