// Deleting a year data set from the login window: by the supervisor only,
// the folder removed only once its archive is whole.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/globals.h"
#include "shell/windows/login_window.h"
#include "shell/set_delete.h"
#include "shell/set_hold.h"
#include "shell/backup.h"
#include "shell/windows/set_select_window.h"
#include "shell/settings.h"
#include "../sets_test_support.h"
#include "support/power_cut.h"
#include "support/test_env.h"

namespace {

using platform::ui::Answer;
using platform::ui::Script;
using shell::登陆;

// Each test starts with set abc in years 2015 and 2014, where 2014 is a copy. 主管 has password pw
// and 会计 (role 0) has u. The backup path points at a temporary folder, and abc(2015) has a
// recorded backup date.
class SetsDelete : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        setstest::make_set("abc", 2015, "主管", "pw");
        setstest::copy_year("abc(2015)", "abc", 2014);
        setstest::execute_on("abc(2015)", "insert into 用户(用户名,密码,权限) values('会计',?,0)",
                             {shell::hash_password("u")});
        shell::write_setting("账套备份", "路径", backup_.path());
        shell::write_setting("账套备份", "abc(2015)", "2015年1月5日");
        g_chosen_set_name = "abc";
    }
    static bool exists(const QString& folder) { return QDir(shell::data_folder_path() + folder).exists(); }
    // On a failed open the EXPECT reports the path, and the test goes on with whatever readAll
    // returns.
    static QByteArray bytes_of(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // The temporary backup folder is removed with the fixture, so no archive outlives a test.
    QTemporaryDir backup_;
};

TEST_F(SetsDelete, TheSupervisorDeletesTheChosenYearAfterItsArchive) {
    Script ui;
    // A yes answer is queued for the question that the deletion cannot be undone.
    ui.answer(Answer::yes);
    // Dialog handlers run in the order the dialogs open. The first selection window opens row 0,
    // the login window deletes the chosen year, and a second selection window lists what is left.
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<shell::选择套账&>(d);
        w.套账列表框->setCurrentRow(0);
        w.open_chosen_set();
    });
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<登陆&>(d);
        EXPECT_EQ(w.年度组合框->currentText(), "2015");
        w.密码框->setText("pw");
        // The deletion is started by a double click on the year.
        w.delete_year_double_clicked();
    });
    // A fresh selection window, without the deleted year.
    ui.dialog([](QDialog& d) {
        auto& w = static_cast<shell::选择套账&>(d);
        EXPECT_EQ(w.folders(), QStringList{"abc(2014)"});
        EXPECT_EQ(w.套账列表框->count(), 1);
    });
    // The final selection window is closed by its handler without opening a set, so nothing is
    // opened.
    EXPECT_FALSE(shell::open_set_selection_window(nullptr));
    EXPECT_EQ(ui.dialogs(), QStringList({"选择套账", "登陆", "选择套账"}));

    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "请确信是否真的要删除【abc(2015)】的账簿数据，删除后将不可恢复！");
    EXPECT_EQ(ui.boxes()[0].caption, "询问");
    // The question defaults to no, so a careless Enter keeps the books.
    EXPECT_EQ(ui.boxes()[0].default_answer, Answer::no);
    EXPECT_EQ(ui.boxes()[1].text, "【abc(2015)】已删除，其账簿数据已备份到" + backup_.path() + "/abc(2015)[已删除].zip。");
    EXPECT_FALSE(exists("abc(2015)"));
    EXPECT_TRUE(exists("abc(2014)"));
    // Moved aside and emptied: no hidden copy stays behind.
    EXPECT_EQ(QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"abc(2014)"});
    const QString archive = backup_.path() + "/abc(2015)[已删除].zip";
    const auto entries = platform::zip::inspect(QFile::encodeName(archive).toStdString());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "vnzb.vk");
    // The year's backup-date entry is removed; "none" is the default read back when the key is
    // absent.
    EXPECT_EQ(shell::read_setting("账套备份", "abc(2015)", "none"), "none");
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_TRUE(g_operator_name.isEmpty());
}

TEST_F(SetsDelete, OnlyTheSupervisorWithTheRightPasswordMayDelete) {
    Script ui;
    登陆 w(shell::year_folders());
    w.密码框->setText("PW");
    // An uppercase PW against pw gives the wrong-password box and deletes nothing.
    w.delete_year_double_clicked();
    w.用户名选择->setCurrentIndex(1);
    // Choosing 会计 makes it the operator with role 0 before any password is checked, as the globals
    // below show.
    w.user_changed();
    w.密码框->setText("u");
    // The right password for a non-supervisor gives the rights box, not a question.
    w.delete_year_double_clicked();
    EXPECT_EQ(g_operator_name, "会计");
    EXPECT_EQ(g_user_role, 0);
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "密码不正确！");
    EXPECT_EQ(ui.boxes()[1].text, "您的权限不够！只有会计主管有权删除套账！");
    EXPECT_EQ(ui.boxes()[1].caption, "信息");
    // Saying No deletes nothing either.
    w.用户名选择->setCurrentIndex(0);
    w.user_changed();
    w.密码框->setText("pw");
    // Answering no to the question keeps the folder, and the window's result is not kYearDeleted.
    ui.answer(Answer::no);
    w.delete_year_double_clicked();
    EXPECT_TRUE(exists("abc(2015)"));
    EXPECT_NE(w.result(), 登陆::kYearDeleted);
}

