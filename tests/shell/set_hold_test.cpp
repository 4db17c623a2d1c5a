// One program at a time on a year's books: a second program is refused the
// year another holds, by its own process or by another hold standing for
// one; a killed holder frees it; restore, deletion and the start-up repair
// leave a year held elsewhere alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <vector>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"
#include "platform/zip/zip.h"
#include "sets_test_support.h"
#include "shell/backup.h"
#include "shell/compaction.h"
#include "shell/db_access.h"
#include "shell/interrupted_work.h"
#include "shell/login_context.h"
#include "shell/set_delete.h"
#include "shell/set_hold.h"
#include "support/child_guard.h"
#include "support/other_user.h"
#include "support/gb_locale.h"
#include "support/test_env.h"

namespace {

using shell::HoldResult;
using shell::ProgramHold;
using shell::SetHold;

class SetHoldTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run_dir_.ok());
        folder_ = setstest::make_set(QStringLiteral("启航"), 2026);
    }
    void TearDown() override { shell::release_login_set(); }

    // The data folder's entries, hidden ones too.
    static QStringList data_entries() {
        return QDir(shell::data_folder_path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A child process that takes the hold of `folder` and keeps it until
    // kill_child() or the end of the test; returns once it holds (or has
    // failed to).
    pid_t holding_child(const QString& folder) {
        // The hold lives as long as the child.
        return child_that([&] { return (new SetHold)->take(folder) == HoldResult::taken; });
    }
    void kill_child(pid_t child) { children_.end(child); }

    // Another program that logs in to `folder` and saves a voucher there,
    // and keeps the year until kill_child(); returns once it has saved (or
    // has failed to). Made once this program's hold file is gone: the
    // child lets go of its copy of this program's hold first, which then
    // removes nothing.
    pid_t program_saving_a_voucher(const QString& folder) {
        return child_that([&] {
            shell::release_login_set();
            if (!shell::hold_login_set(folder).isEmpty()) return false;
            shell::Connection books;
            return shell::connect_data_set(books, folder) &&
                   books.execute("insert into 凭证库(月编号,日期,摘要1) values(7,#2026-3-5#,'另一个程序的凭证')");
        });
    }
    // A child that does `work` and then waits to be killed, keeping what it
    // holds; returns once the work is done, expecting it to have succeeded.
    template <typename Work>
    pid_t child_that(Work work) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        const pid_t child = children_.fork();
        if (child == 0) {
            close(ready[0]);
            const char state = work() ? 'y' : 'n';
            if (write(ready[1], &state, 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(ready[1]);
        char state = 0;
        const bool told = read(ready[0], &state, 1) == 1;
        close(ready[0]);
        EXPECT_TRUE(told && state == 'y');
        return child;
    }
    // What `work` says run by a program of the OS user `uid`; empty when the
    // child could not become the user.
    QStringList as_user(uid_t uid, const std::function<QStringList()>& work) {
        return testsupport::as_user(children_, uid, work).value_or(QStringList());
    }

    // The vouchers the other program saved, read without writing.
    int other_programs_vouchers() {
        platform::db::Connection c;
        if (!c.open(shell::year_database_path(folder_), shell::database_password(), platform::db::OpenMode::ReadOnly))
            return -1;
        shell::Recordset rs(c);
        int n = -1;
        if (rs.open("select count(*) as n from 凭证库 where 摘要1='另一个程序的凭证'")) rs.read_int("n", n);
        return n;
    }

    QString folder_;
    testsupport::ChildGuard children_;
};

TEST_F(SetHoldTest, ASecondProgramIsRefusedUntilTheFirstLetsGo) {
    // Another program (its own hold, as a second process would have).
    SetHold other;
    ASSERT_EQ(other.take(folder_), HoldResult::taken);
    EXPECT_TRUE(QFileInfo::exists(shell::hold_file_path(folder_)));

    const QString refusal = shell::hold_login_set(folder_);
    EXPECT_TRUE(refusal.contains(shell::kSetHeldElsewhereMessage)) << refusal.toStdString();
    EXPECT_FALSE(shell::program_holds(folder_));
    EXPECT_TRUE(shell::held_by_another_program(folder_));

    // Logged out over there: the login goes through, and within this program
    // every other use joins the same hold.
    other.release();
    EXPECT_EQ(shell::hold_login_set(folder_), QString());
    EXPECT_TRUE(shell::program_holds(folder_));
    EXPECT_FALSE(shell::held_by_another_program(folder_));
    {
        ProgramHold joined(folder_);
        EXPECT_TRUE(joined.ok());
    }
    EXPECT_TRUE(shell::program_holds(folder_));
    SetHold third;
    EXPECT_EQ(third.take(folder_), HoldResult::held_elsewhere);

    // Logging out ends it, and leaves no file behind.
    shell::clear_login_context();
    EXPECT_FALSE(shell::program_holds(folder_));
    EXPECT_EQ(third.take(folder_), HoldResult::taken);
    third.release();
    EXPECT_EQ(data_entries(), QStringList{folder_});
}

// Whatever stands under the hold's name that is no plain file (a FIFO, a
// link to another file, a folder), or is a file with another name besides
// (a hard link, which a third user may make in a sticky folder to a file of
// this user's), is refused at once, in words naming the file to remove, and
// nothing it points at is touched: the linked file keeps its mode, which
// the hold would open to every reader.
TEST_F(SetHoldTest, AHoldFileThatIsNoPlainFileIsRefusedAtOnce) {
    const QByteArray path = QFile::encodeName(shell::hold_file_path(folder_));
    const QString elsewhere = run_dir_.path() + QStringLiteral("elsewhere.txt");
    const QByteArray elsewhere_path = QFile::encodeName(elsewhere);
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("keep") == 4);
    other.close();
    ASSERT_EQ(::chmod(elsewhere_path.constData(), 0600), 0);
    const QString not_a_file = shell::kHoldNotAFileMessage.arg(shell::hold_file_path(folder_));
    struct Case {
        const char* label;
        std::function<bool()> make;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"fifo", [&] { return mkfifo(path.constData(), 0644) == 0; }, not_a_file},
        {"link", [&] { return symlink(elsewhere_path.constData(), path.constData()) == 0; }, not_a_file},
        {"folder", [&] { return QDir().mkdir(QFile::decodeName(path)); }, not_a_file},
        {"hard link", [&] { return ::link(elsewhere_path.constData(), path.constData()) == 0; },
         shell::kHoldLinkedMessage.arg(shell::hold_file_path(folder_))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.make());
        const auto started = std::chrono::steady_clock::now();
        ProgramHold hold(folder_);
        EXPECT_EQ(hold.result(), HoldResult::failed);
        // It names the file to remove, not a reason of the system's.
        EXPECT_EQ(hold.refusal(), c.refusal);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_FALSE(shell::program_holds(folder_));
        ::remove(path.constData());
        struct stat st {};
        ASSERT_EQ(::stat(elsewhere_path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "keep");
}

// A data folder on a file system mounted read-only is refused at login with
// the true cause (not "no such file", which the second try to open it gave),
// whatever it holds: a hold file an earlier exit left no longer lets the
// login in to a year where no write can follow. A hold another program has
// there is still told. The words read right in a locale whose encoding is
// not UTF-8, a system reason without words of its own too.
TEST_F(SetHoldTest, AReadOnlyDataFolderIsRefusedWithTheTrueCauseInAnyLocale) {
    if (!testsupport::gb_locale_ready()) GTEST_SKIP() << "localedef cannot make " << testsupport::kGbLocale;
    const struct {
        int error;
        const char* words;
    } reasons[] = {
        {EROFS, "文件系统是只读的"},
        // No words of its own: the system's English, never its Chinese in GB2312.
        {EBADF, "系统错误 9：Bad file descriptor"},
    };
    for (const auto& r : reasons) {
        const testsupport::LocaleScope gb(testsupport::kGbLocale);
        ASSERT_TRUE(gb.ok());
        EXPECT_EQ(platform::text::system_words(r.error), QString::fromUtf8(r.words)) << r.error;
    }

    const QByteArray data = QFile::encodeName(QDir::cleanPath(shell::data_folder_path()));
    const QString file = shell::hold_file_path(folder_);
    const QString not_writable = shell::kHoldNotWritableMessage.arg(QDir::cleanPath(shell::data_folder_path()), "文件系统是只读的");
    pid_t other = 0;
    const struct {
        const char* label;
        std::function<void()> before;
        QString refusal;
        bool held_elsewhere;
    } cases[] = {
        {"no hold file", [] {}, not_writable, false},
        {"a hold file an exit left",
         [&] {
             QFile left(file);
             ASSERT_TRUE(left.open(QIODevice::WriteOnly));
         },
         not_writable, false},
        {"held by another program", [&] { other = holding_child(folder_); },
         QStringLiteral("【") + folder_ + QStringLiteral("】") + shell::kSetHeldElsewhereMessage, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        // The data folder, its year folder and its files as they are, read-only.
        if (::mount(data.constData(), data.constData(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no read-only file system can be mounted here";
        const bool read_only =
            ::mount(nullptr, data.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        QString refusal;
        bool held_elsewhere = false;
        if (read_only) {
            const testsupport::LocaleScope gb(testsupport::kGbLocale);
            refusal = shell::hold_login_set(folder_);
            held_elsewhere = shell::held_by_another_program(folder_);
        }
        ::umount2(data.constData(), MNT_DETACH);
        if (!read_only) GTEST_SKIP() << "no read-only file system can be mounted here";
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FALSE(shell::program_holds(folder_));
        EXPECT_EQ(held_elsewhere, c.held_elsewhere);
        if (other > 0) kill_child(other);
        other = 0;
        QFile::remove(file);
    }
}

TEST_F(SetHoldTest, AHoldingProcessKeepsOthersOutUntilItIsKilled) {
    const pid_t child = holding_child(folder_);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(shell::hold_login_set(folder_).contains(shell::kSetHeldElsewhereMessage));
    // Another year of the same set is free.
    const QString next = setstest::copy_year(folder_, QStringLiteral("启航"), 2027);
    EXPECT_EQ(shell::hold_login_set(next), QString());
    shell::release_login_set();

    // A killed holder leaves its file; the system has dropped its lock, so
    // the next login takes the year without anyone removing anything.
    kill_child(child);
    EXPECT_TRUE(QFileInfo::exists(shell::hold_file_path(folder_)));
    EXPECT_EQ(shell::hold_login_set(folder_), QString());
    shell::release_login_set();
    EXPECT_FALSE(QFileInfo::exists(shell::hold_file_path(folder_)));
}

// A backup of a year another program is writing would pack a file half
// changed; a restore or a deletion would pull the year from under it.
TEST_F(SetHoldTest, BackupRestoreAndDeletionLeaveAYearHeldElsewhereAlone) {
    const QString backups = run_dir_.path() + QStringLiteral("备份");
    QString why;
    ASSERT_TRUE(shell::back_up_set(folder_, backups, 46000, &why)) << why.toStdString();
    const QString archive = QDir(backups).filePath(QDir(backups).entryList({"*.zip"}).value(0));
    const QByteArray before = [&] {
        QFile f(shell::year_database_path(folder_));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto backup_entries = [&] {
        return QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList archives = backup_entries();

    const pid_t child = holding_child(folder_);
    ASSERT_GT(child, 0);
    // The next day's backup: refused, no archive added.
    why.clear();
    EXPECT_FALSE(shell::back_up_set(folder_, backups, 46001, &why));
    EXPECT_TRUE(why.contains(shell::kSetHeldElsewhereMessage)) << why.toStdString();
    EXPECT_EQ(backup_entries(), archives);
    bool swapped = false;
    EXPECT_FALSE(shell::restore_set(archive, folder_, [&] { swapped = true; }, &why));
    EXPECT_TRUE(why.contains(shell::kSetHeldElsewhereMessage)) << why.toStdString();
    EXPECT_FALSE(swapped);
    EXPECT_EQ(shell::delete_year_data_set(folder_, backups), shell::YearDeletion::held_elsewhere);
    EXPECT_TRUE(shell::year_deletion_failure_text(shell::YearDeletion::held_elsewhere, folder_, backups)
                    .contains(shell::kSetHeldElsewhereMessage));
    QFile db(shell::year_database_path(folder_));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), before);
    db.close();

    // Once the other program is gone both go through, and leave no hold file.
    kill_child(child);
    EXPECT_TRUE(shell::restore_set(archive, folder_, {}, &why)) << why.toStdString();
    EXPECT_EQ(shell::delete_year_data_set(folder_, backups), shell::YearDeletion::deleted);
    EXPECT_EQ(data_entries(), QStringList{});
}

// A hold whose file is removed or renamed while it is held keeps no one
// out by itself. Before its next write the holder notices: it takes the
// hold again when no one else has, so the next program is refused; when
// another program got in meanwhile, the write is refused in words and
// nothing is written, and letting go removes only the holder's own file, so
// a third program stays out too.
TEST_F(SetHoldTest, AHoldWhoseFileGoesIsTakenAgainBeforeTheNextWrite) {
    const QString file = shell::hold_file_path(folder_);
    const struct {
        const char* label;
        std::function<void()> lose;
    } cases[] = {
        {"removed", [&] { ASSERT_TRUE(QFile::remove(file)); }},
        {"renamed",
         [&] {
             QFile::remove(file + ".moved");
             ASSERT_TRUE(QFile::rename(file, file + ".moved"));
         }},
    };
    const auto company = [&] {
        shell::Connection c;
        EXPECT_TRUE(shell::connect_data_set(c, folder_));
        shell::Recordset rs(c);
        EXPECT_TRUE(rs.open("select 单位名称 from 基本信息"));
        QString name;
        rs.read_text("单位名称", name);
        return name;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Nobody took it: the next write takes it again, and keeps others out.
        ASSERT_EQ(shell::hold_login_set(folder_), QString());
        c.lose();
        {
            shell::Connection books;
            ASSERT_TRUE(shell::connect_data_set(books, folder_));
            EXPECT_TRUE(books.execute("update 基本信息 set 单位名称='甲'"));
        }
        EXPECT_TRUE(QFileInfo::exists(file));
        SetHold second;
        EXPECT_EQ(second.take(folder_), HoldResult::held_elsewhere);

        // Lost again, and another program takes the year meanwhile.
        c.lose();
        const pid_t other = holding_child(folder_);
        ASSERT_GT(other, 0);
        {
            shell::Connection books;
            ASSERT_TRUE(shell::connect_data_set(books, folder_));
            EXPECT_FALSE(books.execute("update 基本信息 set 单位名称='乙'"));
            EXPECT_TRUE(books.error_list().contains("已被删除或改名")) << books.error_list().toStdString();
            {
                platform::db::Transaction t(books);
                EXPECT_FALSE(books.execute("update 基本信息 set 单位名称='丙'"));
                EXPECT_FALSE(t.commit());
                // The statement refused after the refused begin keeps its words.
                EXPECT_TRUE(platform::db::last_sql_failure_words().contains("已被删除或改名"));
            }
        }
        EXPECT_EQ(company(), "甲");
        // Letting go leaves the other program's file, and a third stays out.
        shell::release_login_set();
        EXPECT_TRUE(QFileInfo::exists(file));
        SetHold third;
        EXPECT_EQ(third.take(folder_), HoldResult::held_elsewhere);
        kill_child(other);
        QFile::remove(file + ".moved");

        // Lost again, and a folder made under the name: the hold cannot be
        // taken again, the write is refused in words naming the file, and
        // nothing is written.
        ASSERT_EQ(shell::hold_login_set(folder_), QString());
        c.lose();
        ASSERT_TRUE(QDir().mkdir(file));
        {
            shell::Connection books;
            ASSERT_TRUE(shell::connect_data_set(books, folder_));
            EXPECT_FALSE(books.execute("update 基本信息 set 单位名称='丁'"));
            EXPECT_TRUE(books.error_list().contains(shell::kHoldNotAFileMessage.arg(file)))
                << books.error_list().toStdString();
        }
        EXPECT_EQ(company(), "甲");
        shell::release_login_set();
        EXPECT_TRUE(QDir().rmdir(file));
        QFile::remove(file + ".moved");
    }
}

// A program whose hold was lost (its file removed, and another program
// logged in and saved a voucher since) touches none of the year's files: a
// restore, a deletion, a compaction and a backup are refused as its writes
// are, in the same words, and the other program's voucher and file stay.
// So are they where the hold cannot be had again (a folder made at the
// file's name), in words naming the file.
TEST_F(SetHoldTest, AProgramThatLostItsHoldTouchesNoneOfTheYearsFiles) {
    const QString backups = run_dir_.path() + QStringLiteral("备份");
    QString why;
    ASSERT_TRUE(shell::back_up_set(folder_, backups, 46000, &why)) << why.toStdString();
    const QString archive = QDir(backups).filePath(QDir(backups).entryList({"*.zip"}).value(0));
    const auto backup_entries = [&] {
        return QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const auto database_file = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(shell::year_database_path(folder_)).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const QString file = shell::hold_file_path(folder_);
    platform::text::OleDate day = 46000;
    const struct {
        const char* label;
        std::function<QString()> run;  // the refusal in words
    } operations[] = {
        {"restore",
         [&] {
             QString words;
             bool swapped = false;
             const bool restored = shell::restore_set(archive, folder_, [&] { swapped = true; }, &words);
             return restored || swapped ? QStringLiteral("restored") : words;
         }},
        {"deletion",
         [&] {
             QString words;
             const shell::YearDeletion result = shell::delete_year_data_set(folder_, backups, &words);
             return shell::year_deletion_failure_text(result, folder_, backups, words);
         }},
        {"compaction",
         [&] {
             QString words;
             const int code =
                 shell::compact_access_database(shell::year_database_path(folder_), shell::database_password(), true, &words);
             return shell::compaction_message(code, words);
         }},
        {"backup",
         [&] {
             QString words;
             // A day of its own each time: an archive of an earlier day does not hide this one's.
             return shell::back_up_set(folder_, backups, ++day, &words) ? QStringLiteral("backed up") : words;
         }},
    };
    pid_t other = 0;
    const struct {
        const char* label;
        std::function<void()> lose;  // after the hold's file was removed
        QString words;
        std::function<void()> end;  // after this program let go
    } losses[] = {
        {"another program took the year",
         [&] {
             other = program_saving_a_voucher(folder_);
             ASSERT_GT(other, 0);
         },
         shell::kHoldLostMessage.arg(folder_, file),
         [&] {
             EXPECT_EQ(other_programs_vouchers(), 1);
             // Letting go leaves the other program's file: a third stays out.
             EXPECT_TRUE(shell::held_by_another_program(folder_));
             kill_child(other);
             setstest::execute_on(folder_, "delete * from 凭证库 where 摘要1='另一个程序的凭证'");
         }},
        {"a folder at the file's name", [&] { ASSERT_TRUE(QDir().mkdir(file)); },
         shell::kHoldNotAFileMessage.arg(file), [&] { EXPECT_TRUE(QDir().rmdir(file)); }},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.label);
        for (const auto& op : operations) {
            SCOPED_TRACE(op.label);
            ASSERT_EQ(shell::hold_login_set(folder_), QString());
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_NO_FATAL_FAILURE(loss.lose());
            const auto inode = database_file();
            const QStringList archives = backup_entries();

            const QString words = op.run();
            EXPECT_TRUE(words.contains(loss.words)) << words.toStdString();
            EXPECT_EQ(database_file(), inode);
            EXPECT_EQ(backup_entries(), archives);
            shell::release_login_set();
            loss.end();
        }
    }
}

// A data folder shared by two OS users. The other user's hold file, whatever
// that user's umask, tells this user's program whether the year is held,
// and the login, a restore, a deletion, a compaction and a backup refuse in
// the same words naming the file and its owner: held by the other user's
// program; left by it when it was killed, which is taken over where the
// folder lets this user remove it, and named for its owner to remove in a
// sticky folder where only the owner may, and refused as any year is in a
// folder this user may not write at all; a file this user may not read at
// all (an earlier program's, 0600), which may be either. Root reads and
// removes any file, so both users are children of other uids.
TEST_F(SetHoldTest, AnotherUsersHoldFileIsNamedWithItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "a second OS user needs children that change their user, which only root may make";
    constexpr uid_t kOtherUser = 65534;  // nobody
    constexpr uid_t kNamelessUser = 65532;  // no name on this system
    constexpr uid_t kThisUser = 65533;
    const QString data = QDir::cleanPath(shell::data_folder_path());
    const QByteArray data_path = QFile::encodeName(data);
    const QString file = shell::hold_file_path(folder_);
    const QByteArray file_path = QFile::encodeName(file);
    const QString backups = run_dir_.path() + QStringLiteral("备份");
    // Both users reach the data folder and may write in it. The run folder
    // may lie in a temporary folder of the test program's owner alone: the
    // folders down to it let the others pass.
    ASSERT_TRUE(testsupport::let_others_through(run_dir_.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path() + QStringLiteral("Kvdata")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(data_path.constData(), 0777), 0);
    const QStringList reach = as_user(kThisUser, [&] { return QStringList{QString::number(::access(data_path.constData(), W_OK | X_OK))}; });
    if (reach.isEmpty()) GTEST_SKIP() << "the system does not let a child change its user";
    if (reach != QStringList{"0"}) GTEST_SKIP() << "the run folder lies where another user cannot reach it";

    const auto other_user_takes_the_year = [&] {
        return child_that([&] {
            ::umask(077);
            return testsupport::become_user(kOtherUser) && (new SetHold)->take(folder_) == HoldResult::taken;
        });
    };
    pid_t other = 0;
    const struct {
        const char* label;
        mode_t folder_mode;
        std::function<void()> leave;
        QString words;  // "" where the login goes through
    } cases[] = {
        {"held by the other user's program", 0777, [&] { other = other_user_takes_the_year(); },
         shell::kHeldByOtherUserMessage.arg(folder_, file, "nobody")},
        {"held by it, in a sticky folder", 01777, [&] { other = other_user_takes_the_year(); },
         shell::kHeldByOtherUserMessage.arg(folder_, file, "nobody")},
        {"left by its killed program", 0777, [&] { children_.end(other_user_takes_the_year()); }, QString()},
        {"left by its killed program, in a sticky folder", 01777,
         [&] { children_.end(other_user_takes_the_year()); }, shell::kLeftByOtherUserMessage.arg(folder_, file, "nobody")},
        {"left by its killed program, the folder then root's and 0755", 0777,
         [&] {
             children_.end(other_user_takes_the_year());
             ASSERT_EQ(::chown(data_path.constData(), 0, 0), 0);
             ASSERT_EQ(::chmod(data_path.constData(), 0755), 0);
         },
         shell::kHoldNotWritableMessage.arg(data, platform::text::system_words(EACCES))},
        {"a file the other user alone may read", 0777,
         [&] {
             const int fd = ::open(file_path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::fchown(fd, kNamelessUser, kNamelessUser), 0);
             EXPECT_EQ(::fchmod(fd, 0600), 0);
             ::close(fd);
         },
         shell::kUnreadableOtherUserMessage.arg(folder_, file, "65532")},
        // Only its owner or an administrator may remove it there.
        {"a file the other user alone may read, in a sticky folder", 01777,
         [&] {
             const int fd = ::open(file_path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::fchown(fd, kOtherUser, kOtherUser), 0);
             EXPECT_EQ(::fchmod(fd, 0600), 0);
             ::close(fd);
         },
         shell::kUnreadableOtherUserKeptMessage.arg(folder_, file, "nobody")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(::chmod(data_path.constData(), c.folder_mode), 0);
        ASSERT_NO_FATAL_FAILURE(c.leave());
        struct stat mark {};
        ASSERT_EQ(::stat(file_path.constData(), &mark), 0);
        const QStringList said = as_user(kThisUser, [&] {
            QStringList words{shell::hold_login_set(folder_)};
            shell::release_login_set();
            if (words.front().isEmpty()) return words;
            QString why;
            bool swapped = false;
            words << (shell::restore_set(backups + QStringLiteral("/x.zip"), folder_, [&] { swapped = true; }, &why) || swapped
                          ? QStringLiteral("restored")
                          : why);
            const shell::YearDeletion deletion = shell::delete_year_data_set(folder_, backups, &why);
            words << shell::year_deletion_failure_text(deletion, folder_, backups, why);
            const int compacted =
                shell::compact_access_database(shell::year_database_path(folder_), shell::database_password(), true, &why);
            words << shell::compaction_message(compacted, why);
            words << (shell::back_up_set(folder_, backups, 46001, &why) ? QStringLiteral("backed up") : why);
            return words;
        });
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.front(), c.words);
        if (c.words.isEmpty()) {
            // Taken over, and let go: the left file went with it.
            EXPECT_EQ(data_entries(), QStringList{folder_});
        } else {
            ASSERT_EQ(said.size(), 5);
            for (const QString& words : said.mid(1)) EXPECT_TRUE(words.contains(c.words)) << words.toStdString();
            // The other user's file stays, and so does the year.
            struct stat still {};
            EXPECT_EQ(::stat(file_path.constData(), &still), 0);
            EXPECT_EQ(still.st_ino, mark.st_ino);
            EXPECT_EQ(data_entries(), (QStringList{QFileInfo(file).fileName(), folder_}));
        }
        if (other > 0) kill_child(other);
        other = 0;
        QFile::remove(file);
    }

    // This program's hold lost to the other user's program (its file
    // removed, that program in since): a compaction, a restore, a deletion
    // and a backup name that user, as a hold taken afresh does.
    ASSERT_EQ(::chmod(data_path.constData(), 0777), 0);
    ASSERT_EQ(shell::hold_login_set(folder_), QString());
    ASSERT_TRUE(QFile::remove(file));
    other = other_user_takes_the_year();
    const QString named = shell::kHeldByOtherUserMessage.arg(folder_, file, "nobody");
    QString why;
    const int compacted =
        shell::compact_access_database(shell::year_database_path(folder_), shell::database_password(), true, &why);
    EXPECT_EQ(shell::compaction_message(compacted, why), named);
    why.clear();
    EXPECT_FALSE(shell::restore_set(backups + QStringLiteral("/x.zip"), folder_, {}, &why));
    EXPECT_EQ(why, named);
    const shell::YearDeletion deletion = shell::delete_year_data_set(folder_, backups, &why);
    EXPECT_TRUE(shell::year_deletion_failure_text(deletion, folder_, backups, why).contains(named));
    why.clear();
    EXPECT_FALSE(shell::back_up_set(folder_, backups, 46001, &why));
    EXPECT_EQ(why, named);
    shell::release_login_set();
    kill_child(other);
}

// The start-up repair of a second program must not take a first program's
// work in progress for a leftover: a restore's staging folder and a year
// end's copy of a year held elsewhere stay; the same leftovers of a year no
// one holds go.
TEST_F(SetHoldTest, TheStartUpRepairLeavesTheWorkOfARunningProgram) {
    namespace fs = std::filesystem;
    const QString next = QStringLiteral("启航(2027)");
    const fs::path data = QFile::encodeName(shell::data_folder_path()).toStdString();
    const fs::path restoring = platform::zip::create_sibling(data / folder_.toStdString(), shell::kRestoreTag, true);
    const fs::path copying = platform::zip::create_sibling(data / next.toStdString(), shell::kYearEndCopyTag, true);
    const QString made = QStringLiteral("新账(2016)");
    const fs::path making = platform::zip::create_sibling(data / made.toStdString(), shell::kNewSetTag, true);
    ASSERT_FALSE(restoring.empty());
    ASSERT_FALSE(copying.empty());
    ASSERT_FALSE(making.empty());
    // A year whose hold cannot be had (here a folder stands at its mark's
    // name; another user's mark this user may not read fails alike) may
    // be another program's work as well.
    const QString unsure = QStringLiteral("乙公司(2016)");
    const fs::path unsure_restoring =
        platform::zip::create_sibling(data / unsure.toStdString(), shell::kRestoreTag, true);
    const fs::path unsure_mark = QFile::encodeName(shell::hold_file_path(unsure)).toStdString();
    ASSERT_FALSE(unsure_restoring.empty());
    ASSERT_TRUE(fs::create_directory(unsure_mark));

    const pid_t first = holding_child(folder_);
    const pid_t second = holding_child(next);
    const pid_t third = holding_child(made);
    EXPECT_EQ(shell::finish_interrupted_work(shell::data_folder_path()), QStringList{});
    EXPECT_TRUE(fs::exists(restoring));
    EXPECT_TRUE(fs::exists(copying));
    EXPECT_TRUE(fs::exists(making));

    kill_child(first);
    kill_child(second);
    kill_child(third);
    EXPECT_EQ(shell::finish_interrupted_work(shell::data_folder_path()).size(), 3);
    EXPECT_FALSE(fs::exists(restoring));
    EXPECT_FALSE(fs::exists(copying));
    EXPECT_FALSE(fs::exists(making));
    EXPECT_TRUE(fs::exists(unsure_restoring));

    fs::remove(unsure_mark);
    EXPECT_EQ(shell::finish_interrupted_work(shell::data_folder_path()).size(), 1);
    EXPECT_FALSE(fs::exists(unsure_restoring));
}

// With the backup folder set to the data folder, an archive being written
// there lies under a hidden name a year's leftover could have
// (".测试(2015)-20151231.zip.part-…", of a year named "测试(2015)-20151231.zip"):
// the start-up repair of another program leaves it to its living writer,
// which then puts its archive in place, and removes the copy a killed
// writer left.
TEST_F(SetHoldTest, TheStartUpRepairLeavesAnArchiveBeingWrittenInTheDataFolder) {
    namespace fs = std::filesystem;
    const fs::path data = QFile::encodeName(shell::data_folder_path()).toStdString();
    const fs::path archive = data / "测试(2015)-20151231.zip";
    const auto parts = [&] {
        QStringList names;
        for (const QString& name : data_entries())
            if (name.contains(QStringLiteral(".zip.part-"))) names << name;
        return names;
    };
    // Killed while writing the day before's.
    kill_child(child_that([&] {
        auto* part = new platform::zip::StagedFile(data / "测试(2015)-20151230.zip");
        return part->ready(nullptr) && std::ofstream(part->path()) << "half an archive";
    }));
    const QStringList killed = parts();
    ASSERT_EQ(killed.size(), 1);
    // The living writer: its copy written, it waits for a word to put it in place.
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t living = children_.fork();
    ASSERT_GE(living, 0);
    if (living == 0) {
        close(go[1]);
        close(done[0]);
        platform::zip::StagedFile part(archive);
        const bool written = part.ready(nullptr) && static_cast<bool>(std::ofstream(part.path()) << "a whole archive");
        char word = written ? 'w' : 'n';
        if (write(done[1], &word, 1) != 1 || read(go[0], &word, 1) != 1) _exit(2);
        word = part.commit(nullptr) ? 'y' : 'n';
        if (write(done[1], &word, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(go[0]);
    close(done[1]);
    char word = 0;
    ASSERT_EQ(read(done[0], &word, 1), 1);
    ASSERT_EQ(word, 'w');
    const QStringList written = parts();
    ASSERT_EQ(written.size(), 2);

    const QStringList handled = shell::finish_interrupted_work(shell::data_folder_path());
    EXPECT_EQ(handled, killed);
    QStringList living_part = written;
    living_part.removeAll(killed.front());
    EXPECT_EQ(parts(), living_part);

    ASSERT_EQ(write(go[1], "g", 1), 1);
    ASSERT_EQ(read(done[0], &word, 1), 1);
    EXPECT_EQ(word, 'y');
    close(go[1]);
    close(done[0]);
    kill_child(living);
    std::ifstream made(archive);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(made), {}), "a whole archive");
    EXPECT_EQ(parts(), QStringList{});
}

// 新建 holds the new set's name while it builds the set: the start of
// another copy of the program meanwhile leaves its staging alone.
TEST_F(SetHoldTest, ANewSetIsLeftToTheProgramMakingIt) {
    static int repairs = 0;
    repairs = 0;
    { const shell::ProgramHold once(folder_); }  // the write guard in place
    // Another start runs as the set's first rows are written.
    platform::db::set_write_guard([](const QString&) {
        if (repairs++ == 0) shell::finish_interrupted_work(shell::data_folder_path());
        return QString();
    });
    const shell::NewSetInput in = setstest::new_set_input("新账", 2016);
    const shell::NewSetResult result = shell::create_account_set(in);
    platform::db::set_write_guard(&shell::check_hold_before_write);
    EXPECT_GT(repairs, 0);
    EXPECT_EQ(result, shell::NewSetResult::created);
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, shell::new_set_folder(in)));
    EXPECT_EQ(shell::user_names(c), QStringList{"主管"});
}

}  // namespace
