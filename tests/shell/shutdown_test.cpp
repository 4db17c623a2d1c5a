/*
 * Checks the exit backup: whether a backup is due from the frequency, the mode and the last date,
 * the archive's path, the backup settings and exit delay read from the settings file, and
 * automatic_backup_at_exit on the fixture's books. Each ShutDownTest logs in before calling
 * automatic_backup_at_exit, which returns an empty text unless a backup failed. On success it
 * stamps the day it was given under the folder's key in 账套备份.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "shell/backup.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shutdown_fixture.h"

using namespace shell;
using platform::text::OleDate;

namespace {

OleDate day(int y, int m, int d) {
    // Starts at 0, so the result has a defined value even if ole_from_ymd does not set it.
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

TEST(ExitBackupRules, DueByFrequencyAndMode) {
    // A negative days_since puts the stored date after the check day. 1.5 days with 1 elapsed is
    // not yet due, and only 自动 ever backs up.
    const struct {
        double frequency;
        const char* mode;
        int days_since;
        bool due;
    } cases[] = {
        {2, "自动", 2, true}, {2, "自动", 1, false}, {0, "自动", 0, true},
        {2, "手动", 30, false}, {2, "", 30, false}, {1.5, "自动", 1, false},
        // Stamped by a clock that was ahead: due at once, whatever the frequency.
        {0, "自动", -1, true}, {2, "自动", -1900, true}, {2, "手动", -1900, false},
    };
    for (const auto& c : cases) {
        BackupSettings s;
        s.frequency = c.frequency;
        s.mode = c.mode;
        s.last_backup = day(2015, 3, 10);
        // With -1900 the check day lies about five years before the 2015-03-10 stamp.
        EXPECT_EQ(backup_due(s, s.last_backup + c.days_since), c.due) << c.frequency << c.mode << c.days_since;
    }
}

TEST(ExitBackupRules, ArchiveLiesDirectlyInTheBackupFolder) {
    // A slash is added only when the folder lacks one, and the date is written as yyyyMMdd.
    EXPECT_EQ(backup_archive_path("/home/a/备份/", "甲(2015)", day(2015, 3, 7)), "/home/a/备份/甲(2015)-20150307.zip");
    EXPECT_EQ(backup_archive_path("/home/a/备份", "甲(2015)", day(2015, 12, 25)), "/home/a/备份/甲(2015)-20151225.zip");
}

class ShutDownTest : public shutdowntest::ShutDownBooks {};

TEST_F(ShutDownTest, SettingsDefaultsWithoutAFile) {
    const BackupSettings s = read_backup_settings("甲(2015)");
    EXPECT_EQ(s.path, QDir::homePath() + "/备份/");
    EXPECT_EQ(s.frequency, 2);
    EXPECT_EQ(s.mode, "自动");
    EXPECT_EQ(s.delay, "2000");
    // The default last date lies long before the years these tests use, so with the default
    // frequency of 2 a set is due at once.
    EXPECT_EQ(s.last_backup, day(2014, 10, 7));
}

TEST_F(ShutDownTest, ALastBackupDateThatIsNoDateCountsAsLongAgo) {
    for (const char* stored : {"昨天", "2015年2月30日", "2015-03-01", ""}) {
        set_backup("甲(2015)", stored);
        EXPECT_EQ(read_backup_settings("甲(2015)").last_backup, day(2014, 10, 7)) << stored;
    }
}

TEST_F(ShutDownTest, ExitDelayOfTheSettings) {
    log_in(2015, 3);
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"500", 1500}, {"abc", 1500}, {"3000", 3000}, {"2500ms", 2500}};
    for (const auto& c : cases) {
        set_backup("备份延迟时间", c.text);
        EXPECT_EQ(exit_delay_ms(), c.ms) << c.text;
    }
}

TEST_F(ShutDownTest, NoBackupWhenNotDueOrManual) {
    make_year_folder();
    log_in(2015, 3);
    set_backup("路径", backup_dir());
    // Yesterday with frequency 2 is not due. The old date that follows is due by time but blocked
    // by 手动, and it stays stored unchanged.
    set_backup(kFolder, platform::text::ole_to_date_text(platform::text::today() - 1));
    EXPECT_TRUE(automatic_backup_at_exit(platform::text::today()).isEmpty());
    set_backup(kFolder, "2014年10月7日");
    set_backup("方式", "手动");
    EXPECT_TRUE(automatic_backup_at_exit(platform::text::today()).isEmpty());
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(read_setting("账套备份", kFolder), "2014年10月7日");
}

// One exit with the clock years ahead stamps that day; back on the true
// date the next exit backs up all the same, and stamps the true day.
TEST_F(ShutDownTest, AnExitWithTheClockAheadDoesNotStopTheBackups) {
    make_year_folder();
    books.close();
    log_in(2026, 12);
    set_backup("路径", backup_dir());
    set_backup("频率", "2");
    EXPECT_TRUE(automatic_backup_at_exit(day(2031, 6, 1)).isEmpty());
    EXPECT_EQ(read_setting("账套备份", kFolder), "2031年6月1日");
    // The stored 2031 date lies ahead of this day, so the backup is due and the true day replaces
    // the stamp.
    EXPECT_TRUE(automatic_backup_at_exit(day(2026, 12, 15)).isEmpty());
    EXPECT_EQ(read_setting("账套备份", kFolder), "2026年12月15日");
    EXPECT_EQ(archives(), (QStringList{kFolder + "-20261215.zip", kFolder + "-20310601.zip"}));
    // And it is due only by the frequency again from there.
    EXPECT_TRUE(automatic_backup_at_exit(day(2026, 12, 16)).isEmpty());
    EXPECT_EQ(archives().size(), 2);
}

TEST_F(ShutDownTest, FailedBackupIsNotRecordedAndSaysWhatFailed) {
    log_in(2015, 3);  // the year folder does not exist: nothing to pack
    set_backup("路径", backup_dir());
    set_backup("频率", "0");
    set_backup(kFolder, "2015年3月1日");
    const QString failure = automatic_backup_at_exit(platform::text::today());
    EXPECT_TRUE(failure.startsWith("自动备份失败")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(backup_dir())) << failure.toStdString();
    // A failed backup keeps the old date, so the next exit tries again.
    EXPECT_EQ(read_setting("账套备份", kFolder), "2015年3月1日");
    EXPECT_TRUE(archives().isEmpty());
}

TEST_F(ShutDownTest, NoFolderNoBackupAndNoEmptyKey) {
    log_in(2015, 3);
    // With no current folder, nothing is packed and no key with an empty name is written.
    g_set_folder_copy.clear();
    set_backup("路径", backup_dir());
    set_backup("频率", "0");
    EXPECT_TRUE(automatic_backup_at_exit(platform::text::today()).isEmpty());
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(read_setting("账套备份", "路径"), backup_dir()) << "the section is still there";
}

}  // namespace