// A year another program has open is refused before the question that the
// deletion cannot be undone, and nothing is touched.
TEST_F(SetsDelete, AYearHeldElsewhereIsRefusedBeforeTheQuestion) {
    shell::SetHold other;
    // Another SetHold takes the year first, as a second program would.
    ASSERT_EQ(other.take("abc(2015)"), shell::HoldResult::taken);
    Script ui;
    ui.answer(Answer::yes);
    登陆 w(shell::year_folders());
    w.密码框->setText("pw");
    w.delete_year_double_clicked();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.contains(shell::kSetHeldElsewhereMessage)) << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_TRUE(exists("abc(2015)"));
    // No archive is written either, since the refusal comes before any backup step.
    EXPECT_FALSE(QFileInfo::exists(backup_.path() + "/abc(2015)[已删除].zip"));
    EXPECT_NE(w.result(), 登陆::kYearDeleted);
}

TEST_F(SetsDelete, AnArchiveThatCannotBeWrittenKeepsTheFolder) {
    // The backup folder is a file: no archive can go there.
    const QString blocked = backup_.path() + "/file";
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The backup path names an ordinary file, so the archive path below it cannot be created.
    shell::write_setting("账套备份", "路径", blocked);
    Script ui;
    ui.answer(Answer::yes);
    登陆 w(shell::year_folders());
    w.密码框->setText("pw");
    w.delete_year_double_clicked();
    EXPECT_TRUE(exists("abc(2015)"));
    // The first box is the question; the second says the archive failed and names its path.
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "无法写入备份文件" + blocked + "/abc(2015)[已删除].zip，【abc(2015)】的账簿数据没有删除！");
    EXPECT_EQ(shell::read_setting("账套备份", "abc(2015)"), "2015年1月5日");
    // The window's connection stays open after the failed deletion.
    EXPECT_TRUE(w.数据库连接1.is_open());
}

// An archive named but whose folder could not be flushed might not outlive
// a power cut: the year is not deleted, and the archive stays beside it.
TEST_F(SetsDelete, AnArchiveWhoseFolderCannotBeFlushedKeepsTheYear) {
    {
        // Only flushes of the backup folder answer EIO while this object lives. answered() shows
        // that such a flush was tried.
        testsupport::FolderFlushAnswer refused(EIO, QFile::encodeName(backup_.path()).toStdString());
        EXPECT_EQ(shell::delete_year_data_set("abc(2015)", backup_.path()), shell::YearDeletion::archive_not_written);
        EXPECT_GT(refused.answered(), 0);
    }
    EXPECT_TRUE(exists("abc(2015)"));
    EXPECT_EQ(shell::read_setting("账套备份", "abc(2015)"), "2015年1月5日");
    // The archive file is left in place, next to the year that was kept.
    EXPECT_TRUE(QFileInfo::exists(backup_.path() + "/abc(2015)[已删除].zip"));
}

TEST_F(SetsDelete, ABackupFolderInsideAYearKeepsTheFolder) {
    // The archive would go down with the folder it was made of, or with the
    // other year when that is restored or deleted.
    for (const QString inside : {"abc(2015)", "abc(2015)/备份", "abc(2015)/./备份/", "abc(2014)/备份"}) {
        const QString backup = shell::data_folder_path() + inside;
        QString refusal;
        EXPECT_EQ(shell::delete_year_data_set("abc(2015)", backup, &refusal), shell::YearDeletion::backup_folder_refused)
            << inside.toStdString();
        EXPECT_EQ(refusal, shell::backup_folder_problem(backup));
        // The year's database must still be there after every refusal.
        EXPECT_TRUE(QFileInfo::exists(shell::data_folder_path() + "abc(2015)/vnzb.vk"));
    }
    // A refused deletion does not create the backup folder it named.
    EXPECT_FALSE(QFileInfo::exists(shell::data_folder_path() + "abc(2015)/备份"));
    EXPECT_FALSE(QFileInfo::exists(shell::data_folder_path() + "abc(2014)/备份"));
    EXPECT_EQ(shell::read_setting("账套备份", "abc(2015)"), "2015年1月5日");

    // The window says so before it asks, naming the folder.
    const QString backup = shell::data_folder_path() + "abc(2014)/备份";
    shell::write_setting("账套备份", "路径", backup);
    Script ui;
    ui.answer(Answer::yes);
    登陆 w(shell::year_folders());
    w.密码框->setText("pw");
    w.delete_year_double_clicked();
    // Only one box appears: the refusal comes before the question.
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "备份文件夹 " + backup +
                                      " 位于账套文件夹【abc(2014)】中，恢复或删除该账套时，其中的备份会随之丢失。"
                                      "请另选一个备份文件夹。【abc(2015)】的账簿数据没有删除！");
    EXPECT_TRUE(exists("abc(2015)"));
    EXPECT_NE(w.result(), 登陆::kYearDeleted);

    // A sibling whose name begins like the year's is another folder.
    EXPECT_EQ(shell::delete_year_data_set("abc(2015)", shell::data_folder_path() + "abc(2015)x"),
              shell::YearDeletion::deleted);
    EXPECT_TRUE(QFileInfo::exists(shell::data_folder_path() + "abc(2015)x/abc(2015)[已删除].zip"));
}

