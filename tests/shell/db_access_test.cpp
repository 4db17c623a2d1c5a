/*
 * Tests the date-text helpers, how the database password and the run folder are found, and how the
 * SQL routines report errors. The error test sends messages to a sink it installs and later
 * clears, so later code goes back to the default reporting. It then rewrites the settings file
 * with another password to show that the template's database refuses it.
 */
#include "shell/db_access.h"

#include <QDir>
#include <QFile>

#include "platform/db/password.h"
#include "shell/settings.h"
#include "support/test_env.h"

namespace {

// Text after the day is dropped, a missing day leaves a trailing dash, and a dashed date or empty
// text comes back as given.
TEST(DateTextToSqlDate, WalksTheTextAsGbkCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"2015年1月31日", "2015-1-31"},
        {"2015年12月1日", "2015-12-1"},
        {"2015年12月1日10时5分", "2015-12-1"},
        {"2015-12-1", "2015-12-1"},
        {"2015年12月", "2015-12-"},
        {"", ""},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(shell::date_text_to_sql_date(QString::fromUtf8(text)), QString::fromUtf8(want)) << text;
}

// Day 42339 is 2015-12-01 counted from 1899-12-30. The .6 in 42035.6 is a time of day and is
// dropped, giving 2015-1-31.
TEST(SqlDateLiteral, HasNoLeadingZeros) {
    EXPECT_EQ(shell::sql_date_literal(42339), "#2015-12-1#");
    EXPECT_EQ(shell::sql_date_literal(42035.6), "#2015-1-31#");
}

class DbAccess : public testsupport::RunDirTest {};

TEST_F(DbAccess, PasswordComesFromTheSettingsOrTheDefault) {
    EXPECT_EQ(shell::database_password(), platform::db::default_database_password());
    EXPECT_EQ(platform::db::default_database_password().size(), 9);
    // Once the password is written under 其他/数据库密码, the setting wins over the nine-character
    // default.
    ASSERT_TRUE(shell::write_setting("其他", "数据库密码", "246813579"));
    EXPECT_EQ(shell::database_password(), "246813579");
}

TEST_F(DbAccess, RunFolderEndsWithOneSlash) {
    const QString dir = shell::get_run_dir();
    EXPECT_TRUE(dir.endsWith('/'));
    EXPECT_FALSE(dir.endsWith("//"));
    EXPECT_EQ(dir, run_dir_.path());
}

// The template opens with the password of the settings, and the two routines
// report failures in the box without telling their caller.
TEST_F(DbAccess, RoutinesReportFailuresInTheBoxAndGoOn) {
    ASSERT_TRUE(run_dir_.make_year_folder("测试(2015)"));
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, "测试(2015)")) << c.error_list().toStdString();

    QString shown;
    // The sink keeps the last message in place of a box, which lets the test compare the exact
    // text.
    platform::db::set_sql_error_sink([&](const QString& t) { shown = t; });
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, "select 不存在列 from 基本信息");
    EXPECT_FALSE(rs.is_open());
    // The shown text is the prompt, then the SQL, then CRLF, then the connection's error list.
    EXPECT_EQ(shown, platform::db::sql_error_prompt() + "select 不存在列 from 基本信息\r\n" + c.error_list());
    // The apostrophe goes in as a bound value. The successful open after it shows that the earlier
    // failure left the connection usable.
    shell::execute_sql(c, "update 基本信息 set 单位名称=?", {"O'Neil"});
    shell::open_recordset_sql(rs, "select * from 基本信息");
    EXPECT_TRUE(rs.is_open());
    shell::execute_sql(c, "delete * from 无此表");
    EXPECT_TRUE(shown.contains("delete * from 无此表\r\n"));
    platform::db::set_sql_error_sink({});

    // another password in the settings refuses the template's files
    QFile ini(run_dir_.path() + "Kvdata/sys/set.ini");
    // QFile's WriteOnly mode truncates, so the new password is the only setting left in the file.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[其他]\n数据库密码=111111111\n");
    ini.close();
    EXPECT_EQ(shell::database_password(), "111111111");
    // The template was made with the earlier password, so the same connection cannot open the set
    // with this one.
    EXPECT_FALSE(shell::connect_data_set(c, "测试(2015)"));
}

}  // namespace
