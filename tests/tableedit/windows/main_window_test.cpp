/*
 * Drives the table editor's main window through the scripted person `ui` and checks the window,
 * its table and the program-wide values `g_table_modified` and `g_table_file_name`. Message-box
 * answers, file names and dialog scripts are queued on `ui` before a menu caption is triggered,
 * because the command asks during the trigger. The fixture deletes the preferences file before
 * each test. So preferences carry over only when the window is destroyed and a new one is opened
 * within the same test.
 */
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "tableedit/windows/data_source_binding.h"
#include "tableedit/windows/colour_picker.h"
#include "tableedit/windows/formula_help_window.h"
#include "tableedit_fixture.h"

using namespace tabletest;
using platform::ui::Answer;
using platform::ui::Asked;

TEST_F(TableEditTest, FirstStartShowsTheDefaultsAndAChangedBackgroundComesBack) {
    auto& w = open_window();
    EXPECT_EQ(w.windowTitle(), "Dravel - Varnel表格设计器");
    EXPECT_EQ(w.data_source1_binding()->provider_name(), "通用提供者1");
    EXPECT_EQ(table().row_count(), 50);
    EXPECT_EQ(table().column_count(), 10);
    EXPECT_EQ(w.status_pane(0)->text(), "欢迎使用Dravel");
    EXPECT_EQ(w.current_preferences(), tableedit::Preferences{});
    EXPECT_EQ(grid().grid_line_colour(), 0);
    EXPECT_EQ(grid().background_colour(), 16777215);
    // All six grid options start switched on. The dialog below turns only row resizing off, so its
    // return after a restart can be told apart from the defaults.
    EXPECT_TRUE(grid().block_selection_allowed() && grid().rulers_shown() && grid().grid_lines_shown() &&
                grid().row_resize_allowed() && grid().column_resize_allowed() && grid().paste_extends());

    // 表格属性: a new background and no resizing of rows; not a change of the table.
    ui.dialog([](QDialog& d) {
        // These setters run inside the dialog script before `确定按钮` is clicked, so the values reach
        // the grid only through the dialog's confirm path.
        d.findChild<tableedit::ColourPicker*>("背景颜色")->set_colour(0x00CCFF);
        d.findChild<QCheckBox*>("禁止调整行高")->setChecked(true);
        d.findChild<QPushButton*>("确定按钮")->click();
    });
    trigger("&G.表格属性");
    EXPECT_EQ(grid().background_colour(), 0x00CCFF);
    EXPECT_FALSE(grid().row_resize_allowed());
    // Grid display properties do not count as a change to the table, so closing afterwards would
    // not ask to save.
    EXPECT_EQ(g_table_modified, 0);

    window.reset();  // the program ends: preferences written
    open_window();
    // The new window reads the written preferences: both changed values come back, while column
    // resizing, never touched, keeps its default.
    EXPECT_EQ(grid().background_colour(), 0x00CCFF);
    EXPECT_FALSE(grid().row_resize_allowed());
    EXPECT_TRUE(grid().column_resize_allowed());
}

TEST_F(TableEditTest, MenusCarryTheirShortcutsAndTheEditMenuPopsUp) {
    auto& w = open_window();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&F.文件", "&E.编辑", "&C.单元格", "&A.关于"}));
    const std::pair<const char*, const char*> shortcuts[] = {
        {"&N.新建", "Ctrl+N"}, {"&O.打开", "Ctrl+O"},   {"&S.保存", "Ctrl+S"},   {"&P.打印", "Ctrl+P"},
        {"&T.剪切", "Ctrl+X"}, {"&C.复制", "Ctrl+C"},   {"&V.粘贴", "Ctrl+V"},   {"&I.插入行", "Ctrl+I"},
        {"&R.删除行", "Ctrl+D"}};
    for (const auto& [caption, keys] : shortcuts) {
        bool seen = false;
        // Every action with this caption is checked, so a caption shared by several menus must
        // carry the same shortcut on each; `seen` only needs one match.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == QString::fromUtf8(caption)) {
                seen = true;
                EXPECT_EQ(a->shortcut().toString(), keys) << caption;
            }
        EXPECT_TRUE(seen) << caption;
    }
    EXPECT_EQ(w.edit_menu()->title(), "&E.编辑");
}

