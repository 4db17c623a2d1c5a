// Database files from outside: the schema check before any connection
// opens them, and the bound on statements run on them.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <iterator>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/jet_functions.h"
#include "platform/db/outside_file.h"
#include "platform/db/password.h"
#include "support/file_bytes.h"
#include "support/journal_files.h"
#include "support/hostile_declarations.h"
#include "support/test_env.h"

using testsupport::read_all;
using testsupport::write_all;

using namespace platform::db;
using namespace std::chrono_literals;
using testjournals::rollback_journal;

namespace {

QString template_file() { return testsupport::build_run_dir() + "Kvdata/sys/sysvnzb.vk"; }

class OutsideFileTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before any copy is made into a directory that could not be
    // created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A copy of the template with `sql` run on it.
    QString changed_copy(const QString& name, const char* sql) {
        // Each test gets a fresh QTemporaryDir, which removes itself and every copy made in it
        // when the fixture is destroyed. QFile::copy does not overwrite an existing file, so each
        // name passed here must be new within the test. That is why every case label is distinct,
        // and why "changed.vk" is renamed away before it is used again.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(template_file(), path));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // The template's columns declare COLLATE GBK. Without this registration SQLite refuses any
        // statement that needs to compare through that collation, such as an insert into an
        // indexed GBK column.
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, gbk_collation);
        char* message = nullptr;
        // The failing statement and SQLite's message go into the test output, so a broken case can
        // be found by its text.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
        // A message allocated by sqlite3_exec must be released with sqlite3_free; when no error
        // occurred it stays null.
        sqlite3_free(message);
        // The handle is closed before the path is returned, so the check under test opens the file
        // while no other connection is using it.
        sqlite3_close(db);
        return path;
    }

    QTemporaryDir dir;
};

