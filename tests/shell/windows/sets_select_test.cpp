// 选择套账: the lists from the folders, the backup dates, the layout and the
// way through the login window.
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include "platform/text/system_words.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/login_window.h"
#include "shell/windows/program.h"
#include "shell/windows/set_select_window.h"
#include "shell/settings.h"
#include "../sets_test_support.h"
#include "support/hover_help_check.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace {

using platform::ui::Script;
using shell::登陆;
using shell::选择套账;

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class SetsSelect : public testsupport::RunDirTest {
protected:
    void TearDown() override { shell::set_settings_open_failure(0); }
    static void make_folders(const QStringList& names) {
        for (const QString& n : names) ASSERT_TRUE(QDir().mkpath(shell::data_folder_path() + n));
    }
    static QByteArray settings_bytes() {
        QFile f(shell::settings_file_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // One user's settings, with no backup date yet for 测试(2015).
    static void put_own_settings() {
        QFile f(shell::settings_file_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[其他]\r\n数据库密码=862159374\r\n[账套备份]\r\n路径=/srv/账套备份/\r\n频率=7\r\n方式=手动\r\n");
    }
    // What a program says starting on the settings file as it stands, and
    // then, as though it went on, at the set list (closed at once): the
    // boxes' captions and texts; "ran on" when the start would not end.
    static QStringList start_and_set_list() {
        Script ui;
        ui.dialog([](QDialog& d) { d.reject(); });
        QStringList said;
        if (shell::settings_readable_at_start()) said << "ran on";
        shell::open_set_selection_window(nullptr);
        for (const auto& box : ui.boxes())
            said << box.caption << box.text << (box.icon == platform::ui::Icon::error ? "error" : "other");
        return said;
    }
    static QStringList expected_boxes(int error) {
        const QString problem = QStringLiteral("设置文件 %1 无法读取：%2")
                                    .arg(shell::settings_file_path(), platform::text::system_words(error));
        return {shell::kUnreadableSettingsCaption, problem + shell::kUnreadableSettingsAtStart, "error",
                shell::kUnreadableSettingsCaption, problem + shell::kUnreadableSettingsLater, "error"};
    }
    testsupport::ChildGuard children_;
};

TEST_F(SetsSelect, ListsOneNamePerSetAndDatesNewFoldersTwoDaysBack) {
    make_folders({"xyz(2015)", "abc(2015)", "data1", "abc(2014)", "乙(2015)", "甲(2015)"});
    shell::write_setting("账套备份", "abc(2014)", "2015年1月5日");
    选择套账 w;
    EXPECT_EQ(w.windowTitle(), "选择账套 ");
    EXPECT_EQ(items(w.套账列表框bk), QStringList({"abc(2014)", "abc(2015)", "data1", "xyz(2015)", "甲(2015)", "乙(2015)"}));
    EXPECT_EQ(items(w.套账列表框), QStringList({"abc", "xyz", "甲", "乙"}));
    const QString two_days_back = platform::text::ole_to_date_text(platform::text::today() - 2);
    EXPECT_EQ(shell::read_setting("账套备份", "abc(2014)"), "2015年1月5日");
    for (const QString folder : {"abc(2015)", "data1", "xyz(2015)"})
        EXPECT_EQ(shell::read_setting("账套备份", folder), two_days_back) << folder.toStdString();
    EXPECT_EQ(w.套账列表框->height(), 190);
    EXPECT_EQ(w.打开->y(), 190 + 13);
    EXPECT_EQ(w.height(), 190 + 13 + 60);
    EXPECT_EQ(w.编辑框1->x(), 363);
}

// A settings file that exists but cannot be read ends the start in a box
// that names it and why, before anything reads a setting; should the run go
// on, the set list says so again and records no backup date over it. The
// file stays byte for byte. A missing file is an empty one, as ever.
TEST_F(SetsSelect, ASettingsFileThatCannotBeReadEndsTheStartAndIsKept) {
    make_folders({"测试(2015)"});
    for (const int error : {EIO, EMFILE}) {
        SCOPED_TRACE(error);
        put_own_settings();
        const QByteArray before = settings_bytes();
        shell::set_settings_open_failure(error);
        EXPECT_EQ(start_and_set_list(), expected_boxes(error));
        shell::set_settings_open_failure(0);
        EXPECT_EQ(settings_bytes(), before);
    }
    QFile::remove(shell::settings_file_path());
    EXPECT_EQ(start_and_set_list(), QStringList{"ran on"});
    EXPECT_EQ(shell::read_setting("账套备份", "测试(2015)"),
              platform::text::ole_to_date_text(platform::text::today() - 2));
}

// The same where the file is another OS user's, 0600 under umask 077, in a
// run folder both users share. Root reads any file, so this user is a child
// of another uid.
TEST_F(SetsSelect, AnotherUsersSettingsFileEndsTheStartAndIsKept) {
    if (geteuid() != 0) GTEST_SKIP() << "a second OS user needs a child that changes its user, which only root may make";
    make_folders({"测试(2015)"});
    put_own_settings();
    const QByteArray ini = QFile::encodeName(shell::settings_file_path());
    ASSERT_EQ(::chmod(ini.constData(), 0600), 0);
    const QByteArray before = settings_bytes();
    ASSERT_TRUE(testsupport::let_others_through(run_dir_.path()));
    for (const char* folder : {"Kvdata/sys", "Kvdata/data", "Kvdata/data/测试(2015)"})
        ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path() + folder).constData(), 0777), 0);
    const auto said = testsupport::as_user(children_, 65534, &SetsSelect::start_and_set_list);
    if (!said) GTEST_SKIP() << "the system does not let a child change its user";
    EXPECT_EQ(*said, expected_boxes(EACCES));
    EXPECT_EQ(settings_bytes(), before);
}

