#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/table_file.h"
#include "tableedit/windows/data_source_binding.h"
#include "tableedit/windows/database_provider.h"
#include "tableedit/windows/password_dialog.h"
#include "tableedit_fixture.h"

using namespace tabletest;
using platform::db::TableField;
using platform::db::TableFile;
namespace field_type = platform::db::field_type;

namespace {

// A table file of `records` records: 名称 (text), 数量 (whole number), 图片 (bytes).
QString make_table_file(const QString& path, int records, const QString& password = {}) {
    EXPECT_TRUE(TableFile::create(path, {{"名称", field_type::kText}, {"数量", field_type::kInteger}, {"图片", field_type::kBytes}},
                                  password));
    TableFile f;
    EXPECT_TRUE(f.open(path, password));
    for (int i = 1; i <= records; ++i) {
        const auto id = f.append_record();
        EXPECT_TRUE(id && f.write_field(*id, 1, QStringLiteral("物品%1").arg(i)) && f.write_field(*id, 2, QString::number(i)));
    }
    return path;
}

// Password prompts answered with these texts; the attempts seen.
void answer_passwords(platform::ui::Script& ui, const QStringList& typed, std::vector<int>& attempts) {
    for (const QString& t : typed)
        ui.dialog([t, &attempts](QDialog& d) {
            attempts.push_back(static_cast<tableedit::TableFilePasswordDialog&>(d).attempt());
            d.findChild<QLineEdit*>("密码框")->setText(t);
            d.findChild<QPushButton*>("确定按钮")->click();
        });
}

}  // namespace

TEST_F(TableEditTest, AnUnprotectedTableFileOpensAtOnceAndEditsReachIt) {
    open_window();
    const QString path = make_table_file(file("t.qdb"), 3);
    table().set_text(1, 1, "in memory");
    window->mark_table_modified();

    ui.answer(platform::ui::Answer::no).file_name(path);
    trigger("&D.打开数据库");
    EXPECT_TRUE(ui.dialogs().isEmpty());  // no password prompt
    EXPECT_EQ(ui.asked()[0].caption, "请输入欲打开的数据库文件名：");
    EXPECT_EQ(ui.asked()[0].prompt, "数据库文件(*.qdb)");
    ASSERT_TRUE(window->database_mode());
    EXPECT_EQ(table().row_count(), 4);
    EXPECT_EQ(table().column_count(), 2);  // the byte-set field is not shown
    EXPECT_EQ(table().text(1, 1), "名称");
    EXPECT_EQ(table().format(1, 2).font_style, 1);
    EXPECT_EQ(table().heading_rows(), 1);
    EXPECT_EQ(table().text(4, 1), "物品3");
    EXPECT_EQ(table().text(2, 2), "1");
    // The in-memory table keeps its unsaved edit aside: still marked, still untitled.
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(g_table_file_name, "");
    EXPECT_FALSE(window->status_pane(1)->text().isEmpty());

    // An edit goes to the file at once.
    type_into_cell(3, 1, "螺丝");
    TableFile check;
    ASSERT_TRUE(check.open(path, {}));
    QStringList names;
    check.read_records([&](qint64, const QStringList& t) { names << t[0]; });
    EXPECT_EQ(names, (QStringList{"物品1", "螺丝", "物品3"}));

    // 插入行 adds a record at the end wherever the cursor is.
    grid().set_cursor(2, 2);
    trigger("&I.插入行");
    EXPECT_EQ(table().row_count(), 5);
    EXPECT_EQ(grid().cursor_row(), 5);
    EXPECT_EQ(grid().cursor_column(), 1);
    type_into_cell(5, 2, "42");
    int count = 0;
    QString last;
    check.read_records([&](qint64, const QStringList& t) { ++count, last = t[1]; });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(last, "42");

    // 保存 saves the untitled in-memory table, so it asks for a name; leaving
    // database mode shows that table again, still marked.
    ui.file_name("");
    trigger("&S.保存");
    EXPECT_EQ(ui.asked().back().kind, platform::ui::Asked::Kind::save_file);
    trigger("&F.退出数据库修改");
    EXPECT_FALSE(window->database_mode());
    EXPECT_EQ(table().text(1, 1), "in memory");
    EXPECT_EQ(g_table_modified, 1);
}

