#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <sqlite3.h>

#include "platform/db/table_file.h"
#include "tableedit/windows/data_source_binding.h"
#include "tableedit/windows/database_provider.h"
#include "tableedit/windows/password_dialog.h"
#include "support/bounded_child.h"
#include "support/journal_files.h"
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

// A table file whose table_data has this declaration, holding the records
// (物品1, 1), (物品2, 2), (物品3, 3); with `corrupt_second`, the table also has a
// byte-set field 图片 and the second record a picture whose overflow pages
// point past the file's end: it reads, but cannot be deleted.
QString make_declared_table_file(const QString& path, const QString& declaration, bool corrupt_second = false) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QString sql = QStringLiteral("CREATE TABLE table_data (%1%2);"
                                       "INSERT INTO table_data (名称, 数量) VALUES ('物品1', 1), ('物品2', 2), ('物品3', 3);")
                            .arg(declaration, corrupt_second ? QStringLiteral(", 图片 BLOB") : QString());
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    const QByteArray picture(10000, char(0xAB));
    sqlite3_stmt* set = nullptr;
    if (corrupt_second) {
        sqlite3_prepare_v2(db, "UPDATE table_data SET 图片 = ? WHERE 名称 = '物品2'", -1, &set, nullptr);
        sqlite3_bind_blob(set, 1, picture.constData(), int(picture.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(set), SQLITE_DONE);
        sqlite3_finalize(set);
    }
    sqlite3_close(db);
    if (corrupt_second) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The record's cell: its texts, then the picture's first bytes, then
        // the number of its first overflow page.
        qsizetype at = bytes.indexOf(QByteArray("物品2"));
        EXPECT_GT(at, 0);
        while (uchar(bytes[at]) != 0xAB) ++at;
        while (uchar(bytes[at]) == 0xAB) ++at;
        f.seek(at);
        f.write(QByteArray("\x7f\xff\xff\xff", 4));
    }
    return path;
}

// The records of a table file as "名称|数量".
QStringList records_of(const QString& path) {
    TableFile f;
    EXPECT_TRUE(f.open(path, {}));
    QStringList texts;
    f.read_records([&](qint64, const QStringList& t) { texts << t[0] + "|" + t[1]; });
    return texts;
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
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打开数据库文件失败！");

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
    // A journal beside the file that names another file, which SQLite would
    // delete after rolling the journal back.
    const QString crafted = make_table_file(file("crafted.qdb"), 2);
    const QString target = file("sysvnzb.vk");
    QFile t(target), c(crafted), j(crafted + "-journal");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly) && t.write("模板") > 0);
    t.close();
    ASSERT_TRUE(c.open(QIODevice::ReadOnly) && j.open(QIODevice::WriteOnly));
    j.write(QByteArray::fromStdString(
        testjournals::rollback_journal(c.readAll().toStdString(), QFile::encodeName(target).toStdString())));
    j.close();
    for (const QString& arg : {file("missing.qdb"), other.fileName(), dir.path(), crafted}) {
        SCOPED_TRACE(arg.toStdString());
        open_window({arg});
        EXPECT_FALSE(window->database_mode());
        EXPECT_EQ(window->data_source1_binding()->provider_name(), "通用提供者1");
        EXPECT_EQ(table().row_count(), 50);
        EXPECT_EQ(table().column_count(), 10);
        // Chosen through 打开数据库 it is refused in words.
        const size_t boxes = ui.boxes().size();
        ui.file_name(arg);
        trigger("&D.打开数据库");
        EXPECT_FALSE(window->database_mode());
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, "打开数据库文件失败！");
    }
    EXPECT_TRUE(QFile::exists(target));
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

    EXPECT_EQ(records_of(path), (QStringList{"物品1|1", "物品2|2"}));
}

TEST_F(TableEditTest, BlockCommandsInDatabaseModeWriteTheFileAndMarkNothing) {
    const QString path = make_table_file(file("t.qdb"), 3);
    open_window({path});
    ASSERT_TRUE(window->database_mode());
    grid().select({2, 1, 2, 1});
    trigger("&1.GBK简体中文->BIG5繁体中文");
    trigger("&T.剪切");  // rows 2 and 3 of 名称 emptied in the file
    ui.file_name(make_template("a.grd", 2, 2));
    trigger("&A.添加数据");  // its rows become records at the end
    EXPECT_EQ(g_table_modified, 0);
    EXPECT_EQ(table().row_count(), 6);
    EXPECT_EQ(table().text(6, 2), "2,2");
    EXPECT_TRUE(ui.boxes().empty());

    // Typing into an added row reaches its record.
    type_into_cell(5, 1, "x");
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(records_of(path), (QStringList{"|1", "|2", "物品3|3", "x|1,2", "2,1|2,2"}));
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

        EXPECT_EQ(records_of(table_file), (QStringList{"物品1|1", "物品2|2"}));
        window.reset();
    }
}