TEST_F(SetsSelect, TheHelpTextComesIntoViewWhileThePointerIsOverHelp) {
    make_folders({"abc(2015)"});
    选择套账 w;
    testsupport::expect_hover_help(w, w.帮助, w.编辑框1, w.套账列表框, [&w] {
        EXPECT_TRUE(w.编辑框1->x() == 3 || w.编辑框1->x() == 363) << w.编辑框1->x();
        return w.编辑框1->x() == 3;
    });
}

TEST_F(SetsSelect, MoreThanNineNamesGetTheTallList) {
    for (int i = 0; i < 10; ++i) make_folders({QStringLiteral("s%1(2015)").arg(i)});
    选择套账 w;
    EXPECT_EQ(w.套账列表框->count(), 10);
    EXPECT_EQ(w.套账列表框->height(), 382);
    EXPECT_EQ(w.新建->y(), 382 + 13);
    EXPECT_EQ(w.图片框1->y(), 382 + 13 - 62);
}

TEST_F(SetsSelect, OpeningWithoutAChoiceSaysSo) {
    make_folders({"abc(2015)"});
    Script ui;
    ui.dialog([](QDialog& d) { static_cast<选择套账&>(d).open_chosen_set(); });
    EXPECT_FALSE(shell::open_set_selection_window(nullptr));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请选择账套!");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "请选择账套!");
    // A name left from an earlier choice whose folders are gone is no choice either.
    g_chosen_set_name = "gone";
    选择套账 w;
    w.open_chosen_set();
    EXPECT_EQ(ui.boxes().size(), 2u);
}

TEST_F(SetsSelect, ACancelledLoginBringsTheListBackAndARightOneEndsIt) {
    setstest::make_set("abc", 2015, "主管", "pw");
    Script ui;
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<选择套账&>(d);
        w.套账列表框->setCurrentRow(0);
        EXPECT_EQ(g_chosen_set_name, "abc");
        w.打开->click();
    });
    ui.dialog([](QDialog& d) { static_cast<登陆&>(d).按钮1->click(); });
    ui.dialog([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        // The earlier choice still holds without a new selection.
        static_cast<选择套账&>(d).打开->click();
    });
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<登陆&>(d);
        w.密码框->setText("pw");
        w.登陆按钮->click();
    });
    EXPECT_TRUE(shell::open_set_selection_window(nullptr));
    EXPECT_EQ(ui.dialogs(), QStringList({"选择套账", "登陆", "选择套账", "登陆"}));
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_EQ(g_set_folder, "abc(2015)");
    EXPECT_EQ(ui.unscripted(), 0);
}

TEST_F(SetsSelect, NewLeadsToTheNewSetWindow) {
    Script ui;
    ui.dialog([](QDialog& d) { static_cast<选择套账&>(d).新建->click(); });
    ui.dialog([](QDialog& d) { EXPECT_EQ(d.objectName(), "新建套账"); });
    EXPECT_FALSE(shell::open_set_selection_window(nullptr));
    EXPECT_EQ(ui.dialogs(), QStringList({"选择套账", "新建套账"}));
}

}  // namespace
