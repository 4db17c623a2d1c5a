// 新建套账: the set made from the template, the refusals, failed creation.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/db/connection.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/names.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/new_set_window.h"
#include "shell/passwords.h"
#include "shell/set_hold.h"
#include "../sets_test_support.h"
#include "support/hover_help_check.h"
#include "support/power_cut.h"
#include "support/test_env.h"
#include "platform/text/system_words.h"

namespace {

using platform::ui::Answer;
using platform::ui::Icon;
using platform::ui::Script;
using shell::新建套账;

class SetsNewSet : public testsupport::RunDirTest {
protected:
    // Fills the window's entries.
    static void fill(新建套账& w, const QString& company, const QString& name, const QString& supervisor,
                     const QString& password, const QString& check, QDate start) {
        w.单位名称编辑框->setText(company);
        w.套账名称编辑框->setText(name);
        w.管理员名编辑框->setText(supervisor);
        w.管理密码编辑框->setText(password);
        w.密码效验编辑框->setText(check);
        w.启用日期框->setDate(start);
    }
    static QStringList folders() { return QDir(shell::data_folder_path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST_F(SetsNewSet, CreatesTheSetFromTheTemplateAndOffersItForLogin) {
    g_set_folder_copy = "old(2014)";
    Script ui;
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<新建套账&>(d);
        EXPECT_EQ(w.启用日期框->date().day(), 1);
        EXPECT_EQ(w.编辑框2->text(), "2");
        EXPECT_EQ(w.编辑框3->text(), "3");
        EXPECT_EQ(w.编辑框4->text(), "6");
        fill(w, " 华东贸易 ", " 华东 ", " 张会计 ", " Pw 1", " Pw 1", QDate(2015, 5, 1));
        w.会计制度组合框->setCurrentIndex(7);
        w.编辑框2->setText("4");
        EXPECT_TRUE(w.ok_clicked());
    });
    ui.dialog([](QDialog& d) { EXPECT_EQ(d.objectName(), "选择套账"); });
    shell::open_new_set_window(nullptr);

    ASSERT_EQ(ui.boxes().size(), 1u);
    const QString done = "新套账创建成功！开始电算化之旅吧，你会感觉到借助软件的做账效率。";
    EXPECT_EQ(ui.boxes()[0].text, done);
    EXPECT_EQ(ui.boxes()[0].icon, Icon::none);
    EXPECT_EQ(g_last_message, done);
    EXPECT_TRUE(g_set_folder_copy.isEmpty());
    EXPECT_EQ(ui.dialogs(), QStringList({"新建套账", "选择套账"}));

    ASSERT_EQ(folders(), QStringList{"华东(2015)"});
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, "华东(2015)"));
    shell::Recordset rs(c);
    ASSERT_TRUE(rs.open("select * from 基本信息"));
    EXPECT_EQ(rs.record_count(), 1);
    QString company;
    platform::text::OleDate start = 0, period = 0, may = 0;
    bool enabled = true;
    int confirmed = -1, system = -1, amount = 0, quantity = 0, price = 0;
    rs.read_text("单位名称", company);
    rs.read_date("启用日期", start);
    rs.read_date("会计期间", period);
    rs.read_bool("是否启用", enabled);
    rs.read_int("科目确认", confirmed);
    rs.read_int("会计制度", system);
    rs.read_int("金额小数位数", amount);
    rs.read_int("数量小数位数", quantity);
    rs.read_int("单价小数位数", price);
    platform::text::ole_from_ymd(2015, 5, 1, may);
    EXPECT_EQ(company, "华东贸易");
    EXPECT_EQ(start, may);
    EXPECT_EQ(period, may);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(system, 7);
    EXPECT_EQ(amount, 4);
    EXPECT_EQ(quantity, 3);
    EXPECT_EQ(price, 6);

    ASSERT_TRUE(rs.open("select * from 用户"));
    ASSERT_EQ(rs.record_count(), 1);
    QString name, password;
    int role = 0;
    rs.read_text("用户名", name);
    rs.read_text("密码", password);
    rs.read_int("权限", role);
    EXPECT_EQ(name, "张会计");
    EXPECT_EQ(role, 1);
    // The supervisor's password is kept as typed, leading blank included, and only as a hash.
    EXPECT_TRUE(shell::password_matches(" Pw 1", password));
    EXPECT_FALSE(shell::password_matches("Pw 1", password));
    EXPECT_FALSE(password.contains("Pw 1"));
    // The chart of the template came with the copy.
    ASSERT_TRUE(rs.open("select count(*) as n from 会计科目"));
    int accounts = 0;
    rs.read_int("n", accounts);
    EXPECT_GT(accounts, 0);
}

