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

#include <string>
#include <vector>

#include "platform/grid/grid_view.h"
#include "platform/text/typed_date.h"
#include "platform/ui/script.h"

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

// A date-time cell takes a date typed whole (with a time after it) as every
// date box reads it, stored as "yyyy-MM-dd[ hh:mm[:ss]]"; a text that reads
// as no date is refused in a box, the cell keeps its text and, after Enter,
// Tab or an arrow, the editor stays with the text for a new try. After a
// click elsewhere the box comes once the click is over. The cell used to
// take "2026-2-30", drop "2026/12/1" keys and drop "2026-12" silently.
TEST_F(GridViewTest, DateTimeCellTakesATypedDateOrRefusesItInFront) {
    platform::ui::Script ui;
    ds.set_input_type({3, 3, 1, 1}, input_type::kDateTime);
    const struct {
        const char* typed;
        Qt::Key key;
        const char* stored;  // null: refused
    } cases[] = {
        {"2026-12-01", Qt::Key_Return, "2026-12-01"},
        {"2026/12/1", Qt::Key_Tab, "2026-12-01"},
        {"20261201", Qt::Key_Return, "2026-12-01"},
        {"2026年3月5日", Qt::Key_Return, "2026-03-05"},
        {"2026-3-5 9:30", Qt::Key_Return, "2026-03-05 09:30"},
        {"2026.3.5 23:59:58", Qt::Key_Down, "2026-03-05 23:59:58"},
        {"", Qt::Key_Return, ""},
        {"2026-2-30", Qt::Key_Return, nullptr},
        {"2026121", Qt::Key_Return, nullptr},  // 12月1日 or 1月21日
        {"2026-12", Qt::Key_Tab, nullptr},
        {"26-12-1", Qt::Key_Return, nullptr},  // a cell has no range to refuse year 26
        {"2026-3-5 24:00", Qt::Key_Return, nullptr},
        {"12:00", Qt::Key_Down, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ds.set_text(3, 3, "before");
        view.set_cursor(3, 3);
        const size_t boxes = ui.boxes().size();
        // Typed over the cursor cell, as a person does (the arrows then commit).
        const QString typed = QString::fromUtf8(c.typed);
        if (typed.isEmpty()) {
            ASSERT_TRUE(view.edit_cell(3, 3));
            qobject_cast<QLineEdit*>(view.editor())->clear();
        } else {
            QTest::keyClick(&view, typed.front().toLatin1());
        }
        auto* line = qobject_cast<QLineEdit*>(view.editor());
        ASSERT_NE(line, nullptr);
        for (const QChar ch : typed.mid(1)) {
            if (ch.unicode() < 128) {
                QTest::keyClick(line, char(ch.unicode()));
            } else {  // what an input method sends
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(line, &press);
            }
        }
        EXPECT_EQ(line->text(), QString::fromUtf8(c.typed)) << "every key typed shows";
        QTest::keyClick(line, c.key);
        if (c.stored) {
            EXPECT_EQ(ds.text(3, 3), QString::fromUtf8(c.stored));
            EXPECT_FALSE(view.editing());
            EXPECT_EQ(ui.boxes().size(), boxes);
        } else {
            EXPECT_EQ(ds.text(3, 3), "before");
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            EXPECT_EQ(ui.boxes().back().text, platform::text::typed_date_refusal(QString::fromUtf8(c.typed)));
            EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::information);
            ASSERT_TRUE(view.editing()) << "the editor stays for a new try";
            EXPECT_EQ(view.editor(), line);
            EXPECT_EQ(line->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(std::pair(view.cursor_row(), view.cursor_column()), std::pair(3, 3));
            view.cancel_edit();
        }
    }
    // A click on another cell ends the edit: the text is dropped, the box comes after.
    ds.set_text(3, 3, "before");
    ASSERT_TRUE(view.edit_cell(3, 3));
    auto* line = qobject_cast<QLineEdit*>(view.editor());
    line->clear();
    QTest::keyClicks(line, "2026-2-30");
    const size_t boxes = ui.boxes().size();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(6, 2));
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(ds.text(3, 3), "before");
    QApplication::processEvents();
    ASSERT_EQ(ui.boxes().size(), boxes + 1);
    EXPECT_EQ(ui.boxes().back().text, platform::text::typed_date_refusal("2026-2-30"));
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

    // Nothing opens where nothing may be changed.
    ds.set_cells_read_only({6, 6, 1, 1}, true);
    view.set_cursor(6, 6);
    QTest::keyClicks(&view, "z");
    EXPECT_FALSE(view.editing());

    // Where the owner decides on double clicks and Enter, typing still edits.
    view.set_owner_takes_activation(true);
    view.set_cursor(6, 5);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.editing());
    view.set_cursor(6, 5);
    QTest::keyClicks(&view, "z");
    ASSERT_TRUE(view.editing());
    QTest::keyClick(view.editor(), Qt::Key_Return);
    EXPECT_EQ(ds.text(6, 5), "z");
}

