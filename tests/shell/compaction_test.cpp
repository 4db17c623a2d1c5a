#include <gtest/gtest.h>

#include <QDir>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "platform/db/connection.h"
#include "shell/compaction.h"
#include "shell/db_access.h"
#include "support/power_cut.h"
#include "support/test_env.h"

using namespace shell;

namespace {

TEST(CompactionMessages, OneForEachResult) {
    EXPECT_EQ(compaction_message(0), "压缩成功！");
    EXPECT_EQ(compaction_message(1), "对不起，创建系统对象失败！");
    EXPECT_EQ(compaction_message(2), "对不起，您所选定文件格式错误");
    EXPECT_EQ(compaction_message(3), "对不起，请先关闭数据库");
}

class CompactionCut : public testsupport::RunDirTest {
protected:
    static inline const QString kFolder = QStringLiteral("测试公司(2015)");

    // Returns the first column of the first row, or -1 when the statement does not prepare or
    // gives no row. Finalize runs either way, and SQLite treats finalizing a null statement as a
    // no-op.
    static long long pragma(Connection& c, const char* sql) {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(c.handle(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
};

// A database made from SQL (as the template is) and a compaction are on the
// disk when they return: a power cut right after leaves the file with its
// new content under its name, and no temporary file beside it.
TEST_F(CompactionCut, ADatabaseMadeOrCompactedSurvivesACutRightAfter) {
    ASSERT_TRUE(run_dir_.make_year_folder(kFolder));
    const QString dir = set_folder_path(kFolder), made = dir + "/made.vk", year = year_database_path(kFolder);
    {
        // Pages the compaction gives back.
        Connection c;
        ASSERT_TRUE(connect_data_set(c, kFolder));
        // Three hundred rows of over 200 characters each are added, then all but the one ending in
        // 7 are deleted. This leaves free pages for the compaction to give back, and the freelist
        // check below proves they exist before any case runs.
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(c.execute("insert into 摘要库(摘要名称) values(?)", {QString(200, QChar(u'摘')) + QString::number(i)}));
        ASSERT_TRUE(c.execute("delete * from 摘要库 where 摘要名称<>?", {QString(200, QChar(u'摘')) + "7"}));
        ASSERT_GT(pragma(c, "pragma freelist_count"), 0);
    }
    // Each case pairs an action with the file it writes, a check run on a fresh connection after
    // the cut, and the exact folder listing expected afterwards.
    struct Case {
        const char* label;
        std::function<bool()> make;
        QString file;
        std::function<void(Connection&)> check;
        QStringList left;
    };
    // The cases run in order, so the compacted case still expects made.vk in the listing: the
    // first case left it there.
    const Case cases[] = {
        {"made from SQL",
         [&] {
             return platform::db::create_database_from_sql(made, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES('新');",
                                                           database_password());
         },
         made,
         [](Connection& c) {
             Recordset rs(c);
             ASSERT_TRUE(rs.open("select x from t"));
             QString x;
             rs.read_text("x", x);
             EXPECT_EQ(x, "新");
         },
         {"made.vk", "vnzb.vk"}},
        {"compacted", [&] { return compact_access_database(year, database_password(), true) == 0; }, year,
         [](Connection& c) {
             // Zero free pages shows the deleted rows' space was given back, and the count shows
             // the one kept row survived.
             EXPECT_EQ(pragma(c, "pragma freelist_count"), 0);
             Recordset rs(c);
             ASSERT_TRUE(rs.open("select count(*) as n from 摘要库"));
             int n = 0;
             rs.read_int("n", n);
             EXPECT_EQ(n, 1);
         },
         {"made.vk", "vnzb.vk"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The cut is armed on the set folder before the action and triggered after it returns, so
        // what is checked is the state a cut right after would leave.
        testsupport::PowerCut power(dir.toStdString());
        ASSERT_TRUE(k.make());
        ASSERT_TRUE(power.cut());
        // Hidden and system entries are listed too, so a temporary or journal file left beside the
        // database would fail the comparison.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), k.left);
        Connection c;
        // A file that does not open counts as one failure, and the loop moves to the next case
        // instead of running its check on a closed connection.
        if (!c.open(k.file, database_password())) {
            ADD_FAILURE() << "the file does not open";
            continue;
        }
        k.check(c);
    }
}

}  // namespace