// A change of the table file that the file refuses part-way is shown, and
// neither the file nor the table shows any part of it.
TEST_F(TableEditTest, ARefusedChangeOfTheTableFileIsShownAndNothingOfItStays) {
    struct Case {
        const char* name;
        const char* declaration;
        bool corrupt_second;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"insert row: a field without a default may not be empty", "名称 TEXT NOT NULL, 数量 INTEGER", false,
         [&] { trigger("&I.插入行"); }, "写入数据库失败！"},
        {"delete rows: the middle record cannot be deleted", "名称 TEXT, 数量 INTEGER", true,
         [&] {
             grid().select({2, 1, 3, 1});
             trigger("&R.删除行");
         },
         "写入数据库失败！"},
        {"clear a block: one field refuses the empty value", "名称 TEXT, 数量 INTEGER CHECK (数量 IS NOT NULL)", false,
         [&] {
             grid().select({2, 1, 2, 2});
             trigger("&E.清空");
         },
         "写入数据库失败！"},
        {"type a refused text", "名称 TEXT CHECK (名称 <> '坏'), 数量 INTEGER", false,
         [&] { type_into_cell(3, 1, "坏"); }, "写入数据库失败！"},
        {"append: the second row is refused", "名称 TEXT CHECK (名称 IS NOT '2,1'), 数量 INTEGER", false,
         [&] {
             ui.file_name(make_template("two.grd", 2, 2));
             trigger("&A.添加数据");
         },
         "写入数据库失败！"},
        {"append: texts beyond the fields", "名称 TEXT, 数量 INTEGER", false,
         [&] {
             ui.file_name(make_template("wide.grd", 1, 3));
             trigger("&A.添加数据");
         },
         "欲添加的数据列数多于数据库的字段数！"},
    };
    const QStringList records{"物品1|1", "物品2|2", "物品3|3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            make_declared_table_file(file(QStringLiteral("%1.qdb").arg(&c - cases)), QString::fromUtf8(c.declaration),
                                     c.corrupt_second);
        open_window({path});
        ASSERT_TRUE(window->database_mode());
        ASSERT_EQ(table().row_count(), 4);
        const size_t boxes = ui.boxes().size();
        c.act();

        EXPECT_EQ(ui.boxes().size(), boxes + 1);
        if (ui.boxes().size() > boxes) {
            EXPECT_EQ(ui.boxes().back().text, c.message);
            EXPECT_EQ(ui.boxes().back().caption, "错误");
        }
        EXPECT_EQ(records_of(path), records);
        QStringList shown;
        for (int r = 2; r <= table().row_count(); ++r) shown << table().text(r, 1) + "|" + table().text(r, 2);
        EXPECT_EQ(shown, records);
    }
}

namespace {

// A table file of `records` one-letter records with `fields` text fields,
// all but the first added afterwards (which costs nothing in the file).
QString make_wide_table_file(const QString& path, int records, int fields) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QString sql = QStringLiteral("BEGIN; CREATE TABLE table_data (f1 TEXT);"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO table_data SELECT 'x' FROM n;")
                      .arg(records);
    for (int f = 2; f <= fields; ++f) sql += QStringLiteral("ALTER TABLE table_data ADD COLUMN f%1 TEXT;").arg(f);
    sql += QStringLiteral("COMMIT;");
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
}

}  // namespace

// A megabyte of table file, 100,000 records to which 999 fields were added,
// asks for 100 million cells once shown: it once ended the table editor in
// an uncaught std::bad_alloc. The records are refused in words before a
// cell is made (through the provider, 打开数据库 and 修改数据库, in a child
// whose address space may grow by 512 MiB); a table of 5,000,000 cells, the
// bound, still opens, and one record more is refused.
TEST_F(TableEditTest, RecordsThatNeedTooManyCellsAreRefusedInWords) {
    const QString wide = make_wide_table_file(file("wide.qdb"), 100000, 1000);
    ASSERT_LT(QFileInfo(wide).size(), 2 << 20);
    const QString at_bound = make_wide_table_file(file("bound.qdb"), 4999, 1000);
    open_window();
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] {
            int failed = 0;
            tableedit::DatabaseProvider provider;
            provider.file_name = wide;
            if (provider.connect_file() || !provider.refused().startsWith("数据库太大")) failed |= 1;
            for (const QString& item : {QStringLiteral("&D.打开数据库"), QStringLiteral("&B.修改数据库")}) {
                const size_t boxes = ui.boxes().size();
                ui.file_name(wide);
                trigger(item);
                if (window->database_mode() || ui.boxes().size() != boxes + 1 ||
                    !ui.boxes().back().text.startsWith("数据库太大"))
                    failed |= 2;
            }
            provider.file_name = at_bound;
            const platform::grid::DataSource* shown = provider.connect_file();
            if (!shown || shown->row_count() != 5000 || shown->column_count() != 1000) failed |= 4;
            provider.disconnect_file();
            sqlite3* db = nullptr;
            sqlite3_open(at_bound.toUtf8().constData(), &db);
            sqlite3_exec(db, "INSERT INTO table_data (f1) VALUES ('y')", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            if (provider.connect_file() || !provider.refused().startsWith("数据库太大")) failed |= 8;
            return failed;
        },
        512 << 20, std::chrono::seconds(60));
    EXPECT_TRUE(outcome.ok()) << outcome.what()
                              << " (1: the provider, 2: the window did not refuse; 4: the bound did not open, 8: "
                                 "beyond it did)";
}