// Cases whose problem text is empty must be accepted; every other case must produce a message
// containing that text. The list covers harmless changes as well as declarations that would change
// or refuse the program's writes.
TEST_F(OutsideFileTest, OnlyFilesShapedLikeTheTemplatePass) {
    // problem empty: accepted
    std::vector<testsupport::HostileDeclaration> cases = {
        {"unchanged", "", ""},
        {"more rows, an extra table, column and index",
         "insert into 摘要库(摘要名称) values('收款'); create table 自用(x); alter table 用户 add column 备注 TEXT;"
         "alter table 用户 add column \"附注, (二)\" TEXT COLLATE GBK DEFAULT 'a,b)'; create index 自用索引 on 自用(x);",
         ""},
        // An index can slow writes but never refuse one; a set made before an
        // index joined the template lacks it.
        {"a plain index more on a template table, one of the template's less",
         "create index 附加 on 明细账(借方, 科目 COLLATE NOCASE); drop index 明细账_摘要_凭证日期;", ""},
        // Its entries run from the largest amount down: in order all the same.
        {"a descending index over rows",
         "insert into 明细账(凭证日期, 科目, 借方) values ('2015-01-05', '库存现金', 30), ('2015-01-06', '银行存款', 10), "
         "('2015-01-07', '应收账款', 20), ('2015-01-08', '库存现金', 20); create index 降序 on 明细账(借方 DESC);",
         ""},
        // A template table declared otherwise would refuse or change the program's writes.
        {"a CHECK constraint",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '权限 INTEGER DEFAULT 0', "
         "'权限 INTEGER DEFAULT 0 CHECK (权限 < 0)') where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"an unknown collation",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '用户名 TEXT COLLATE GBK', "
         "'用户名 TEXT COLLATE 甲乙') where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"another default",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '权限 INTEGER DEFAULT 0', "
         "'权限 INTEGER DEFAULT 9') where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"NOT NULL",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '密码 TEXT', '密码 TEXT NOT NULL') "
         "where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"a UNIQUE table constraint",
         "create table 新 (用户名 TEXT COLLATE GBK DEFAULT '', 密码 TEXT COLLATE GBK DEFAULT '', "
         "权限 INTEGER DEFAULT 0, UNIQUE (用户名)); drop table 用户; alter table 新 rename to 用户;",
         "数据表 用户 的定义与模板不同"},
        {"columns in another order",
         "create table 新 (密码 TEXT COLLATE GBK DEFAULT '', 用户名 TEXT COLLATE GBK DEFAULT '', "
         "权限 INTEGER DEFAULT 0); drop table 用户; alter table 新 rename to 用户;",
         "数据表 用户 的定义与模板不同"},
        {"an added column with a CHECK", "alter table 用户 add column 备注 TEXT CHECK (备注 <> '');",
         "数据表 用户 的定义与模板不同"},
        {"an added column with an unknown collation",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '权限 INTEGER DEFAULT 0', "
         "'权限 INTEGER DEFAULT 0, 备注 TEXT COLLATE 甲乙') where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"NOT NULL that drops the row instead of refusing it",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '是否启用 BOOLEAN NOT NULL DEFAULT 0', "
         "'是否启用 BOOLEAN NOT NULL ON CONFLICT IGNORE DEFAULT 0') where name='基本信息';",
         "数据表 基本信息 的定义与模板不同"},
        {"strict",
         "create table 新 (用户名 TEXT COLLATE GBK DEFAULT '', 密码 TEXT COLLATE GBK DEFAULT '', "
         "权限 INTEGER DEFAULT 0) strict; drop table 用户; alter table 新 rename to 用户;",
         "数据表 用户 的定义与模板不同"},
        {"without rowid",
         "create table 新 (用户名 TEXT COLLATE GBK DEFAULT '' PRIMARY KEY, 密码 TEXT COLLATE GBK DEFAULT '', "
         "权限 INTEGER DEFAULT 0) without rowid; drop table 用户; alter table 新 rename to 用户;",
         "数据表 用户 的定义与模板不同"},
        {"a column less", "alter table 用户 drop column 权限;", "数据表 用户 缺少列 权限"},
        {"a table less", "drop table 明细账;", "缺少数据表 明细账"},
        {"a view in a table's place", "drop table 明细账; create view 明细账 as select 1 as 科目;", "视图 明细账"},
        {"trigger", "create trigger t after update on 基本信息 begin delete from 会计科目; end;", "触发器 t"},
        {"view", "create view v as select 1;", "视图 v"},
        {"virtual table", "create virtual table 全文 using fts5(x);", "虚拟表 全文"},
        {"verifier as a recursive view",
         "drop table __password_verifier; create view __password_verifier(salt, digest) as "
         "with recursive r(n) as (select 1 union all select n+1 from r) select n, n from r;",
         "不是数据表"},
    };
    // The shared hostile declarations from the support library are appended, so they run under the
    // same copy, check and time bound as the local cases.
    cases.insert(cases.end(), std::begin(testsupport::kHostileDeclarations),
                 std::end(testsupport::kHostileDeclarations));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The label doubles as the file name. The Connection checks after the loop reopen two of
        // these files by their labels.
        const QString file = changed_copy(QString::fromUtf8(c.label) + ".vk", c.sql);
        const auto started = std::chrono::steady_clock::now();
        const QString problem = outside_database_problem(file, template_file());
        // Even a schema built to run forever, such as the recursive view, must not hold the check
        // past ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        // An empty C string in the problem field means the copy must pass with no message.
        if (*c.problem == 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
    // A connection never reads a verifier that is no table.
    Connection c;
    // The untouched copy must open as a normal database. This shows the refusal of the next file
    // comes from its verifier and not from the copying.
    EXPECT_TRUE(c.open(dir.filePath("unchanged.vk"), default_database_password()));
    // The copy whose verifier was replaced by an endless recursive view must be refused outright,
    // not opened.
    EXPECT_FALSE(c.open(dir.filePath("verifier as a recursive view.vk"), default_database_password()));
}

TEST_F(OutsideFileTest, DamagedAndForeignFilesAreRefused) {
    const QString text = dir.filePath("text.vk");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain UTF-8 text with no database header.
    f.write("这不是数据库");
    f.close();
    EXPECT_TRUE(outside_database_problem(text, template_file()).contains("不是可读的数据库文件"));
    // For a path that does not exist, only the presence of some problem is checked, not its
    // wording.
    EXPECT_FALSE(outside_database_problem(dir.filePath("missing.vk"), template_file()).isEmpty());

    // An empty database has none of the tables.
    const QString empty = dir.filePath("empty.vk");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(empty).constData(), &db), SQLITE_OK);
    // Only the verifier table is created, so the expected message is the one about the missing
    // program tables.
    sqlite3_exec(db, "create table __password_verifier(salt, digest)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QString problem = outside_database_problem(empty, template_file());
    EXPECT_TRUE(problem.contains("缺少数据表")) << problem.toStdString();

    // Pages overwritten in the middle: quick_check finds it.
    const QString damaged = changed_copy("damaged.vk", "");
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::ReadWrite));
    const qint64 size = d.size();
    // The file must exceed eight 4096-byte units, so that two units written at the midpoint stay
    // inside the file and away from its start. For a 40960-byte file the write covers bytes 20480
    // to 28671.
    ASSERT_GT(size, 8 * 4096);
    d.seek(size / 2);
    d.write(QByteArray(2 * 4096, '\x5a'));
    d.close();
    EXPECT_FALSE(outside_database_problem(damaged, template_file()).isEmpty());

    // Every row in the ledger's indexes, but sorted by another program's
    // "GBK": a lookup through them misses rows, and nothing in the pages
    // tells.
    const QString sorted_otherwise = dir.filePath("sorted otherwise.vk");
    ASSERT_TRUE(QFile::copy(template_file(), sorted_otherwise));
    ASSERT_EQ(sqlite3_open(QFile::encodeName(sorted_otherwise).constData(), &db), SQLITE_OK);
    // This comparator negates gbk_collation, so every index over a GBK column in this copy is
    // built in reverse order. Each B-tree is still well formed, so only comparing the entries
    // against the real GBK order can reveal the problem.
    sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
        return -gbk_collation(nullptr, la, a, lb, b);
    });
    // Three rows with distinct summaries and subjects give the indexes several entries. With a
    // single entry, reversed and forward order would be the same.
    EXPECT_EQ(sqlite3_exec(db,
                           "insert into 明细账(凭证日期, 摘要, 科目) values ('2015-01-05', '甲', '库存现金'), "
                           "('2015-01-06', '乙', '银行存款'), ('2015-01-07', '丙', '应收账款')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QString disorder = outside_database_problem(sorted_otherwise, template_file());
    EXPECT_TRUE(disorder.contains("数据库文件已损坏")) << disorder.toStdString();
}

// A statement that would never end stops when the budget is spent.
TEST_F(OutsideFileTest, TheBudgetStopsAStatementThatNeverEnds) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        // The budget lives only inside this block. When it is destroyed the limit ends, which the
        // plain select after the block checks.
        StatementBudget budget(db, 300ms);
        const auto started = std::chrono::steady_clock::now();
        // The recursive CTE has no stopping condition, so only the budget can end the count.
        const int rc = sqlite3_exec(
            db, "with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r", nullptr,
            nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_INTERRUPT);
        EXPECT_TRUE(budget.exceeded());
        // The budget is 300 ms; five seconds leaves room for a slow machine while still proving
        // the statement was cut short.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    // Without the budget the connection works as before.
    EXPECT_EQ(sqlite3_exec(db, "select 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // A zero-byte file still gets at least ten seconds.
    EXPECT_GE(outside_check_budget(0), 10s);
    // The budget grows with the file size: 8 << 30 is 8 GiB and 1 << 30 is 1 GiB, and the larger
    // size must get the longer budget.
    EXPECT_GT(outside_check_budget(std::uint64_t(8) << 30), outside_check_budget(std::uint64_t(1) << 30));
}

// A journal that came with the file is rolled back only when it names no
// super-journal: after rolling such a journal back SQLite deletes the file
// it names, whatever that file is.
TEST_F(OutsideFileTest, AJournalBesideTheFileDeletesNoOtherFile) {
    // The target sits in its own subdirectory. It is the file a super-journal name points at, and
    // it must survive every case byte for byte.
    ASSERT_TRUE(QDir(dir.path()).mkpath("另一年"));
    const QString target = dir.filePath("另一年/vnzb.vk");
    const QByteArray kept = read_all(template_file());
    const std::string absolute = QFile::encodeName(target).toStdString();
    // The same target written as a path relative to the current directory, so the check must
    // resolve relative names as well as absolute ones.
    const std::string relative = QFile::encodeName(QDir::current().relativeFilePath(target)).toStdString();
    const struct {
        const char* label;
        std::string super;  // named at the journal's end
        bool hot;
        bool link;            // the journal beside the file is a link to it
        const char* problem;  // empty: accepted
        bool rolled_back;
    } cases[] = {
        {"names a file by its absolute path", absolute, true, false, "指向另一个文件", false},
        {"names a file by a relative path", relative, true, false, "指向另一个文件", false},
        {"is a link to such a journal", absolute, true, true, "不是普通文件", false},
        // Killed before its header was written: never rolled back, and
        // removed so that no later change finds the name at its end.
        {"names a file but is not hot", absolute, false, false, "", false},
        // An interrupted change of one file is undone as always.
        {"names nothing", "", true, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The target's contents are restored at the start of each case, so a case that removed it
        // cannot hide the result of a later one.
        write_all(target, kept);
        const QString file = dir.filePath(QString::fromUtf8(c.label) + ".vk");
        ASSERT_TRUE(QFile::copy(template_file(), file));
        const QByteArray before = read_all(file);
        // The journal holds the pages of the unchanged copy. Rolling it back therefore yields
        // "before", and whether it is hot or names a super-journal depends on the case.
        const QByteArray journal = QByteArray::fromStdString(rollback_journal(before.toStdString(), c.super, c.hot));
        // The insert plus a 20000-byte zeroblob change more than one page. The changed copy then
        // replaces the file, so the file and its journal disagree the way an interrupted write
        // leaves them.
        changed_copy("changed.vk", "insert into 摘要库(摘要名称) values('收款'); create table 多页(x); "
                                   "insert into 多页 values(zeroblob(20000));");
        ASSERT_TRUE(QFile::remove(file) && QFile::rename(dir.filePath("changed.vk"), file));
        const QByteArray changed = read_all(file);
        if (c.link) {
            write_all(dir.filePath("elsewhere-journal"), journal);
            // The "-journal" name beside the file is a symbolic link to the real journal kept
            // elsewhere.
            ASSERT_TRUE(QFile::link(dir.filePath("elsewhere-journal"), file + "-journal"));
        } else {
            write_all(file + "-journal", journal);
        }

        const QString problem = outside_database_problem(file, template_file());
        // Whatever the verdict, the file named at the journal's end must still hold what it held
        // before.
        EXPECT_TRUE(read_all(target) == kept) << "the file the journal names is gone";
        if (*c.problem == 0) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            // On acceptance the journal is gone. The file holds "before" if the journal was rolled
            // back, or "changed" if a journal that was not hot was only discarded.
            EXPECT_FALSE(QFile::exists(file + "-journal"));
            EXPECT_TRUE(read_all(file) == (c.rolled_back ? before : changed));
        } else {
            // On refusal neither the file nor its journal is touched.
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
            EXPECT_TRUE(read_all(file) == changed);
            EXPECT_TRUE(QFileInfo::exists(file + "-journal"));
        }
        // Both journal paths are cleared, because QFile::link will not replace an existing link
        // and a leftover journal would carry into the next case.
        QFile::remove(file + "-journal");
        QFile::remove(dir.filePath("elsewhere-journal"));
    }
}

}  // namespace
