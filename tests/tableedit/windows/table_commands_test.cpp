/*
 * Runs the editor's table commands from their menu captions and checks their effect on texts,
 * sizes, formats, lines, merges, formulas, page setup and printing. The table-driven test rebuilds
 * the same 50x10 table before each case and sets the cursor and block. It also zeroes
 * `g_table_modified` and queues the scripted answer, so each case measures one command alone.
 * Blocks are written as row, column, rows, columns. The formula test follows `求和` references
 * through inserted and deleted rows and columns. Printing goes through a capture that can report
 * no printer or refuse with a reason.
 */
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "tableedit/windows/table_commands.h"
#include "platform/grid/print_capture.h"
#include "tableedit_fixture.h"

using namespace tabletest;
using platform::grid::Block;
namespace lines = platform::grid::lines;

// Each command's effect on the modified flag, from a fresh table of 50 rows
// with "b2" in B2 and "b5" in B5 (or the case's own texts), B2 selected (or
// the case's block).
TEST_F(TableEditTest, CommandsMarkTheTableAsTheirRuleSays) {
    // One command run: its caption, the answers queued before it, the expected modified flag, and
    // the checks on the table afterwards.
    struct Case {
        const char* caption;
        std::function<void(platform::ui::Script&)> script;
        // Expected value of `g_table_modified` after the command: 1 if it counts as a change, 0 if
        // not.
        int marked;
        std::function<void(platform::grid::DataSource&)> check;
        // Row, column, rows, columns; the default is the single cell B2.
        Block selected{2, 2, 1, 1};
        // Extra texts written after b2 and b5; empty for most cases.
        std::function<void(platform::grid::DataSource&)> fill = {};
    };
    // "a", "b", "c" in columns 1 to 3 of row 2.
    const auto abc = [](platform::grid::DataSource& t) {
        // Column c gets the letter 'a' + c - 1, so columns 1 to 3 hold a, b, c; this overwrites
        // the b2 in B2.
        for (int c = 1; c <= 3; ++c) t.set_text(2, c, QString(QChar(u'a' + c - 1)));
    };
    // Row-height answers of zero, a negative number or none leave row 2 at 50 and the table
    // unmarked; only a positive height applies and marks it. `删除行` on the 3-row block {2,2,3,1}
    // removes rows 2 to 4, so b5 rises to row 2 and the row count drops from 50 to 47.
    const Case cases[] = {
        {"&C.复制", {}, 0, [](auto& t) { EXPECT_EQ(QApplication::clipboard()->text(), "b2"); EXPECT_EQ(t.text(2, 2), "b2"); }},
        {"&T.剪切", {}, 1, [](auto& t) { EXPECT_EQ(QApplication::clipboard()->text(), "b2"); EXPECT_EQ(t.text(2, 2), ""); }},
        {"&V.粘贴", {}, 1, [](auto& t) { EXPECT_EQ(t.text(2, 2), "b2"); }},
        {"&H.置行高", [](auto& s) { s.number(0); }, 0, [](auto& t) { EXPECT_EQ(t.row_height(2), 50); }},
        {"&H.置行高", [](auto& s) { s.number(-5); }, 0, [](auto& t) { EXPECT_EQ(t.row_height(2), 50); }},
        {"&H.置行高", [](auto& s) { s.number(std::nullopt); }, 0, [](auto& t) { EXPECT_EQ(t.row_height(2), 50); }},
        {"&H.置行高", [](auto& s) { s.number(80); }, 1, [](auto& t) { EXPECT_EQ(t.row_height(2), 80); }},
        {"&H.置行高", [](auto& s) { s.number(20); }, 1,
         [](auto& t) {
             // The 3-row block {2,1,3,1} sets rows 2 to 4, and row 5, just below, keeps 50.
             for (int r = 2; r <= 4; ++r) EXPECT_EQ(t.row_height(r), 20) << "row " << r;
             EXPECT_EQ(t.row_height(5), 50);
         },
         {2, 1, 3, 1}},
        {"&W.置列宽", [](auto& s) { s.number(300); }, 1, [](auto& t) { EXPECT_EQ(t.column_width(2), 300); }},
        {"&W.置列宽", [](auto& s) { s.number(300); }, 1,
         [](auto& t) {
             EXPECT_EQ(t.column_width(2), 300);
             EXPECT_EQ(t.column_width(3), 300);
             // Column 4 lies outside the 1x2 block, so it keeps the same width as the untouched
             // column 1.
             EXPECT_EQ(t.column_width(4), t.column_width(1));
         },
         {2, 2, 1, 2}},
        {"&E.置表头行数", [](auto& s) { s.number(2); }, 1, [](auto& t) { EXPECT_EQ(t.heading_rows(), 2); }},
        {"&R.边距", [](auto& s) { s.number(std::nullopt); }, 0, [](auto& t) { EXPECT_EQ(t.format(2, 2).margin, 9); }},
        {"&U.打印设置", {}, 0, [](auto&) {}},  // the dialog, unscripted, is cancelled
        {"&P.打印", {}, 0, [](auto&) {}},
        {"&1. 50%", {}, 0, [](auto&) {}},
        {"&6.中右", {}, 1, [](auto& t) { EXPECT_EQ(t.format(2, 2).alignment, 6); }},
        {"&9.日期时间型", {}, 1, [](auto& t) { EXPECT_EQ(t.format(2, 2).input_type, 8); }},
        {"&P.图片数据型", {}, 1, [](auto& t) { EXPECT_EQ(t.format(2, 2).cell_type, 3); }},
        {"&1.置为只读", {}, 1, [](auto& t) { EXPECT_TRUE(t.format(2, 2).read_only); }},
        {"&E.清空", {}, 1, [](auto& t) { EXPECT_EQ(t.text(2, 2), ""); }},
        {"&I.插入行", {}, 1, [](auto& t) { EXPECT_EQ(t.text(3, 2), "b2"); EXPECT_EQ(t.row_count(), 51); }},
        {"&L.插入列", {}, 1,
         [](auto& t) {
             // Inserting at column 2 moves b and c one place right and leaves the new column 2
             // empty.
             EXPECT_EQ((QStringList{t.text(2, 1), t.text(2, 2), t.text(2, 3), t.text(2, 4)}),
                       (QStringList{"a", "", "b", "c"}));
             EXPECT_EQ(t.column_count(), 11);
         },
         {2, 2, 1, 1}, abc},
        {"&R.删除行", {}, 1, [](auto& t) { EXPECT_EQ(t.text(2, 2), ""); EXPECT_EQ(t.row_count(), 49); }},
        {"&R.删除行", {}, 1, [](auto& t) { EXPECT_EQ(t.text(2, 2), "b5"); EXPECT_EQ(t.row_count(), 47); }, {2, 2, 3, 1}},
        {"&O.删除列", {}, 1,
         [](auto& t) {
             // The block is three rows by one column, so only column 2 is deleted: c moves left,
             // the last column is empty, and 10 columns become 9.
             EXPECT_EQ((QStringList{t.text(2, 1), t.text(2, 2), t.text(2, 3)}), (QStringList{"a", "c", ""}));
             EXPECT_EQ(t.column_count(), 9);
         },
         {2, 2, 3, 1}, abc},
    };
    open_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " on " + std::to_string(c.selected.rows) + "x" +
                     std::to_string(c.selected.columns) + " cells");
        // `reset` rebuilds the data at 50x10 so no case sees the previous case's edits. The grid's
        // zoom is not part of this reset.
        window->memory_provider1()->reset(50, 10);
        table().set_text(2, 2, "b2");
        table().set_text(5, 2, "b5");
        if (c.fill) c.fill(table());
        grid().set_cursor(2, 2);
        grid().select(c.selected);
        // The clipboard holds b2 before every case, so `粘贴` has a known text and `复制` or `剪切` must
        // leave b2 there.
        QApplication::clipboard()->setText("b2");
        // Zeroed after the setup writes, so only the command itself can mark the table.
        g_table_modified = 0;
        if (c.script) c.script(ui);
        trigger(QString::fromUtf8(c.caption));
        EXPECT_EQ(g_table_modified, c.marked);
        c.check(table());
    }
    // Only the `50%` case changes the zoom, and neither the later cases nor the resets change it
    // back.
    EXPECT_EQ(grid().zoom(), 50);
}