TEST_F(TableEditTest, AProtectedTableFileAsksThreeTimesAtMost) {
    open_window();
    const QString path = make_table_file(file("p.qdb"), 1, "秘密");
    std::vector<int> attempts;
    answer_passwords(ui, {"a", "b", "c", "秘密"}, attempts);
    ui.file_name(path);
    trigger("&D.打开数据库");
    EXPECT_EQ(attempts, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(window->database_mode());
    EXPECT_EQ(table().row_count(), 50);

    attempts.clear();
    ui.file_name(path);
    trigger("&D.打开数据库");  // the fourth queued answer: right at the first attempt
    EXPECT_EQ(attempts, (std::vector<int>{0}));
    EXPECT_TRUE(window->database_mode());
    EXPECT_EQ(table().text(2, 1), "物品1");
    EXPECT_EQ(window->database_provider1()->password, "秘密");
}

TEST_F(TableEditTest, ModifyDatabaseAsksForThePasswordOfAProtectedFile) {
    open_window();
    const QString path = make_table_file(file("p.qdb"), 2, "pw");
    std::vector<int> attempts;
    answer_passwords(ui, {"wrong", "pw"}, attempts);
    ui.file_name(path);
    trigger("&B.修改数据库");
    EXPECT_EQ(attempts, (std::vector<int>{0, 1}));
    EXPECT_TRUE(window->database_mode());
    EXPECT_EQ(table().text(3, 1), "物品2");

    // A cancelled prompt leaves the table as it was.
    trigger("&F.退出数据库修改");
    ui.file_name(path);
    trigger("&B.修改数据库");
    EXPECT_FALSE(window->database_mode());
    EXPECT_EQ(table().row_count(), 50);
}

TEST_F(TableEditTest, TheFirstArgumentOpensOnlyATableFile) {
    const QString path = make_table_file(file("arg.qdb"), 2);
    open_window({path, "ignored"});
    EXPECT_TRUE(window->database_mode());
    EXPECT_EQ(table().text(3, 1), "物品2");

    QFile other(file("other.qdb"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("SQLite format 3 but not really");
    other.close();
    for (const QString& arg : {file("missing.qdb"), other.fileName(), dir.path()}) {
        SCOPED_TRACE(arg.toStdString());
        open_window({arg});
        EXPECT_FALSE(window->database_mode());
        EXPECT_EQ(window->data_source1_binding()->provider_name(), "通用提供者1");
        EXPECT_EQ(table().row_count(), 50);
        EXPECT_EQ(table().column_count(), 10);
    }
}

TEST_F(TableEditTest, ATemplateOpenedInDatabaseModeLeavesTheTableFileAlone) {
    const QString path = make_table_file(file("t.qdb"), 2);
    open_window({path});
    ASSERT_TRUE(window->database_mode());
    ui.file_name(make_template("a.grd", 3, 3));
    trigger("&O.打开");
    EXPECT_FALSE(window->database_mode());
    EXPECT_EQ(table().text(3, 3), "3,3");
    EXPECT_EQ(g_table_file_name, file("a.grd"));
    type_into_cell(2, 1, "template only");
    EXPECT_EQ(g_table_modified, 1);

    TableFile check;
    ASSERT_TRUE(check.open(path, {}));
    QStringList names;
    check.read_records([&](qint64, const QStringList& t) { names << t[0]; });
    EXPECT_EQ(names, (QStringList{"物品1", "物品2"}));
}

TEST_F(TableEditTest, BlockCommandsInDatabaseModeWriteTheFileAndMarkNothing) {
    const QString path = make_table_file(file("t.qdb"), 3);
    open_window({path});
    ASSERT_TRUE(window->database_mode());
    grid().select({2, 1, 2, 1});
    trigger("&1.GBK简体中文->BIG5繁体中文");
    trigger("&T.剪切");  // rows 2 and 3 of 名称 emptied in the file
    ui.file_name(make_template("a.grd", 1, 1));
    trigger("&A.添加数据");  // a row of the view only
    EXPECT_EQ(g_table_modified, 0);
    EXPECT_EQ(table().row_count(), 5);
    EXPECT_TRUE(ui.boxes().empty());

    TableFile check;
    ASSERT_TRUE(check.open(path, {}));
    QStringList names;
    check.read_records([&](qint64, const QStringList& t) { names << t[0]; });
    EXPECT_EQ(names, (QStringList{"", "", "物品3"}));

    // Typing into the appended row reaches no record: that is said.
    type_into_cell(5, 1, "x");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "写入数据库失败！");
    EXPECT_EQ(ui.boxes()[0].caption, "错误");
}

// A template edited and not saved, then database mode entered with No to the
// question: whatever ends the session, the template's file receives the
// template with its edit and never the table file's records, and the edit is
// never dropped without a question.
TEST_F(TableEditTest, TheTemplateKeptAsideInDatabaseModeIsWhatIsSaved) {
    struct Case {
        const char* name;
        const char* enter;                 // how database mode is entered
        std::vector<const char*> steps;    // menu items; "close" is the close box
        int questions;                     // "文件已经被修改，是否保存？" asked in all
        const char* saved_to;              // the file that must hold the template
    };
    const Case cases[] = {
        {"modify, exit", "&B.修改数据库", {"&X.退出"}, 2, "a.grd"},
        {"modify, close box", "&B.修改数据库", {"close"}, 2, "a.grd"},
        {"modify, save", "&B.修改数据库", {"&S.保存"}, 1, "a.grd"},
        {"modify, save as", "&B.修改数据库", {"&A.另存为"}, 1, "b.grd"},
        {"modify, leave, exit", "&B.修改数据库", {"&F.退出数据库修改", "&X.退出"}, 2, "a.grd"},
        {"open, exit", "&D.打开数据库", {"&X.退出"}, 2, "a.grd"},
        {"open, leave, close box", "&D.打开数据库", {"&F.退出数据库修改", "close"}, 2, "a.grd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_tableedit_globals();
        platform::ui::Script ui;
        const QString table_file = make_table_file(file(QStringLiteral("%1.qdb").arg(&c - cases)), 2);
        const QString a = make_template("a.grd", 3, 3);
        QFile::remove(file("b.grd"));
        open_window();
        ui.file_name(a);
        trigger("&O.打开");
        type_into_cell(1, 1, "edited");
        ASSERT_EQ(g_table_modified, 1);

        ui.answer(platform::ui::Answer::no).file_name(table_file);
        trigger(c.enter);
        ASSERT_TRUE(window->database_mode());
        ui.answer(platform::ui::Answer::yes).file_name(file("b.grd"));
        for (const char* step : c.steps) {
            if (QByteArray(step) == "close") window->close();
            else trigger(QString::fromUtf8(step));
        }

        int questions = 0;
        for (const auto& box : ui.boxes()) questions += box.text == "文件已经被修改，是否保存？";
        EXPECT_EQ(questions, c.questions);
        platform::grid::DataSource saved(1, 1);
        ASSERT_TRUE(saved.load_file(file(c.saved_to)));
        EXPECT_EQ(saved.row_count(), 3);
        EXPECT_EQ(saved.column_count(), 3);
        EXPECT_EQ(saved.text(1, 1), "edited");
        EXPECT_EQ(saved.text(3, 3), "3,3");
        if (QByteArray(c.saved_to) != "a.grd") {
            ASSERT_TRUE(saved.load_file(a));
            EXPECT_EQ(saved.text(1, 1), "1,1");
        }
        EXPECT_EQ(g_table_modified, 0);

        TableFile check;
        ASSERT_TRUE(check.open(table_file, {}));
        QStringList names;
        check.read_records([&](qint64, const QStringList& t) { names << t[0]; });
        EXPECT_EQ(names, (QStringList{"物品1", "物品2"}));
        window.reset();
    }
}
