#include <QDir>

#include "tableedit_fixture.h"

using namespace tabletest;
using platform::ui::Answer;
using platform::ui::Asked;

TEST_F(TableEditTest, OpenSaveAndSaveAs) {
    open_window();
    const QString a = make_template("a.grd", 3, 4, 1);

    ui.file_name(a);
    trigger("&O.打开");
    ASSERT_EQ(ui.asked().size(), 1u);
    EXPECT_EQ(ui.asked()[0].caption, "请输入欲打开的表格文件名：");
    EXPECT_EQ(ui.asked()[0].prompt, "表格文件(*.grd)");
    EXPECT_EQ(table().row_count(), 3);
    EXPECT_EQ(table().text(2, 3), "2,3");
    EXPECT_EQ(g_table_file_name, a);
    EXPECT_EQ(g_table_modified, 0);

    // 另存为 to a name without extension: ".grd" is added and becomes current.
    table().set_text(1, 1, "改");
    window->mark_table_modified();
    ui.file_name(file("b"));
    trigger("&A.另存为");
    EXPECT_EQ(g_table_file_name, file("b.grd"));
    EXPECT_EQ(g_table_modified, 0);
    // 保存 then writes there without a dialog.
    table().set_text(1, 2, "再改");
    trigger("&S.保存");
    EXPECT_EQ(ui.asked().size(), 2u);
    platform::grid::DataSource back;
    ASSERT_TRUE(back.load_file(file("b.grd")));
    EXPECT_EQ(back.text(1, 1), "改");
    EXPECT_EQ(back.text(1, 2), "再改");
    EXPECT_EQ(back.heading_rows(), 1);
    EXPECT_EQ(ui.unscripted(), 0);
}

TEST_F(TableEditTest, AFileThatIsNoTemplateIsRefused) {
    open_window();
    QFile junk(file("junk.grd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();
    table().set_text(1, 1, "kept");
    window->mark_table_modified();

    ui.answer(Answer::no).file_name(junk.fileName());
    trigger("&O.打开");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "打开文件失败！");
    EXPECT_EQ(ui.boxes()[1].caption, "错误");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_EQ(table().text(1, 1), "kept");
    EXPECT_EQ(g_table_modified, 1);

    ui.file_name(junk.fileName());
    trigger("&A.添加数据");
    EXPECT_EQ(ui.boxes().back().text, "打开欲添加文件失败！");
    EXPECT_EQ(table().row_count(), 50);
}

TEST_F(TableEditTest, AppendingAWiderTemplateWidensTheTableAndKeepsItsHeadingRows) {
    open_window();
    ui.file_name(make_template("narrow.grd", 2, 3));
    trigger("&O.打开");
    ui.file_name(make_template("wide.grd", 3, 5, 2));
    trigger("&A.添加数据");
    EXPECT_EQ(ui.asked().back().caption, "请输入欲添加进来的表格文件名：");
    EXPECT_EQ(table().row_count(), 5);
    EXPECT_EQ(table().column_count(), 5);
    EXPECT_EQ(table().text(3, 1), "1,1");  // its heading rows come as ordinary rows
    EXPECT_EQ(table().text(5, 5), "3,5");
    EXPECT_EQ(table().text(1, 5), "");
    EXPECT_EQ(table().heading_rows(), 0);
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(g_table_file_name, file("narrow.grd"));
    EXPECT_EQ(window->memory_provider2()->row_count(), 1);
    EXPECT_EQ(window->memory_provider2()->column_count(), 1);
}

TEST_F(TableEditTest, AFailedSaveKeepsTheChangesAndExitAsksAgain) {
    open_window();
    table().set_text(1, 1, "unsaved");
    window->mark_table_modified();
    // A path under a plain file cannot be written, whoever runs the test.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString bad = file("plain/t.grd");

    ui.answer(Answer::yes).file_name(bad);
    trigger("&X.退出");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "保存文件失败！");
    EXPECT_EQ(ui.boxes()[1].caption, "错误");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(g_table_file_name, "");

    ui.answer(Answer::no);
    trigger("&X.退出");
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[2].text, "文件已经被修改，是否保存？");
    EXPECT_FALSE(window->isVisible());
}

// The accounting program reads what the editor writes: a statement template
// saved unchanged is the same file, and a changed one differs only where it
// was changed.
TEST_F(TableEditTest, ASavedStatementTemplateIsWhatTheAccountingProgramReads) {
    const QString source = QStringLiteral(VARNEL_SOURCE_DIR) + "/tests/tableedit/data/1.资产负债表.grd";
    platform::grid::DataSource original;
    ASSERT_TRUE(original.load_file(source));
    open_window();
    ui.file_name(source).file_name(file("same.grd"));
    trigger("&O.打开");
    trigger("&A.另存为");
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    EXPECT_EQ(bytes(file("same.grd")), bytes(source));

    grid().set_cursor(9, 3);
    ui.number(80);
    trigger("&H.置行高");
    type_into_cell(9, 3, "=求和(\"4:7\",\"3\")");
    ui.file_name(file("changed.grd"));
    trigger("&A.另存为");
    platform::grid::DataSource changed;
    ASSERT_TRUE(changed.load_file(file("changed.grd")));
    EXPECT_EQ(changed.text(9, 3), "=求和(\"4:7\",\"3\")");
    EXPECT_EQ(changed.row_height(9), 80);
    changed.set_text(9, 3, original.text(9, 3));
    changed.set_row_height(9, 1, original.row_height(9));
    ASSERT_TRUE(changed.save_file(file("back.grd")));
    EXPECT_EQ(bytes(file("back.grd")), bytes(source));
}