TEST_F(TableEditTest, LinesOfABlock) {
    open_window();
    grid().select({2, 2, 2, 2});
    trigger("&3.添加交叉线");
    // Masked with `kCross` because other line bits may be set in the same cell.
    EXPECT_EQ(table().format(2, 2).lines & lines::kCross, lines::kCross);
    trigger("&B.清除斜线或交叉线");
    EXPECT_EQ(table().format(2, 2).lines, 0);

    trigger("&L.添加全部表格线");
    trigger("&R.清除内部表格线");  // the block's border stays
    // Once the inner lines of the 2x2 block are cleared, each corner cell keeps only its two outer
    // edges: B2 left and top, C2 top and right, B3 left and bottom, C3 right and bottom.
    EXPECT_EQ(table().format(2, 2).lines, lines::kLeft | lines::kTop);
    EXPECT_EQ(table().format(2, 3).lines, lines::kTop | lines::kRight);
    EXPECT_EQ(table().format(3, 2).lines, lines::kLeft | lines::kBottom);
    EXPECT_EQ(table().format(3, 3).lines, lines::kRight | lines::kBottom);
    trigger("&1.添加单斜线");
    trigger("&C.清除所有表格线");
    // `清除所有表格线` removes the grid lines but keeps the single diagonal added just before.
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c) EXPECT_EQ(table().format(r, c).lines, lines::kDiagonal) << r << "," << c;
    EXPECT_EQ(g_table_modified, 1);

    // On a cleared block: the line between the rows only, or between the columns only.
    const struct {
        const char* caption;
        // Extra line bits expected in each of the four cells, indexed by row minus 2 and column
        // minus 2.
        int lines[2][2];  // B2, C2 / B3, C3
    } inner[] = {
        {"&H.添加水平表格线", {{lines::kBottom, lines::kBottom}, {lines::kTop, lines::kTop}}},
        {"&V.添加垂直表格线", {{lines::kRight, lines::kLeft}, {lines::kRight, lines::kLeft}}},
    };
    for (const auto& k : inner) {
        SCOPED_TRACE(k.caption);
        trigger("&C.清除所有表格线");
        trigger(k.caption);
        // The diagonal survives every clear, so each expected value includes `kDiagonal`.
        for (int r = 2; r <= 3; ++r)
            for (int c = 2; c <= 3; ++c)
                EXPECT_EQ(table().format(r, c).lines, lines::kDiagonal | k.lines[r - 2][c - 2]) << r << "," << c;
    }

    trigger("&M.组合");
    // `merge_at` on any cell inside the merged block gives the whole block; after `分解` it gives
    // nothing.
    EXPECT_EQ(table().merge_at(3, 3), (Block{2, 2, 2, 2}));
    trigger("&L.分解");
    EXPECT_FALSE(table().merge_at(3, 3));
}