// The editor's keys, as in a spreadsheet: Tab, Shift+Tab and Enter commit
// and move on; the arrows commit and move in an editor opened by typing and
// move within the text in one opened by F2 or a double click; Esc drops
// only the edit under way; no key leaves a tab character in a cell.
TEST_F(GridViewTest, TheEditorsKeysCommitAndMoveAsInASpreadsheet) {
    enum class Open { typing, f2, double_click };
    struct Key {
        const char* text;  // typed, one key a character; null: `key`
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = {};
    };
    struct Case {
        const char* name;
        Open open;
        std::vector<Key> keys;
        std::vector<std::pair<std::pair<int, int>, const char*>> cells;  // what they hold afterwards
        std::pair<int, int> cursor;
        bool number_cell = false;  // (3, 2) takes a number (a line editor)
    };
    const Key tab{nullptr, Qt::Key_Tab}, back_tab{nullptr, Qt::Key_Backtab, Qt::ShiftModifier},
        enter{nullptr, Qt::Key_Return}, alt_enter{nullptr, Qt::Key_Return, Qt::AltModifier},
        esc{nullptr, Qt::Key_Escape}, f2{nullptr, Qt::Key_F2}, up{nullptr, Qt::Key_Up},
        down{nullptr, Qt::Key_Down}, left{nullptr, Qt::Key_Left}, right{nullptr, Qt::Key_Right};
    const Case cases[] = {
        {"Tab commits and moves right", Open::typing, {{"r2"}, tab, {"t2"}, enter},
         {{{3, 2}, "r2"}, {{3, 3}, "t2"}}, {4, 3}},
        {"Shift+Tab commits and moves left", Open::typing, {{"a"}, back_tab, {"b"}, enter},
         {{{3, 2}, "a"}, {{3, 1}, "b"}}, {4, 1}},
        {"Tab from the last column goes on to the next row", Open::typing, {{"x"}, tab, tab, tab, tab, tab, {"y"}, tab},
         {{{3, 2}, "x"}, {{4, 1}, "y"}}, {4, 2}},
        {"Tab in an editor opened by F2", Open::f2, {tab, {"n"}, tab}, {{{3, 2}, "3,2"}, {{3, 3}, "n"}}, {3, 4}},
        {"Tab in a number cell's editor", Open::typing, {{"7"}, tab, {"8"}, enter},
         {{{3, 2}, "7"}, {{3, 3}, "8"}}, {4, 3}, true},
        {"Enter commits and moves down", Open::typing, {{"one"}, enter, {"two"}, enter},
         {{{3, 2}, "one"}, {{4, 2}, "two"}}, {5, 2}},
        {"Alt+Enter breaks the line", Open::typing, {{"a"}, alt_enter, {"b"}, enter}, {{{3, 2}, "a\r\nb"}}, {4, 2}},
        {"arrows commit and move after typing", Open::typing, {{"e3"}, down, {"f4"}, right, {"g"}, up, {"h"}, left},
         {{{3, 2}, "e3"}, {{4, 2}, "f4"}, {{4, 3}, "g"}, {{3, 3}, "h"}}, {3, 2}},
        {"Esc drops the edit under way only", Open::typing, {{"e3"}, down, {"f4"}, esc},
         {{{3, 2}, "e3"}, {{4, 2}, "4,2"}}, {4, 2}},
        {"arrows move within the text after F2", Open::f2, {left, left, {"x"}, up, down, enter},
         {{{3, 2}, "3x,2"}, {{2, 2}, "2,2"}, {{4, 2}, "4,2"}}, {4, 2}},
        {"arrows move within the text after a double click", Open::double_click, {left, {"y"}, enter},
         {{{3, 2}, "3,y2"}}, {4, 2}},
        {"F2 in an editor opened by typing", Open::typing, {{"ab"}, f2, left, {"x"}, enter}, {{{3, 2}, "axb"}}, {4, 2}},
    };
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 1; r <= 20; ++r)
            for (int col = 1; col <= 6; ++col) ds.set_text(r, col, QStringLiteral("%1,%2").arg(r).arg(col));
        ds.set_input_type({3, 2, 1, 1}, c.number_cell ? input_type::kByte : input_type::kAny);
        if (c.number_cell) ds.set_text(3, 2, "");
        view.set_cursor(3, 2);
        view.setFocus();
        if (c.open == Open::f2) {
            QTest::keyClick(&view, Qt::Key_F2);
        } else if (c.open == Open::double_click) {
            QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(3, 2));
            QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centre(3, 2));
        }
        if (c.open != Open::typing) {
            ASSERT_TRUE(view.editing());
        }
        // Each key goes where the keyboard is: the editor while one is open.
        auto target = [&]() -> QWidget* { return view.editor() ? view.editor() : &view; };
        for (const Key& k : c.keys) {
            if (k.text) {
                for (const char ch : std::string(k.text)) QTest::keyClick(target(), ch);
            } else {
                QTest::keyClick(target(), k.key, k.modifiers);
            }
        }
        EXPECT_FALSE(view.editing());
        for (const auto& [cell, text] : c.cells)
            EXPECT_EQ(ds.text(cell.first, cell.second), QString::fromUtf8(text)) << cell.first << "," << cell.second;
        EXPECT_EQ(std::pair(view.cursor_row(), view.cursor_column()), c.cursor);
        for (int r = 1; r <= 20; ++r)
            for (int col = 1; col <= 6; ++col) EXPECT_FALSE(ds.text(r, col).contains('\t')) << r << "," << col;
    }
}

