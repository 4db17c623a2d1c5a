/*
 * Drives the main window's shut-down and set-closing paths, with a Script that records message
 * boxes, pauses and dialogs in place of showing them. The shut-down tests check what closing does:
 * whether a backup archive is written and dated, the pause length, mnemonic codes recomputed, the
 * year's hold released, and refusals while another window of the books is open. The CloseSetTest
 * cases cover 关闭套账 resetting the login globals and window, compaction succeeding, compaction being
 * refused when the file is held or the hold was lost, and a cancelled restore leaving the set
 * open.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include "../shutdown_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/db/recordset.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/windows/account_set_close.h"
#include "shell/mnemonic.h"
#include "shell/backup.h"
#include "shell/windows/program.h"
#include "shell/set_hold.h"
#include "shell/settings.h"

#include <sys/stat.h>

using namespace shell;
using platform::ui::Script;

namespace {

class ShutDownTest : public shutdowntest::ShutDownBooks {
protected:
    // Closes the window by its close box and runs the shut-down.
    void close_by_close_box(主窗口& w) { w.close(); }

    // A member, so the Script exists before any window in the test body is built and sees every
    // box and pause from the start.
    Script ui;
};

TEST_F(ShutDownTest, ExitWithoutALoginMakesNoBackupAndWaits1500) {
    set_backup("路径", backup_dir());
    set_backup("备份延迟时间", "3000");
    主窗口 w;
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(ui.pauses().size(), 1u);
    // The pause is 1500 ms even though 备份延迟时间 is set to 3000, and it processes events while it
    // waits.
    EXPECT_EQ(ui.pauses()[0].ms, 1500);
    EXPECT_TRUE(ui.pauses()[0].processes_events);
    EXPECT_TRUE(archives().isEmpty());
}

TEST_F(ShutDownTest, DueBackupIsWrittenWholeAndDated) {
    make_year_folder();
    set_backup("路径", backup_dir());
    // The last backup is dated two days before today, so this exit counts as due.
    set_backup(kFolder, platform::text::ole_to_date_text(platform::text::today() - 2));
    主窗口 w;
    log_in(2015, 3);
    ASSERT_TRUE(w.connect_main_connection());
    w.close();
    ASSERT_EQ(archives().size(), 1u);
    const QString archive = archives()[0];
    EXPECT_TRUE(archive.startsWith(kFolder + "-"));
    const auto entries = platform::zip::inspect(QFile::encodeName(backup_dir() + archive).toStdString());
    ASSERT_TRUE(entries);
    ASSERT_FALSE(entries->empty());
    EXPECT_EQ(entries->front().name, "vnzb.vk");
    EXPECT_EQ(read_setting("账套备份", kFolder), today_text());
    // With a backup made, the first pause is 2000 ms rather than 1500.
    EXPECT_EQ(ui.pauses().at(0).ms, 2000);
}

TEST_F(ShutDownTest, MnemonicCodesAreRecomputedAtExit) {
    make_year_folder();
    exec("insert into 会计科目 (科目名称, 记忆码) values ('应收账款\\甲公司', 'old')");
    // A backslash in one name and a doubled quote (one apostrophe in SQL) in the other check that
    // both kinds of name get their code recomputed.
    exec("insert into 会计科目 (科目名称, 记忆码) values ('O''Neil 公司', 'old')");
    set_backup("方式", "手动");
    主窗口 w;
    log_in(2015, 3);
    ASSERT_TRUE(w.connect_main_connection());
    w.close();
    EXPECT_FALSE(w.数据库连接1.is_open());
    platform::db::Recordset rs(books);
    ASSERT_TRUE(rs.open("select 科目名称, 记忆码 from 会计科目 where 记忆码='old' or 科目名称 like 'O%' or 科目名称 like '应收账款%'"));
    int rows = 0;
    for (; !rs.eof(); rs.move_next(), ++rows) {
        QString name, code;
        rs.read_text("科目名称", name);
        rs.read_text("记忆码", code);
        EXPECT_EQ(code, account_mnemonic_code(name)) << name.toStdString();
    }
    // At least the two rows inserted above must be found, so an empty result cannot pass the
    // loop's checks.
    EXPECT_GE(rows, 2);
}

TEST_F(ShutDownTest, CloseBoxRefusedWhileAWindowOfTheBooksIsOpen) {
    主窗口 w;
    w.show();
    QDialog ledger(&w);
    ledger.setObjectName("明细账窗口");
    w.close();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "退出前，请先关闭其他窗口。");
    EXPECT_EQ(ui.boxes()[0].caption, "信息：");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::none);
    // The refusal leaves the window open and starts no shut-down pause.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ui.pauses().empty());

    w.toolbar_button("退出")->trigger();
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_TRUE(w.isVisible());

    // Unlike the close box and the toolbar, the menu's 退    出 closes even though the child dialog
    // is still there. It shows no new box and makes the one shut-down pause.
    w.menu_item("退    出")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.pauses().size(), 1u);
}

// 退出 lets go of the year as a logout does: no hold file stays behind.
TEST_F(ShutDownTest, TheExitLetsGoOfTheYearsHold) {
    make_year_folder();
    set_backup("路径", backup_dir());
    set_backup(kFolder, "2014年10月7日");
    主窗口 w;
    w.show();
    log_in(2015, 3);
    // An empty string means this program now holds the year.
    ASSERT_EQ(hold_login_set(kFolder), QString());
    ASSERT_TRUE(QFileInfo::exists(hold_file_path(kFolder)));
    w.toolbar_button("退出")->trigger();
    EXPECT_FALSE(w.isVisible());
    // The backup at exit was made under the hold, before it ended.
    EXPECT_EQ(archives().size(), 1);
    EXPECT_FALSE(program_holds(kFolder));
    EXPECT_FALSE(QFileInfo::exists(hold_file_path(kFolder)));
}

TEST_F(ShutDownTest, ToolbarExitClosesWhenNothingIsOpen) {
    主窗口 w;
    w.show();
    w.toolbar_button("退出")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.boxes().empty());
}

class CloseSetTest : public testsupport::BooksTest {
protected:
    Script ui;
};

TEST_F(CloseSetTest, ClosingTheSetReturnsToNobodyLoggedIn) {
    make_year_folder();
    主窗口 w;
    log_in(2015, 3);
    ASSERT_TRUE(w.connect_main_connection());
    w.set_all_flow_buttons_enabled(true);
    w.set_status_part(1, "  测试公司");
    w.set_status_part(4, "重新生成科目余额表.......");
    w.setWindowTitle("测试公司");
    w.menu_item("关闭套账")->trigger();
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(g_user_role, 0);
    EXPECT_TRUE(g_set_folder.isEmpty());
    EXPECT_TRUE(g_company_name.isEmpty());
    EXPECT_TRUE(g_operator_name.isEmpty());
    EXPECT_EQ(g_set_folder_copy, kFolder);
    EXPECT_FALSE(w.数据库连接1.is_open());
    // Parts 1 to 4 are all cleared, including the progress text put in part 4.
    for (int part = 1; part <= 4; ++part) EXPECT_TRUE(w.status_part(part).isEmpty()) << part;
    EXPECT_EQ(w.flow_buttons(), FlowButtons{});
    EXPECT_FALSE(w.固定资产折旧按钮->isEnabled());
    EXPECT_EQ(w.透明标签6->text(), "〔还未登录账套〕");
    EXPECT_EQ(w.windowTitle(), "Varnel V2015.12.02");
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(CloseSetTest, CompactionKeepsTheSetOpenAndReportsItsResult) {
    make_year_folder();
    exec("insert into 摘要库 (摘要名称) values ('现金')");
    // The fixture's own connection is closed so that only the window's connection is open on the
    // file when compaction runs.
    books.close();
    主窗口 w;
    log_in(2015, 3);
    ASSERT_TRUE(w.connect_main_connection());
    w.menu_item("压缩套账缩小存储")->trigger();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "压缩成功！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息：");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
    EXPECT_TRUE(w.数据库连接1.is_open());

    // Another window's connection holds the file: the engine refuses, nothing changes.
    platform::db::Connection ledger;
    ASSERT_TRUE(ledger.open(year_database_path(kFolder), database_password()));
    // A second open connection makes compaction fail with this box. The other connection still
    // sees the one 摘要库 row, so the data is unchanged.
    w.menu_item("压缩套账缩小存储")->trigger();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "对不起，您所选定文件格式错误");
    EXPECT_TRUE(w.数据库连接1.is_open());
    platform::db::Recordset rs(ledger);
    ASSERT_TRUE(rs.open("select count(*) as n from 摘要库"));
    int n = 0;
    rs.read_int("n", n);
    EXPECT_EQ(n, 1);
}

// A program whose hold was lost (its file removed, another program in
// since) does not compact the year under the other: refused in the box in
// front, in the words of a refused write, and the file stays as it is.
TEST_F(CloseSetTest, CompactionOfAYearLostToAnotherProgramIsRefused) {
    make_year_folder();
    books.close();
    主窗口 w;
    log_in(2015, 3);
    ASSERT_EQ(hold_login_set(kFolder), QString());
    struct LetGo {
        // The destructor releases the login hold even when an ASSERT below returns early.
        ~LetGo() { release_login_set(); }
    } let_go;
    ASSERT_TRUE(w.connect_main_connection());
    const QString file = hold_file_path(kFolder);
    ASSERT_TRUE(QFile::remove(file));
    SetHold other;
    ASSERT_EQ(other.take(kFolder), HoldResult::taken);
    // The inode tells whether the path still names the same file after the menu item runs. It is 0
    // if stat fails.
    const auto database_file = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(year_database_path(kFolder)).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = database_file();
    w.menu_item("压缩套账缩小存储")->trigger();
    ASSERT_EQ(ui.boxes().size(), 1u);
    // The box names both the set folder and the hold file it lost.
    EXPECT_EQ(ui.boxes()[0].text, kHoldLostMessage.arg(kFolder, file));
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
    EXPECT_EQ(database_file(), before);
    EXPECT_TRUE(w.数据库连接1.is_open());
}

TEST_F(CloseSetTest, ACancelledRestoreLeavesTheSetOpenOnItsConnection) {
    make_year_folder();
    主窗口 w;
    log_in(2015, 3);
    ASSERT_TRUE(w.connect_main_connection());
    w.menu_item("数据损坏,恢复前期备份的数据")->trigger();
    // The Script has no handler for the 备份/恢复 dialog, so it is recorded and comes back without a
    // restore. The user stays logged in on the same connection.
    EXPECT_EQ(ui.dialogs().count("备份/恢复"), 1);
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_TRUE(w.数据库连接1.is_open());
}

}  // namespace