// 插入行, 插入列, 删除行, 删除列 and 添加数据 keep every 求和 on its lines;
// a deletion that takes a line a formula names alone says which cells.
TEST_F(TableEditTest, LineCommandsKeepFormulasOnTheirLines) {
    open_window();
    // The first argument names rows, the second a column.
    table().set_text(4, 2, R"(=求和("1:3","2"))");  // a total of rows 1 to 3
    table().set_text(5, 2, R"(=求和("4","2"))");    // and a copy of it
    table().set_text(5, 1, R"(=取期末数("4","借"))");

    grid().select({2, 1, 1, 1});
    // A row inserted at row 2 pushes rows 2 and below down. The total at (4,2) moves to (5,2) and
    // 1:3 widens to 1:4; the copy's reference to row 4 becomes 5.
    trigger("&I.插入行");
    EXPECT_EQ(table().text(5, 2), R"(=求和("1:4","2"))");
    EXPECT_EQ(table().text(6, 2), R"(=求和("5","2"))");
    // `取期末数` keeps its text as written; only `求和` references are rewritten.
    EXPECT_EQ(table().text(6, 1), R"(=取期末数("4","借"))");
    grid().select({1, 1, 1, 1});
    trigger("&L.插入列");
    // A column inserted at column 1 moves column 2 to 3, and each `求和`'s column reference follows.
    EXPECT_EQ(table().text(5, 3), R"(=求和("1:4","3"))");
    EXPECT_EQ(table().text(6, 3), R"(=求和("5","3"))");
    EXPECT_TRUE(ui.boxes().empty());

    // The total's row deleted: its copy now names no line.
    grid().select({5, 1, 1, 1});
    // Deleting row 5 removes the total. The copy moves up from (6,3) to (5,3), its reference to
    // row 5 becomes #REF!, and the message names the cell at its new place.
    trigger("&R.删除行");
    EXPECT_EQ(table().text(5, 3), R"(=求和("#REF!","3"))");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(ui.boxes()[0].text,
              "以下单元格的公式引用了被删除的行：第5行第3列。\n"
              "这些引用已改为 #REF!，生成报表时这些单元格及求和中含有它们的合计都显示为公式错误，请修改公式。");
    table().set_text(1, 4, R"(=求和("2","3"))");
    table().set_text(2, 4, R"(=求和("3","3"))");
    grid().select({1, 3, 1, 1});
    // Deleting column 3 moves both formulas from column 4 into column 3, and each loses its column
    // reference, so both cells are listed.
    trigger("&O.删除列");
    EXPECT_EQ(table().text(1, 3), R"(=求和("2","#REF!"))");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_TRUE(ui.boxes()[1].text.startsWith("以下单元格的公式引用了被删除的列：第1行第3列、第2行第3列。"))
        << ui.boxes()[1].text.toStdString();
    // Lines deleted that no formula named alone: nothing to say.
    grid().select({10, 1, 3, 1});
    trigger("&R.删除行");
    EXPECT_EQ(ui.boxes().size(), 2u);
    // Only the first change of the test set the flag to 1; later commands leave it at 1 rather
    // than counting up.
    EXPECT_EQ(g_table_modified, 1);

    // A template appended below adds its own rows.
    platform::grid::DataSource other(3, 2);
    other.set_text(3, 1, R"(=求和("1:2","1"))");
    ASSERT_TRUE(other.save_file(file("other.grd")));
    const int rows = table().row_count();
    ui.file_name(file("other.grd"));
    trigger("&A.添加数据");
    // Appended below the existing rows, the template's row 3 lands at rows+3 and its range 1:2
    // shifts to rows+1:rows+2.
    EXPECT_EQ(table().text(rows + 3, 1), QStringLiteral(R"(=求和("%1:%2","1"))").arg(rows + 1).arg(rows + 2));
}

TEST_F(TableEditTest, PictureDataComesFromTheChosenFile) {
    open_window();
    QFile picture(file("p.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("JPEGBYTES");
    picture.close();
    grid().set_cursor(3, 1);
    ui.file_name("");
    // An empty file name cancels: nothing is written and the table stays unmarked.
    trigger("&D.写入图片数据");
    EXPECT_EQ(g_table_modified, 0);
    ui.file_name(picture.fileName());
    trigger("&D.写入图片数据");
    EXPECT_EQ(ui.asked().back().caption, "请输入图片文件名：");
    // The cell's picture holds the file's bytes exactly as written.
    EXPECT_EQ(table().picture(3, 1), "JPEGBYTES");
    EXPECT_EQ(g_table_modified, 1);
}

TEST_F(TableEditTest, ConfirmedPrintSettingsAreKeptInTheTemplate) {
    open_window();
    ui.dialog([](QDialog& d) {
        auto* papers = d.findChild<QListWidget*>("纸张列表");
        papers->setCurrentRow(2);  // "2: #A4纸: (210x297毫米)"
        d.findChild<QLineEdit*>("左边距")->setText("15.5");
        d.findChild<QRadioButton*>("横向")->setChecked(true);
        d.findChild<QLineEdit*>("缩放比")->setText("80");
        d.findChild<QPushButton*>("确定按钮")->click();
    });
    trigger("&U.打印设置");
    EXPECT_EQ(ui.dialogs(), QStringList{"打印设置"});
    EXPECT_EQ(g_table_modified, 1);
    const platform::grid::PageSetup s = table().page_setup();
    EXPECT_EQ(s.paper, 2);
    // The margin typed as 15.5 is stored as 155, ten times the typed value.
    EXPECT_EQ(s.margin_left, 155);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.scale, 80);

    ASSERT_TRUE(table().save_file(file("p.grd")));
    platform::grid::DataSource back;
    ASSERT_TRUE(back.load_file(file("p.grd")));
    // Saving and loading give back the same page setup, so the confirmed settings travel in the
    // template file.
    EXPECT_EQ(back.page_setup(), s);
}

// Printing says at once when the machine has no printer (before the settings
// are asked for) and what a printer refused; nothing is printed then.
TEST_F(TableEditTest, PrintingWithoutAPrinterSaysSo) {
    open_window();
    const auto confirm = [](QDialog& d) { d.findChild<QPushButton*>("确定按钮")->click(); };
    // While `capture` exists, print jobs go to it, and it can report no printer or refuse with a
    // reason.
    platform::grid::CapturePrinting capture;
    capture.set_printer_available(false);
    trigger("&P.打印");
    EXPECT_TRUE(ui.dialogs().isEmpty());
    EXPECT_TRUE(capture.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes().back().text, "没有可用的打印机，表格未打印！请先在系统中安装打印机并设为默认打印机。");

    capture.set_printer_available(true);
    capture.set_printer_refuses("卡纸");
    ui.dialog(confirm);
    trigger("&P.打印");
    // A refusal prints nothing and shows the printer's reason after a fixed prefix.
    EXPECT_TRUE(capture.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes().back().text, "表格打印失败：卡纸");

    capture.set_printer_refuses({});
    ui.dialog(confirm);
    trigger("&P.打印");
    EXPECT_EQ(capture.jobs().size(), 1u);
    // With the refusal cleared, the job goes through and no further box appears.
    EXPECT_EQ(ui.boxes().size(), 2u);
}
