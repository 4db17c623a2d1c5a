// The table editor as a person uses it: a statement template opened through
// the file dialog, a cell edited by typing, a table file edited in database
// mode after answering No to the save question, and the program ended (with
// the question answered Yes, or after Ctrl+S). Whatever way the session ends,
// the template's file holds exactly the template with its edit (never the
// table file's records) and the table file holds exactly its own edit. And a
// change that the table file refuses is told in a box in front.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <map>

#include "platform/db/table_file.h"
#include "platform/grid/data_source.h"
#include "session/session.h"

namespace {

using platform::db::TableFile;
namespace field_type = platform::db::field_type;

const QString kMainTitle = QStringLiteral("Dravel - Varnel表格设计器");
const QString kQuestion = QStringLiteral("文件已经被修改，是否保存？");

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a table file as "名称|数量".
QStringList records_of(const QString& path) {
    TableFile f;
    QStringList texts;
    if (f.open(path, {})) f.read_records([&](qint64, const QStringList& t) { texts << t[0] + "|" + t[1]; });
    return texts;
}

// Types a path into the file dialog with this title and confirms it.
void choose_file(session::Session& s, const QString& title, const QString& path) {
    const session::Window dialog = s.wait_window(title);
    s.expect_front(dialog);
    s.type_into(dialog, "fileNameEdit", path);
    s.key("Return");
    s.wait_window_gone(dialog);
}

// Double-clicks a cell of 表格1, deletes its text, types the new one and commits with Return.
void type_into_cell(session::Session& s, const session::Window& main, int row, int column, const QString& text) {
    s.expect_front(main);
    s.double_click_cell(main, "表格1", row, column);
    s.wait_until("the cell editor has the focus", [&] {
        for (const session::Control& c : s.window(main).controls)
            if (c.cls == "QPlainTextEdit" && c.focus) return true;
        return false;
    });
    s.key("ctrl+a");
    s.key("BackSpace");
    s.type(text);
    s.key("Return");
    s.wait_until("the cell shows \"" + text + "\"", [&] { return s.cell(main, "表格1", row, column).text == text; });
}

struct Ending {
    const char* name;
    const char* enter;            // the menu item that enters database mode
    bool save_in_database_mode;   // Ctrl+S there: the template is saved, nothing asked later
    bool leave_first;             // 退出数据库修改 before ending
    bool close_box;               // the title bar's close button, else 退出
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class TolvaneSession : public ::testing::TestWithParam<Ending> {};

TEST_P(TolvaneSession, TheTemplateHoldsExactlyItsEdit) {
    const Ending& e = GetParam();
    session::Session s({.program = session::Program::tolvane, .arguments = {}});
    // The balance sheet's template, under a name that is quick to type.
    const QString template_path = s.run_dir() + "balance.grd";
    ASSERT_TRUE(QFile::copy(s.run_dir() + "Kvdata/report/自定义/1.资产负债表.grd", template_path));
    const QString table_path = s.run_dir() + "stock.qdb";
    ASSERT_TRUE(TableFile::create(table_path, {{"名称", field_type::kText}, {"数量", field_type::kInteger}}));
    {
        TableFile f;
        ASSERT_TRUE(f.open(table_path, {}));
        for (const char* name : {"物品1", "物品2"}) {
            const auto id = f.append_record();
            ASSERT_TRUE(id && f.write_field(*id, 1, QString::fromUtf8(name)) && f.write_field(*id, 2, "1"));
        }
    }
    // What the file must hold in the end: the template with one cell changed.
    const QString edited = QStringLiteral("流动资产（新）");
    const QString expected_path = s.run_dir() + "expected.grd";
    {
        platform::grid::DataSource expected(1, 1);
        ASSERT_TRUE(expected.load_file(template_path));
        ASSERT_EQ(expected.text(5, 1), "流动资产：");
        expected.set_text(5, 1, edited);
        ASSERT_TRUE(expected.save_file(expected_path));
    }

    s.step("the editor comes up in front");
    session::Window main = s.wait_window(kMainTitle);
    s.expect_front(main);

    s.step("the statement template is opened through the file dialog");
    s.menu(main, {"F.文件", "O.打开"});
    choose_file(s, "请输入欲打开的表格文件名：", template_path);
    s.wait_until("the template is shown", [&] { return s.cell(main, "表格1", 5, 1).text == "流动资产："; });

    s.step("a cell of the template is edited");
    type_into_cell(s, main, 5, 1, edited);

    s.step("database mode, answering No to the save question");
    s.menu(main, {"F.文件", e.enter});
    s.answer_box("否", kQuestion);
    choose_file(s, "请输入欲打开的数据库文件名：", table_path);
    s.wait_until("the table file is shown", [&] { return s.cell(main, "表格1", 2, 1).text == "物品1"; });

    s.step("a record is edited");
    type_into_cell(s, main, 2, 1, "螺母");
    s.wait_until("the record reaches the table file",
                 [&] { return records_of(table_path) == QStringList{"螺母|1", "物品2|1"}; });

    if (e.save_in_database_mode) {
        s.step("Ctrl+S in database mode saves the template without a question");
        s.key("ctrl+s");
        s.wait_until("the template's file holds the template",
                     [&] { return contents(template_path) == contents(expected_path); });
    }

    if (e.leave_first) {
        s.step("leaving database mode shows the edited template again");
        s.menu(main, {"F.文件", "F.退出数据库修改"});
        s.wait_until("the template is shown", [&] { return s.cell(main, "表格1", 5, 1).text == edited; });
    }

    s.step(e.save_in_database_mode ? "ending the program asks nothing"
                                   : "ending the program asks the question; Yes saves and ends");
    if (e.close_box) s.close_window(main);
    else s.menu(main, {"F.文件", "X.退出"});
    if (!e.save_in_database_mode) s.answer_box("是", kQuestion);
    EXPECT_EQ(s.wait_exit(), 0);

    s.step("the files read back");
    EXPECT_EQ(contents(template_path), contents(expected_path));
    EXPECT_EQ(records_of(table_path), (QStringList{"螺母|1", "物品2|1"}));
}

TEST(TolvaneSessionTableFile, ARefusedNewRecordIsToldInFront) {
    // A field that may not be empty and has no default: no new record can be added.
    QTemporaryDir dir;
    const QString table_path = dir.path() + "/strict.qdb";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(table_path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TABLE table_data (名称 TEXT NOT NULL, 数量 INTEGER);"
                               "INSERT INTO table_data VALUES ('物品1', 1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    session::Session s({.program = session::Program::tolvane, .arguments = {table_path}});

    s.step("the table file given as the argument is shown");
    session::Window main = s.wait_window(kMainTitle);
    s.expect_front(main);
    s.wait_until("the record is shown", [&] { return s.cell(main, "表格1", 2, 1).text == "物品1"; });

    s.step("Ctrl+I is refused by the file: the error box comes up in front");
    s.click_cell(main, "表格1", 2, 2);
    s.key("ctrl+i");
    s.answer_box("确定", "写入数据库失败！");

    s.step("nothing was added, on screen or in the file");
    EXPECT_EQ(s.window(main).find("表格1")->raw["rows"].toInt(), 2);
    // Read while the program still has the file open.
    s.wait_until("the table file still holds its one record",
                 [&] { return records_of(table_path) == QStringList{"物品1|1"}; });
    s.close_window(main);
    EXPECT_EQ(s.wait_exit(), 0);
}

// Whether a cell editor is open in the window.
bool cell_editor_open(session::Session& s, const session::Window& main) {
    for (const session::Control& c : s.window(main).controls)
        if ((c.cls == "QPlainTextEdit" || c.cls == "QLineEdit") && c.visible) return true;
    return false;
}

// A person opens the profit statement through the file dialog, which starts
// among the templates, types on empty cells of its 5 mm rows, as in a
// spreadsheet, and ends with Enter: the cell holds the text and the editor
// is gone, also when the editor was opened first or Shift is still down.
TEST(TolvaneSessionCells, EnterCommitsATypedCellAndAltEnterBreaksTheLine) {
    session::Session s({.program = session::Program::tolvane, .arguments = {}});
    const QString template_path = s.run_dir() + "profit.grd";
    ASSERT_TRUE(QFile::copy(s.run_dir() + "Kvdata/report/自定义/2.利润表.grd", template_path));
    {
        platform::grid::DataSource profit(1, 1);
        ASSERT_TRUE(profit.load_file(template_path));
        for (int row = 8; row <= 12; ++row) {
            ASSERT_EQ(profit.row_height(row), 50) << row;  // 5 mm, lower than the editor's line
            ASSERT_EQ(profit.text(row, 3), "") << row;
        }
    }
    session::Window main = s.wait_window(kMainTitle);
    s.expect_front(main);
    s.menu(main, {"F.文件", "O.打开"});
    // The file dialog starts among the templates, not where the program was started.
    s.wait_text(s.wait_window("请输入欲打开的表格文件名："), "lookInCombo", QDir::cleanPath(s.run_dir() + "Kvdata/report"));
    choose_file(s, "请输入欲打开的表格文件名：", template_path);
    s.wait_until("the template is shown", [&] { return s.cell(main, "表格1", 5, 1).text == "一、营业收入"; });

    // The cursor goes down column 3 with the arrow keys, which keep it in view;
    // each Enter takes it down a row.
    s.click_cell(main, "表格1", 5, 1);
    for (const char* key : {"Down", "Down", "Down", "Right", "Right"}) s.key(key);
    auto at = [&](int row) { s.wait_text(main, "状态栏2", QStringLiteral("第%1行，第3列").arg(row), true); };
    const struct {
        int row;
        bool open_first;  // double-click before typing
        const char* enter;
    } cases[] = {{8, false, "Return"}, {9, true, "Return"}, {10, true, "shift+Return"}, {11, false, "KP_Enter"}};
    for (const auto& c : cases) {
        s.step(QStringLiteral("row %1: typed%2, then %3")
                   .arg(c.row)
                   .arg(c.open_first ? " after a double click" : " on the cell")
                   .arg(c.enter));
        at(c.row);
        if (c.open_first) {
            s.double_click_cell(main, "表格1", c.row, 3);
            s.wait_until("the cell editor is open", [&] { return cell_editor_open(s, main); });
        }
        s.type(QStringLiteral("编辑测试"));
        s.key(c.enter);
        s.wait_until("the cell holds the text", [&] { return s.cell(main, "表格1", c.row, 3).text == "编辑测试"; });
        s.wait_until("the editor is closed", [&] { return !cell_editor_open(s, main); });
    }

    s.step("Alt+Enter breaks the line; both lines stay in sight and Enter commits them");
    at(12);
    s.type(QStringLiteral("第一行"));
    s.key("alt+Return");
    s.type(QStringLiteral("第二行"));
    s.wait_until("the editor shows two lines", [&] {
        for (const session::Control& e : s.window(main).controls)
            if (e.cls == "QPlainTextEdit" && e.visible)
                return e.text == QStringLiteral("第一行\n第二行") &&
                       e.rect.height() >= 2 * s.cell(main, "表格1", 12, 3).rect.height();
        return false;
    });
    s.key("Return");
    s.wait_until("the cell holds both lines",
                 [&] { return s.cell(main, "表格1", 12, 3).text == QStringLiteral("第一行\r\n第二行"); });
    EXPECT_FALSE(cell_editor_open(s, main));
}

// A person types a new template's cells by the keyboard alone, as in a
// spreadsheet: Tab ends a cell and goes right, Enter ends it and goes down,
// the arrows end a typed cell and move. Saved, the file holds each text in
// its own cell and no tab character anywhere.
TEST(TolvaneSessionCells, TabEnterAndTheArrowsEndACellAndMoveOn) {
    session::Session s({.program = session::Program::tolvane, .arguments = {}});
    const QString saved = s.run_dir() + "typed.grd";
    session::Window main = s.wait_window(kMainTitle);
    s.expect_front(main);

    s.step("r2 Tab t2 Enter u3 Enter, then e3 Down f4 Right");
    s.click_cell(main, "表格1", 2, 2);
    s.wait_text(main, "状态栏2", QStringLiteral("第2行，第2列"), true);
    s.type("r2");
    s.key("Tab");
    s.type("t2");
    s.key("Return");
    s.type("u3");
    s.key("Return");
    s.type("e3");
    s.key("Down");
    s.type("f4");
    s.key("Right");
    s.wait_text(main, "状态栏2", QStringLiteral("第5行，第4列"), true);
    s.wait_until("the editor is closed", [&] { return !cell_editor_open(s, main); });

    s.step("Ctrl+S saves the template under a new name");
    s.key("ctrl+s");
    choose_file(s, "请输入欲保存到的表格文件名：", saved);
    s.wait_until("the file is written", [&] { return QFile::exists(saved); });

    s.step("the file read back");
    platform::grid::DataSource back(1, 1);
    ASSERT_TRUE(back.load_file(saved));
    const std::map<std::pair<int, int>, QString> typed = {
        {{2, 2}, "r2"}, {{2, 3}, "t2"}, {{3, 3}, "u3"}, {{4, 3}, "e3"}, {{5, 3}, "f4"}};
    for (int r = 1; r <= back.row_count(); ++r)
        for (int c = 1; c <= back.column_count(); ++c) {
            const auto it = typed.find({r, c});
            EXPECT_EQ(back.text(r, c), it == typed.end() ? QString() : it->second) << r << "," << c;
            EXPECT_FALSE(back.text(r, c).contains(QLatin1Char('\t'))) << r << "," << c;
        }
    s.close_window(main);
    EXPECT_EQ(s.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TolvaneSession,
    ::testing::Values(Ending{"ModifyLeaveExit", "B.修改数据库", false, true, false},
                      Ending{"ModifyCloseBoxInDatabaseMode", "B.修改数据库", false, false, true},
                      Ending{"ModifySaveInDatabaseModeExit", "B.修改数据库", true, false, false},
                      Ending{"OpenLeaveCloseBox", "D.打开数据库", false, true, true}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace

// A date typed into a cell of input type 日期时间型: a text that is no date,
// ended by Enter, is refused in a box in front of the table editor, and the
// editor comes back with the text and the focus for a new try; a date typed
// whole is stored as that date and Enter goes on down.
TEST(TolvaneSessionCells, ADateTimeCellRefusesATextThatIsNoDateInFront) {
    session::Session s({.program = session::Program::tolvane, .arguments = {}});
    session::Window main = s.wait_window(kMainTitle);
    s.expect_front(main);

    s.step("B2 made a date-time cell");
    s.click_cell(main, "表格1", 2, 2);
    s.wait_text(main, "状态栏2", QStringLiteral("第2行，第2列"), true);
    s.menu(main, {"C.单元格", "O.输入方式", "9.日期时间型"});
    s.expect_front(main);

    s.step("2026-2-30 typed, Enter: refused in front, the editor keeps the text");
    s.type("2026-2-30");
    s.key("Return");
    s.answer_box(QStringLiteral("确定"), QStringLiteral("“2026-2-30”不是一个确定的日期"));
    s.expect_front(main);
    s.wait_until("the cell editor is back with the text and the focus", [&] {
        for (const session::Control& c : s.window(main).controls)
            if (c.cls == "QLineEdit" && c.visible) return c.focus && c.text == "2026-2-30";
        return false;
    });
    EXPECT_EQ(s.cell(main, "表格1", 2, 2).text, "");

    s.step("2026/12/1 typed over it, Enter: the cell holds 2026-12-01");
    s.key("ctrl+a");
    s.type("2026/12/1");
    s.key("Return");
    s.wait_until("the editor is closed", [&] { return !cell_editor_open(s, main); });
    s.wait_until("the cell holds the date", [&] { return s.cell(main, "表格1", 2, 2).text == "2026-12-01"; });
    s.wait_text(main, "状态栏2", QStringLiteral("第3行，第2列"), true);
}