// Tab moves through the cells that may be changed, a merged block counting
// once; past the last such cell (or before the first) it leaves the table,
// and in a table that may not be changed it leaves at once.
TEST_F(GridViewTest, TabPassesReadOnlyCellsAndLeavesPastTheLast) {
    QWidget window;
    auto* grid = new GridView(&window);
    auto* after = new QLineEdit(&window);
    grid->setGeometry(0, 0, 600, 300);
    after->setGeometry(0, 310, 100, 20);
    DataSource small(2, 4);
    small.merge({1, 2, 2, 2});                   // (1,2) to (2,3) one block
    small.set_cells_read_only({2, 4, 1, 1}, true);
    grid->set_data_source(&small);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->set_cursor(1, 1);
    std::vector<std::pair<int, int>> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() != grid) break;
        visited.emplace_back(grid->cursor_row(), grid->cursor_column());
    }
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 2}, {1, 4}, {2, 1}}));
    QTest::keyClick(grid, Qt::Key_Tab);  // (2,4) may not be changed: out of the table
    EXPECT_EQ(QApplication::focusWidget(), after);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(std::pair(grid->cursor_row(), grid->cursor_column()), std::pair(1, 4));
    grid->set_cursor(2, 1);
    QTest::keyClicks(grid, "v");  // an edit ended by Tab past the last cell is kept
    ASSERT_TRUE(grid->editing());
    QTest::keyClick(grid->editor(), Qt::Key_Tab);
    EXPECT_EQ(small.text(2, 1), "v");
    EXPECT_EQ(QApplication::focusWidget(), after);

    small.set_read_only(true);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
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