TEST_F(SetsNewSet, RefusesEntriesBeforeCreatingAnything) {
    setstest::make_set("abc", 2015);
    struct Case {
        QString name, supervisor, password, check, decimals;
        QDate start;
        QString message;
        Icon icon;
    };
    const QDate may(2015, 5, 1);
    const Case cases[] = {
        {"x", "s", "p", "p", "2", QDate(2015, 5, 2), " 启用日期需为某月的1日！", Icon::information},
        {"", "s", "p", "p", "2", may, " 套账名称不能为空！", Icon::none},
        {"   ", "s", "p", "p", "2", may, " 套账名称不能为空！", Icon::none},
        {" abc", "s", "p", "p", "2", may, " abc和已有套账同名，请重新填写！", Icon::none},
        {"x", "", "p", "p", "2", may, "会计主管名字必须填写！", Icon::none},
        {"x", "s", "p", "P", "2", may, "两次输入的密码必须相同！要记住密码哦", Icon::none},
        {"x", "s", "p", "p ", "2", may, "两次输入的密码必须相同！要记住密码哦", Icon::none},
        {"x", "s", "p", "p", "1", may, "小数位数只能是 2 到 8 之间的整数！", Icon::none},
        {"x", "s", "p", "p", "2.5", may, "小数位数只能是 2 到 8 之间的整数！", Icon::none},
        {"x", "s", "p", "p", "9", may, "小数位数只能是 2 到 8 之间的整数！", Icon::none},
        {"x", "s", "p", "p", "2); drop table 用户; --", may, "小数位数只能是 2 到 8 之间的整数！", Icon::none},
        {"../x", "s", "p", "p", "2", may, "", Icon::none},
        {"a/b", "s", "p", "p", "2", may, "", Icon::none},
        {"a\\b", "s", "p", "p", "2", may, "", Icon::none},
        {"..", "s", "p", "p", "2", may, "", Icon::none},
        {"a\tb", "s", "p", "p", "2", may, "", Icon::none},
        {"a:b", "s", "p", "p", "2", may, "", Icon::none},
        {" .abc", "s", "p", "p", "2", may, "", Icon::none},
        // "<name>(2015)" and its hidden siblings must fit in one name: 255 bytes.
        {QString(10000, u'x'), "s", "p", "p", "2", may, "", Icon::none},
        {QString(76, u'账'), "s", "p", "p", "2", may, "", Icon::none},
        {"x", QStringLiteral("主管") + QChar(0), "p", "p", "2", may, platform::text::kControlCharactersRefusal,
         Icon::none},
    };
    const QString bad_name = "套账名称不能以“.”开头，不能含有 \" * / : < > ? \\ | 、控制字符或“..”，也不能过长，请重新填写！";
    for (const Case& c : cases) {
        Script ui;
        新建套账 w;
        fill(w, "公司", c.name, c.supervisor, c.password, c.check, c.start);
        w.编辑框3->setText(c.decimals);
        EXPECT_FALSE(w.ok_clicked()) << c.name.toStdString();
        const QString expected = c.message.isEmpty() ? bad_name : c.message;
        ASSERT_EQ(ui.boxes().size(), 1u) << c.name.toStdString();
        EXPECT_EQ(ui.boxes()[0].text, expected) << c.name.toStdString();
        EXPECT_EQ(ui.boxes()[0].icon, c.icon) << c.name.toStdString();
        EXPECT_EQ(ui.boxes()[0].caption, platform::ui::Box().caption);
        EXPECT_EQ(g_last_message, expected);
    }
    // A company name longer than the printed vouchers show whole.
    {
        Script ui;
        新建套账 w;
        fill(w, QString(shell::kMaxCompanyNameLength + 1, u'账'), "x", "s", "p", "p", may);
        EXPECT_FALSE(w.ok_clicked());
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text, "单位名称不能超过 40 个字，请重新填写！");
    }
    EXPECT_EQ(folders(), QStringList{"abc(2015)"});
    EXPECT_FALSE(QDir(shell::data_folder_path() + "../x(2015)").exists());
    EXPECT_FALSE(QDir(shell::data_folder_path() + "a").exists());
    // The same name in another year is another set.
    EXPECT_EQ(setstest::make_set("abc", 2016), "abc(2016)");
    // The longest name that fits: 75 characters of three bytes, "(2015)" and
    // ".deleting-<12 hex digits>" with the leading dot; logged in, it is held.
    EXPECT_EQ(setstest::make_set(QString(75, u'账'), 2015), QString(75, u'账') + "(2015)");
    EXPECT_EQ(shell::hold_login_set(QString(75, u'账') + "(2015)"), "");
    shell::release_login_set();
    // The longest company name passes, blanks around it aside.
    Script ui;
    新建套账 w;
    fill(w, " " + QString(shell::kMaxCompanyNameLength, u'账') + " ", "长名", "s", "p", "p", may);
    EXPECT_TRUE(w.ok_clicked());
    EXPECT_TRUE(folders().contains("长名(2015)"));
}

