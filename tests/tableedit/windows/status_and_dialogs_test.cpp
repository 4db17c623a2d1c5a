/*
 * Checks the status-bar readout of the cursor cell and selected block, the font and colour
 * commands, conversion of every cell between character sets, and per-user registration of the
 * `.qdb` file type under `XDG_DATA_HOME`. Each command runs from its menu caption after the
 * scripted answer has been queued, and `g_table_modified` shows whether it counted as a change.
 */
#include <QLabel>
#include <QPushButton>

#include "tableedit/association.h"
#include "tableedit/windows/table_commands.h"
#include "tableedit/windows/colour_picker.h"
#include "tableedit_fixture.h"

using namespace tabletest;

TEST_F(TableEditTest, StatusBarShowsTheCellAndTheBlock) {
    open_window();
    table().set_row_height(3, 1, 60);
    table().set_column_width(2, 1, 254);
    grid().set_cursor(3, 2);
    // A row height of 60 reads as 6mm and a column width of 254 as 25.4mm, so stored sizes are
    // tenths of a millimetre.
    EXPECT_EQ(window->status_pane(1)->text(), "第3行，第2列；尺寸：25.4x6mm");
    grid().select({3, 2, 1, 2});
    // For the 1x2 block, the width sums columns 2 and 3: 45.4mm minus 25.4mm leaves 20mm, the
    // untouched width of column 3.
    EXPECT_EQ(window->status_pane(1)->text(), "第3行，第2列；选中1行2列；尺寸：45.4x6mm");
    EXPECT_EQ(window->status_pane(0)->text(), "欢迎使用Dravel");
}

TEST_F(TableEditTest, FontSizesFromWholePoints) {
    const std::pair<int, int> cases[] = {{9, 31}, {12, 42}, {14, 49}};
    // The mapping from points is not a fixed multiple: 9 gives 31, but 12 gives 42.
    for (const auto& [points, size] : cases) EXPECT_EQ(tableedit::font_size_from_points(points), size) << points;

    open_window();
    grid().select({1, 1, 1, 2});
    QFont font("黑体", 12);
    font.setBold(true);
    font.setUnderline(true);
    ui.font(font);
    trigger("&N.字体");
    // Every cell of the 1x2 block gets the chosen name, size and style, not only the cursor cell.
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(table().format(1, c).font_size, 42);
        EXPECT_EQ(table().format(1, c).font_style, 5);
        EXPECT_EQ(table().format(1, c).font_name, "黑体");
    }
    EXPECT_EQ(g_table_modified, 1);
    g_table_modified = 0;
    // No font means the dialog was cancelled, and the table must stay unmarked.
    ui.font(std::nullopt);
    trigger("&N.字体");
    EXPECT_EQ(g_table_modified, 0);
}

TEST_F(TableEditTest, ColourWindow) {
    open_window();
    grid().set_cursor(2, 2);
    // Cancelled, and closed by its close box: nothing changes.
    QString prompt;
    ui.dialog([&](QDialog& d) {
        prompt = d.findChild<QLabel*>("标签1")->text();
        d.findChild<QPushButton*>("取消按钮")->click();
    });
    // The two scripts are used in order: the first by `背景颜色`, the second by `文本颜色`, whose dialog
    // is closed without any button.
    ui.dialog([](QDialog& d) { d.close(); });
    trigger("&B.背景颜色");
    trigger("&F.文本颜色");
    EXPECT_EQ(prompt, "请选择背景颜色:");
    EXPECT_EQ(g_table_modified, 0);
    // `kNoColour` in B2 shows the cell background stayed unset after both cancellations.
    EXPECT_EQ(table().format(2, 2).back_colour, platform::grid::kNoColour);

    ui.colour(QColor(255, 0, 0));
    ui.dialog([](QDialog& d) {
        // Clicking the picker takes the colour queued with `ui.colour`. Red (255,0,0) is then
        // stored as 0x0000FF, with red in the lowest byte.
        d.findChild<tableedit::ColourPicker*>("颜色选择器1")->click();
        d.findChild<QPushButton*>("确认按钮")->click();
    });
    trigger("&F.文本颜色");
    EXPECT_EQ(g_colour_prompt, "请选择文本颜色:");
    EXPECT_EQ(g_colour_chosen, 1);
    EXPECT_EQ(table().format(2, 2).text_colour, 0x0000FF);
    EXPECT_EQ(g_table_modified, 1);
}

TEST_F(TableEditTest, ConvertingAllCells) {
    open_window();
    // With zero rows and columns there is no cell to convert, yet the command still marks the
    // table.
    window->memory_provider1()->reset(0, 0);
    trigger("&1.GBK简体中文->BIG5繁体中文");
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(table().row_count(), 0);

    window->memory_provider1()->reset(2, 2);
    // Row 1 becomes a heading row, and its text is converted just like the body cell in row 2.
    table().set_heading_rows(1);
    table().set_text(1, 1, "资产负债表");
    table().set_text(2, 2, "资产负债表");
    trigger("&1.GBK简体中文->BIG5繁体中文");
    EXPECT_EQ(table().text(1, 1), "資產負債表");
    EXPECT_EQ(table().text(2, 2), "資產負債表");
    trigger("&2.BIG5繁体中文->GBK简体中文");
    EXPECT_EQ(table().text(1, 1), "资产负债表");
    trigger("&3.GBK简体中文->SJIS日文");
    EXPECT_EQ(table().text(2, 2), "資産負債表");
    trigger("&4.SJIS日文->GBK简体中文");
    EXPECT_EQ(table().text(2, 2), "资产负债表");
}

TEST_F(TableEditTest, TheStartRegistersTheTableFileTypeForTheUser) {
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // The path holds a space and a double quote, which the Exec line has to quote and escape.
    const QString program = "/opt/my tools/tol\"vane";
    ASSERT_TRUE(tableedit::register_qdb_association(program));
    open_window();  // every start writes them again
    qputenv("XDG_DATA_HOME", before);

    QFile desktop(data.path() + "/applications/varnel-tolvane.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("MimeType=application/x-varnel-qdb;"));
    EXPECT_TRUE(entry.contains("Exec=\"")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\" %f\n"));
    // The path is wrapped in double quotes, its inner quote is escaped with a backslash, and `%f`
    // is appended for the file being opened.
    EXPECT_EQ(tableedit::desktop_exec_line(program), "\"/opt/my tools/tol\\\"vane\" %f");
    QFile mime(data.path() + "/mime/packages/varnel-qdb.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.qdb\"/>"));

    // A data folder that cannot be written is not reported.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // With `XDG_DATA_HOME` pointing at an ordinary file, the folders under it cannot be made, so
    // registration returns false.
    qputenv("XDG_DATA_HOME", QFile::encodeName(plain.fileName()));
    EXPECT_FALSE(tableedit::register_qdb_association(program));
    qputenv("XDG_DATA_HOME", before);
}