TEST_F(TableEditTest, ClosingWithChangesAsks) {
    open_window();
    table().set_text(1, 1, "x");
    window->mark_table_modified();

    ui.answer(Answer::cancel);
    // The cancel answer refuses the close, and exactly one question box is recorded.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "文件已经被修改，是否保存？");
    EXPECT_EQ(ui.boxes()[0].caption, "询问");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::question);
    EXPECT_EQ(ui.boxes()[0].default_answer, Answer::yes);

    // Yes on an untitled table: the save dialog, cancelled, keeps the window.
    ui.answer(Answer::yes).file_name("");
    // An empty file name from the save prompt counts as a cancelled save: the close fails and the
    // table stays marked as modified.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(ui.asked().size(), 1u);
    EXPECT_EQ(ui.asked()[0].kind, Asked::Kind::save_file);
    EXPECT_EQ(ui.asked()[0].caption, "请输入欲保存到的表格文件名：");
    EXPECT_EQ(g_table_modified, 1);

    ui.answer(Answer::no);
    EXPECT_TRUE(window->close());
    // Each of the three close attempts asked once, giving three boxes; `answers_left` being false
    // shows every queued answer was used.
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_FALSE(ui.answers_left());
}

TEST_F(TableEditTest, NewTableAsksFirstAndStartsEmpty) {
    open_window();
    const QString path = make_template("a.grd", 3, 4);
    ui.file_name(path);
    trigger("&O.打开");
    table().set_text(1, 1, "changed");
    window->mark_table_modified();

    ui.answer(Answer::no);
    // Answering no discards the change. `新建` then replaces the opened 3x4 template with the 50x10
    // default, clears the texts and the file name, and leaves the table unmarked.
    trigger("&N.新建");
    EXPECT_EQ(table().row_count(), 50);
    EXPECT_EQ(table().column_count(), 10);
    EXPECT_EQ(table().text(1, 1), "");
    EXPECT_EQ(g_table_modified, 0);
    EXPECT_EQ(g_table_file_name, "");
}

TEST_F(TableEditTest, AboutAndFormulaHelpWindows) {
    open_window();
    QString about;
    // The label text is copied out inside the script so it can be checked after `trigger` returns.
    ui.dialog([&](QDialog& d) {
        about = d.findChild<QLabel*>("标签1")->text();
        d.findChild<QPushButton*>("按钮1")->click();
    });
    trigger("&A.关于Dravel");
    EXPECT_EQ(ui.dialogs(), QStringList{"关于"});
    EXPECT_TRUE(about.startsWith("   本程序用于“Varnel财务软件”")) << about.toStdString();

    trigger("自定义报表公式说明");
    // The help window is looked up by object name among the main window's children, and it must be
    // visible.
    auto* help = window->findChild<tableedit::FormulaHelpWindow*>("自定义报表公式");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->findChild<QPlainTextEdit*>("编辑框1")->toPlainText();
    EXPECT_TRUE(text.contains("=选择取年初数(科目名称,科目方向)"));
    EXPECT_TRUE(text.contains("11、资产负债表中第4列，求24行减25行的差"));
    EXPECT_FALSE(text.contains("9、"));
}

TEST_F(TableEditTest, TheTableFillsTheClientArea) {
    auto& w = open_window();
    w.resize(600, 400);
    QApplication::processEvents();
    const QSize client = w.centralWidget()->size();
    // The grid is inset 5 pixels on every side. In a client W wide and H high it sits at (5,5),
    // sized W-10 by H-10; for example, a 590x380 client gives 580x370.
    EXPECT_EQ(grid().geometry(), QRect(5, 5, client.width() - 10, client.height() - 10));
}