TEST_F(SetsNewSet, NameBoxesRefuseFolderCharactersAsTyped) {
    新建套账 w;
    QTest::keyClicks(w.套账名称编辑框, "a/b:c*d?e\"f<g>h|i\\j");
    QTest::keyClicks(w.单位名称编辑框, "co/1");
    EXPECT_EQ(w.套账名称编辑框->text(), "abcdefghij");
    EXPECT_EQ(w.单位名称编辑框->text(), "co1");
    // A press in an empty box takes the other box's text.
    w.套账名称编辑框->setText("  ");
    QTest::mouseClick(w.套账名称编辑框, Qt::LeftButton);
    EXPECT_EQ(w.套账名称编辑框->text(), "co1");
}

TEST_F(SetsNewSet, TheStartDateTakesADateTypedSectionBySection) {
    struct Case {
        const char* typed;
        QDate date;
    };
    const Case cases[] = {
        {"201551", QDate(2015, 5, 1)},       // digits alone: "51" is only May 1st
        {"2015/5/1", QDate(2015, 5, 1)},     // separators
        {"2015/05/01", QDate(2015, 5, 1)},   //
        {"2015/1/1", QDate(2015, 1, 1)},     //
        {"2015/10/1", QDate(2015, 10, 1)},   //
        {"2015/12/1", QDate(2015, 12, 1)},   //
        {"2015-3-1", QDate(2015, 3, 1)},     // other separators
        {"2015.1.1", QDate(2015, 1, 1)},     //
        {"2015 11 1", QDate(2015, 11, 1)},   //
        {"2015年6月1", QDate(2015, 6, 1)},  //
        {"2015/5/2", QDate(2015, 5, 2)},     // taken as typed; 确定 refuses it
    };
    for (const Case& c : cases) {
        新建套账 w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The date box is reached with the tab key from the box before it.
        w.密码效验编辑框->setFocus();
        QTest::keyClick(w.密码效验编辑框, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.启用日期框);
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            if (ch.unicode() < 128) {
                QTest::keyClick(w.启用日期框, char(ch.unicode()));
            } else {  // what an input method sends
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w.启用日期框, &press);
            }
        }
        EXPECT_EQ(w.启用日期框->date(), c.date) << c.typed;
    }
    // The arrow keys still step the section the cursor is in.
    新建套账 w;
    w.启用日期框->setDate(QDate(2015, 5, 1));
    w.启用日期框->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(w.启用日期框, Qt::Key_Up);
    EXPECT_EQ(w.启用日期框->date(), QDate(2015, 6, 1));
}

TEST_F(SetsNewSet, TheHelpTextShowsWhileThePointerIsOverHelp) {
    新建套账 w;
    testsupport::expect_hover_help(w, w.帮助, w.编辑框1, w.确定, [&w] { return w.编辑框1->isVisible(); });
}