// A year deleted, a year of the same name made again and deleted too: the
// second archive takes the next free name, the first stays with the first
// books, and the message names the second.
TEST_F(SetsDelete, ASecondDeletionOfTheSameNameKeepsTheFirstArchive) {
    const QString database = shell::data_folder_path() + "abc(2015)/vnzb.vk";
    const QByteArray first_books = bytes_of(database);
    QString archive;
    // The call reports through its last argument the archive path it wrote.
    ASSERT_EQ(shell::delete_year_data_set("abc(2015)", backup_.path(), nullptr, &archive),
              shell::YearDeletion::deleted);
    EXPECT_EQ(archive, backup_.path() + "/abc(2015)[已删除].zip");

    setstest::make_set("abc", 2015, "主管", "pw");
    setstest::execute_on("abc(2015)", "insert into 用户(用户名,密码,权限) values('出纳',?,0)",
                         {shell::hash_password("c")});
    const QByteArray second_books = bytes_of(database);
    // The new year's books must differ, so the byte comparison below can tell the two archives
    // apart.
    ASSERT_NE(first_books, second_books);
    Script ui;
    ui.answer(Answer::yes);
    登陆 w(shell::year_folders());
    w.密码框->setText("pw");
    w.delete_year_double_clicked();
    EXPECT_EQ(w.result(), 登陆::kYearDeleted);
    EXPECT_FALSE(exists("abc(2015)"));
    // The first name is taken, so the second archive gets the "-2" suffix.
    const QString second = backup_.path() + "/abc(2015)[已删除]-2.zip";
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "【abc(2015)】已删除，其账簿数据已备份到" + second + "。");
    EXPECT_EQ(QDir(backup_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"abc(2015)[已删除]-2.zip", "abc(2015)[已删除].zip"}));
    const struct {
        QString archive;
        QByteArray books;
    } kept[] = {{backup_.path() + "/abc(2015)[已删除].zip", first_books}, {second, second_books}};
    // Each archive is unpacked into its own temporary folder, and its database bytes must match
    // the books it was made from.
    for (const auto& k : kept) {
        QTemporaryDir out;
        std::string why;
        ASSERT_TRUE(platform::zip::extract_to_folder(QFile::encodeName(k.archive).toStdString(),
                                                     QFile::encodeName(out.path() + "/year").toStdString(), &why))
            << why;
        EXPECT_TRUE(bytes_of(out.path() + "/year/vnzb.vk") == k.books) << k.archive.toStdString();
    }
}

TEST_F(SetsDelete, OddFolderNamesAreRefusedBeforeAnyDelete) {
    ASSERT_TRUE(QDir().mkpath(run_dir_.path() + "Kvdata/keep"));
    // A symbolic link named like a year points at a folder outside the data folder.
    ASSERT_TRUE(QFile::link(run_dir_.path() + "Kvdata/keep", shell::data_folder_path() + "link(2015)"));
    // Covered here: empty names, dot names, climbing out of the data folder, a link, and a year
    // that does not exist. All are refused before anything changes.
    for (const QString folder : {"", ".", "..", "../keep", "abc(2015)/..", "link(2015)", "missing(2015)"})
        EXPECT_EQ(shell::delete_year_data_set(folder, backup_.path()), shell::YearDeletion::odd_folder)
            << folder.toStdString();
    EXPECT_TRUE(QDir(run_dir_.path() + "Kvdata/keep").exists());
    EXPECT_TRUE(exists("abc(2015)"));
    // Even the backup folder stays empty, so no archive is made for a refused name.
    EXPECT_TRUE(QDir(backup_.path()).isEmpty());
    EXPECT_EQ(shell::deleted_archive_path("/bak", "abc(2015)"), "/bak/abc(2015)[已删除].zip");
    // A trailing slash on the backup folder does not double the separator.
    EXPECT_EQ(shell::deleted_archive_path("/bak/", "abc(2015)"), "/bak/abc(2015)[已删除].zip");
}

}  // namespace