// Another program making the same set (holding its name) keeps this one
// out, with words that say so; nothing is made.
TEST_F(SetsNewSet, ANameAnotherProgramHoldsIsRefused) {
    shell::SetHold other;
    ASSERT_EQ(other.take("abc(2015)"), shell::HoldResult::taken);
    Script ui;
    新建套账 w;
    fill(w, "公司", "abc", "主管", "Secret9", "Secret9", QDate(2015, 5, 1));
    EXPECT_FALSE(w.ok_clicked());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "【abc(2015)】" + shell::kSetHeldElsewhereMessage);
    // Only the other program's hold file.
    EXPECT_EQ(QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{".abc(2015).hold"});
}

TEST_F(SetsNewSet, ASetWhoseRowsCannotBeWrittenIsNotCreated) {
    // A template without the table 用户: the second insert fails.
    const QString tmpl = run_dir_.path() + "Kvdata/sys/sysvnzb.vk";
    ASSERT_TRUE(QFile::remove(tmpl));
    ASSERT_TRUE(platform::db::create_database_from_sql(
        tmpl,
        "CREATE TABLE 基本信息 (单位名称 TEXT, 启用日期 DATE, 是否启用 BOOLEAN, 会计期间 DATE, 科目确认 INTEGER,"
        " 会计制度 INTEGER, 金额小数位数 INTEGER, 数量小数位数 INTEGER, 单价小数位数 INTEGER, 存货出库计价 TEXT);",
        shell::database_password()));
    platform::db::clear_sql_error_text();
    Script ui;
    新建套账 w;
    fill(w, "公司", "abc", "主管", "Secret9", "Secret9", QDate(2015, 5, 1));
    EXPECT_FALSE(w.ok_clicked());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "新套账的数据没能写入，套账没有创建！");
    EXPECT_TRUE(folders().isEmpty());
    // The failing statement is shown without the password or its hash in it.
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    EXPECT_FALSE(platform::db::last_sql_error_text().contains("Secret9"));
    EXPECT_FALSE(platform::db::last_sql_error_text().contains("argon2"));
}

// A file system that flushes no folder answers EINVAL, as every folder flush
// of the program takes it: 新建 makes the set there. Another answer is a
// failure, and 新建 says which: the data folder's flush that names the set,
// and the commit's flush of the staged folder (the journal's removal).
TEST_F(SetsNewSet, AFolderFlushThatIsNotOfferedMakesTheSetAndAFailedOneSaysWhy) {
    const QString data = QDir::cleanPath(shell::data_folder_path());
    const QString failed = QStringLiteral("新套账的数据没能写入，套账没有创建！\n");
    const struct {
        const char* label;
        int error;
        QString folder;  // "" every folder
        QString words;   // "" made; else how the box begins
        QString ending;  // and ends (the staged folder's name ends in random digits)
    } cases[] = {
        {"no folder flushes (EINVAL)", EINVAL, "", "", ""},
        {"the data folder's flush fails", EIO, data,
         failed + shell::kFolderNotWrittenWords.arg(data, platform::text::system_words(EIO)), ""},
        {"every folder flush fails", EIO, "", failed + "读写文件 " + data + "/.abc(2015).new-",
         "/vnzb.vk 时出错：" + platform::text::system_words(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Script ui;
        platform::db::clear_sql_error_text();
        新建套账 w;
        fill(w, "公司", "abc", "主管", "Secret9", "Secret9", QDate(2015, 5, 1));
        bool made = false;
        int answered = 0;
        {
            const testsupport::FolderFlushAnswer answer(c.error, c.folder.toStdString());
            made = w.ok_clicked();
            answered = answer.answered();
        }
        EXPECT_GT(answered, 0);
        EXPECT_EQ(made, c.words.isEmpty());
        ASSERT_EQ(ui.boxes().size(), 1u);
        if (c.words.isEmpty()) {
            EXPECT_EQ(folders(), QStringList{"abc(2015)"});
            shell::Connection books;
            EXPECT_TRUE(shell::connect_data_set(books, "abc(2015)"));
            EXPECT_EQ(shell::user_names(books), QStringList{"主管"});
            books.close();
            ASSERT_TRUE(QDir(shell::set_folder_path("abc(2015)")).removeRecursively());
        } else {
            EXPECT_TRUE(ui.boxes()[0].text.startsWith(c.words)) << ui.boxes()[0].text.toStdString();
            EXPECT_TRUE(ui.boxes()[0].text.endsWith(c.ending)) << ui.boxes()[0].text.toStdString();
            EXPECT_TRUE(folders().isEmpty());
        }
    }
}

}  // namespace
