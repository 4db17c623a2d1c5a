// Connections: what they refuse, the error box, transactions, a crash in the
// middle of a change, compaction, and the helpers that build SQL text.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "db_fixture.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/db/password.h"
#include "platform/db/sql_text.h"
#include "support/file_bytes.h"
#include "support/journal_files.h"
#include "support/planted_triggers.h"
#include "support/power_cut.h"
#include "platform/db/jet_functions.h"

using testsupport::read_all;

namespace dbtest {
namespace {

using platform::db::Connection;
using platform::db::Transaction;

TEST(ConnectionOpen, RefusesWhatIsNotADatabaseOfThisProgram) {
    QTemporaryDir dir;
    const QString missing = dir.path() + "/vnzb.vk";
    Connection c;
    EXPECT_FALSE(c.open(missing, kPassword));
    EXPECT_FALSE(QFile::exists(missing));  // never created
    EXPECT_FALSE(c.error_list().isEmpty());

    for (const QByteArray& content : {QByteArray("not a database at all, just some text"), QByteArray()}) {
        QFile f(missing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_FALSE(c.open(missing, kPassword));
        EXPECT_FALSE(c.is_open());
        EXPECT_EQ(read_all(missing), content);
    }

    const QString good = dir.path() + "/good.vk";
    ASSERT_TRUE(QFile::copy(fixture_file(), good));
    EXPECT_FALSE(c.open(good, "987654321"));
    EXPECT_EQ(c.error_list(), "Not a valid password.");
    EXPECT_FALSE(c.open(good, ""));
    EXPECT_TRUE(c.open(good, kPassword));
    EXPECT_TRUE(c.is_open());
}

// However a journal beside a data set came there, the connection rolling it
// back deletes no file but a side file of a database: SQLite deletes the
// super-journal a journal names once it is rolled back, whatever the name.
TEST(ConnectionOpen, ARolledBackJournalDeletesOnlySideFilesOfADatabase) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/vnzb.vk", other = dir.path() + "/other.vk";
    ASSERT_TRUE(QFile::copy(fixture_file(), other));
    const struct {
        const char* label;
        QString named;
        bool deleted;
    } cases[] = {
        {"another database", other, false},
        {"named like a super-journal of no database", dir.path() + "/none-mj0A1B2C9D3", false},
        {"a super-journal of a database", other + "-mj0A1B2C9D3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(fixture_file(), file));
        if (!QFile::exists(c.named)) {
            QFile f(c.named);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("no journal listed");
        }
        QFile j(file + "-journal");
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(QByteArray::fromStdString(
            testjournals::rollback_journal(read_all(file).toStdString(), QFile::encodeName(c.named).toStdString())));
        j.close();
        Connection conn;
        // A refused deletion fails the rollback's last step; the file is
        // whole and opens the next time.
        EXPECT_TRUE(conn.open(file, kPassword) || conn.open(file, kPassword)) << conn.error_list().toStdString();
        EXPECT_EQ(QFile::exists(c.named), !c.deleted);
        EXPECT_FALSE(QFile::exists(file + "-journal"));
    }
    Connection conn;
    EXPECT_TRUE(conn.open(other, kPassword));
}

TEST(CreateDatabase, LeavesNothingBehindOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/t.vk";
    QString error;
    EXPECT_FALSE(platform::db::create_database_from_sql(path, "CREATE TABLE a (x TEXT); INSERT INTO nope VALUES(1);",
                                                        kPassword, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

class ConnectionTest : public DbTest {};

TEST_F(ConnectionTest, ErrorBoxShowsTheLastFailureOnly) {
    QStringList sunk;
    platform::db::set_sql_error_sink([&](const QString& t) { sunk << t; });
    EXPECT_FALSE(exec("select 不存在列 from 会计科目"));
    EXPECT_FALSE(exec("delete * from 无此表"));
    EXPECT_TRUE(exec("delete * from 辅助"));
    platform::db::set_sql_error_sink({});
    ASSERT_EQ(sunk.size(), 2);
    const QString expected = platform::db::sql_error_prompt() + "delete * from 无此表\r\nno such table: 无此表";
    EXPECT_EQ(sunk[1], expected);
    EXPECT_EQ(platform::db::last_sql_error_text(), expected);  // a success does not clear it

    Connection closed;
    EXPECT_FALSE(closed.execute("delete * from 辅助"));
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("delete * from 辅助"));
}

TEST_F(ConnectionTest, FailingStatementRollsTheWholeScopeBack) {
    ASSERT_TRUE(exec("insert into 辅助(名称) values('before')"));
    {
        Transaction t(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('a')"));
        EXPECT_TRUE(exec("update 科目余额表 set 余额=1"));
        EXPECT_TRUE(exec("insert into 明细账(科目) values('a')"));
        platform::db::clear_sql_error_text();
        EXPECT_FALSE(exec("insert into 明细账(不存在列) values(1)"));
        EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());  // still reported
        EXPECT_TRUE(exec("insert into 辅助(名称) values('after')"));  // the caller goes on
        EXPECT_TRUE(t.failed());
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(query("select 名称 from 辅助"), QStringList{"before"});
    EXPECT_EQ(query("select count(*) as n from 明细账"), QStringList{"0"});

    {  // nested scopes join the outer one; an inner failure fails it
        Transaction outer(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('x')"));
        {
            Transaction inner(c);
            EXPECT_FALSE(exec("insert into 辅助(无此列) values('y')"));
            EXPECT_FALSE(inner.commit());
        }
        EXPECT_FALSE(outer.commit());
    }
    {  // left without commit
        Transaction t(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('x')"));
    }
    {  // an inner scope left without commit fails the outer one, though no statement failed
        Transaction outer(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('x')"));
        {
            Transaction inner(c);
            EXPECT_TRUE(exec("insert into 辅助(名称) values('y')"));
        }
        EXPECT_TRUE(exec("insert into 辅助(名称) values('z')"));
        EXPECT_TRUE(outer.failed());
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(query("select 名称 from 辅助"), QStringList{"before"});

    {  // a recordset change joins the scope too
        Transaction outer(c);
        {
            Transaction inner(c);
            platform::db::Recordset rs(c);
            ASSERT_TRUE(rs.open_table("辅助"));
            ASSERT_TRUE(rs.add_new());
            ASSERT_TRUE(rs.write_text("名称", "y"));
            ASSERT_TRUE(rs.update());
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(exec("insert into 明细账(科目) values('y')"));
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(query("select 名称 from 辅助"), (QStringList{"before", "y"}));
    EXPECT_EQ(query("select 科目 from 明细账"), QStringList{"y"});
}

// SQLite itself ends the transaction on some failures (a full disk, an I/O
// error; here a trigger that rolls back): the statements after it must not
// run on their own, committed one by one.
TEST_F(ConnectionTest, PartsOfATransactionFailAloneAndOneCommitStoresTheRest) {
    {
        Transaction t(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('first')"));
        for (const char* name : {"a", "b", "c"}) {
            platform::db::Savepoint part(c);
            EXPECT_TRUE(exec(QStringLiteral("insert into 辅助(名称) values('%1')").arg(name)));
            if (QByteArray(name) == "b") EXPECT_FALSE(exec("insert into 辅助(无此列) values(1)"));
            EXPECT_EQ(part.commit(), QByteArray(name) != "b");
        }
        {
            platform::db::Savepoint left(c);  // left without commit
            EXPECT_TRUE(exec("insert into 辅助(名称) values('d')"));
        }
        EXPECT_FALSE(t.failed());
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(query("select 名称 from 辅助 order by 名称"), QStringList({"a", "c", "first"}));
    {  // a part of a failed transaction does not rescue it
        Transaction t(c);
        EXPECT_FALSE(exec("insert into 辅助(无此列) values(1)"));
        {
            platform::db::Savepoint part(c);
            EXPECT_TRUE(exec("insert into 辅助(名称) values('e')"));
            part.commit();
        }
        EXPECT_FALSE(t.commit());
    }
    platform::db::Savepoint outside(c);  // outside a transaction: nothing
    EXPECT_FALSE(outside.commit());
    EXPECT_EQ(query("select count(*) as n from 辅助"), QStringList{"3"});
}

TEST_F(ConnectionTest, ScopeEndedByTheEngineRunsNothingMore) {
    testsupport::allow_triggers(c.handle());
    ASSERT_EQ(sqlite3_exec(c.handle(),
                           "CREATE TRIGGER boom BEFORE INSERT ON 明细账 WHEN NEW.科目='boom' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'boom'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        Transaction t(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('a')"));
        EXPECT_FALSE(exec("insert into 明细账(科目) values('boom')"));
        platform::db::clear_sql_error_text();
        EXPECT_FALSE(exec("insert into 辅助(名称) values('b')"));
        EXPECT_TRUE(platform::db::last_sql_error_text().contains("insert into 辅助(名称) values('b')"));
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(query("select count(*) as n from 辅助"), QStringList{"0"});
    {  // the next scope works again
        Transaction t(c);
        EXPECT_TRUE(exec("insert into 辅助(名称) values('c')"));
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(query("select 名称 from 辅助"), QStringList{"c"});
}

// What a file from elsewhere declares beyond its tables and indexes never
// runs on the program's writes: its triggers do not fire, its views are not
// read. A temporary trigger that the connection makes itself still fires.
TEST_F(ConnectionTest, AFilesTriggersAndViewsNeverRun) {
    c.close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &db), SQLITE_OK);
    sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
    EXPECT_EQ(sqlite3_exec(db,
                           "insert into 辅助(名称) values('留着');"
                           "create trigger 清空 after insert on 明细账 begin delete from 辅助; end;"
                           "create view 视图 as select 名称 from 辅助;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(c.open(file(), kPassword));
    EXPECT_TRUE(exec("insert into 明细账(科目) values('库存现金')"));
    EXPECT_EQ(query("select 名称 from 辅助"), QStringList{"留着"});
    EXPECT_EQ(query("select 名称 from 视图"), QStringList{"<failed>"});
    ASSERT_EQ(sqlite3_exec(c.handle(),
                           "create temp trigger 记下 after insert on 明细账 "
                           "begin insert into 辅助(名称) values('记下'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(exec("insert into 明细账(科目) values('库存现金')"));
    EXPECT_EQ(query("select count(*) as n from 辅助"), QStringList{"2"});
}

// A process killed in the middle of a change over several tables leaves the
// file as it was before the change.
TEST_F(ConnectionTest, KilledProcessLeavesTheFileAsBefore) {
    ASSERT_TRUE(exec("insert into 科目余额表(科目,余额) values('库存现金',100)"));
    ASSERT_TRUE(exec("insert into 明细账(科目,借方) values('库存现金',100)"));
    const QStringList before_ledger = query("select * from 明细账");
    const QStringList before_balance = query("select * from 科目余额表");
    c.close();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Connection w;
        bool ok = w.open(file(), kPassword);
        // a small page cache, so that the change reaches the file itself
        ok = ok && sqlite3_exec(w.handle(), "PRAGMA cache_size=10", nullptr, nullptr, nullptr) == SQLITE_OK;
        Transaction t(w);
        const QString summary(200, QChar(u'摘'));
        for (int i = 0; ok && i < 2000; ++i)
            ok = w.execute("insert into 明细账(科目,摘要,借方) values('库存现金',?,?)", {summary, i});
        ok = ok && w.execute("update 科目余额表 set 余额=余额+19900") && w.execute("delete * from 摘要库");
        const char byte = ok ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();  // killed here, inside the transaction
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');
    const qint64 grown = QFileInfo(file()).size();
    EXPECT_TRUE(QFile::exists(file() + "-journal"));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_GT(grown, QFileInfo(fixture_file()).size());  // the change had reached the file
    ASSERT_TRUE(c.open(file(), kPassword));
    EXPECT_EQ(query("select * from 明细账"), before_ledger);
    EXPECT_EQ(query("select * from 科目余额表"), before_balance);
    EXPECT_TRUE(exec("insert into 辅助(名称) values('still writable')"));
}

// A commit is on the disk once it returns: a power cut right after it keeps
// it. At synchronous=FULL the removal of the journal, which is the commit,
// waits for the file system's own flush: the journal comes back after the
// cut and the next opening rolls the commit back.
TEST_F(ConnectionTest, CommitSurvivesAPowerCutRightAfterIt) {
    struct Case {
        const char* syncs;  // set on the connection first, when given
        bool kept;
    };
    for (const Case& k : {Case{nullptr, true}, Case{"PRAGMA synchronous=FULL", false}}) {
        SCOPED_TRACE(k.syncs ? k.syncs : "the connection's own");
        c.close();
        ASSERT_TRUE(QFile::remove(file()));
        ASSERT_TRUE(QFile::copy(fixture_file(), file()));
        ASSERT_TRUE(c.open(file(), kPassword));
        testsupport::PowerCut power(dir.path().toStdString());
        if (k.syncs) {
            ASSERT_EQ(sqlite3_exec(c.handle(), k.syncs, nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ASSERT_TRUE(exec("insert into 用户(用户名) values('新来的')"));
        c.close();
        EXPECT_GT(power.flushes(), 0) << "the cut sees SQLite's flushes";
        ASSERT_TRUE(power.cut());
        ASSERT_TRUE(c.open(file(), kPassword));
        EXPECT_EQ(query("select 用户名 from 用户"), k.kept ? QStringList{"新来的"} : QStringList{});
    }
}

TEST_F(ConnectionTest, CompactionResultCodes) {
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(exec(QString("insert into 摘要库(摘要名称) values('%1')").arg(i)));
    ASSERT_TRUE(exec("delete * from 摘要库 where 摘要名称<>'7'"));
    EXPECT_EQ(platform::db::compact_database(file(), kPassword), 2);  // this connection holds it
    c.close();
    EXPECT_EQ(platform::db::compact_database(file(), "000000000"), 2);
    const qint64 size = QFileInfo(file()).size();
    EXPECT_EQ(platform::db::compact_database(file(), kPassword), 0);
    EXPECT_LE(QFileInfo(file()).size(), size);
    EXPECT_FALSE(QFile::exists(file() + ".compact"));
    EXPECT_FALSE(c.open(file(), "000000000"));  // the password is kept
    ASSERT_TRUE(c.open(file(), kPassword));
    EXPECT_EQ(query("select 摘要名称 from 摘要库"), QStringList{"7"});

    const QString junk = dir.path() + "/junk.vk";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    EXPECT_EQ(platform::db::compact_database(junk, kPassword), 2);
    EXPECT_EQ(read_all(junk), QByteArray("not a database"));
    EXPECT_EQ(platform::db::compact_database(dir.path() + "/missing.vk", kPassword), 2);
}

// A read-only connection reads, checks the password like any other, and
// every kind of write fails into the error box, saying the file may not be
// written, with the file left byte for byte as it was.
TEST_F(ConnectionTest, ReadOnlyConnectionReadsAndRefusesEveryWrite) {
    ASSERT_TRUE(exec("insert into 辅助(名称,所在分类) values('甲','1')"));
    c.close();
    const QByteArray before = read_all(file());
    Connection ro;
    EXPECT_FALSE(ro.open(file(), "987654321", platform::db::OpenMode::ReadOnly));
    EXPECT_EQ(ro.error_list(), "Not a valid password.");
    ASSERT_TRUE(ro.open(file(), kPassword, platform::db::OpenMode::ReadOnly)) << ro.error_list().toStdString();
    EXPECT_TRUE(ro.is_read_only());

    platform::db::Recordset rs(ro);
    ASSERT_TRUE(rs.open("select 名称,所在分类 from 辅助"));
    EXPECT_EQ(rows_of(rs), QStringList{"甲|1"});

    QStringList sunk;
    platform::db::set_sql_error_sink([&](const QString& t) { sunk << t; });
    EXPECT_FALSE(ro.execute("insert into 辅助(名称) values('乙')"));
    EXPECT_FALSE(ro.execute("update 辅助 set 名称='丙'"));
    EXPECT_FALSE(ro.execute("delete * from 辅助"));
    EXPECT_FALSE(ro.execute("create table 新表 (x TEXT)"));
    EXPECT_FALSE(ro.execute("create temp table 临时 (x TEXT)"));
    {
        Transaction t(ro);
        ro.execute("insert into 辅助(名称) values('丁')");
        EXPECT_FALSE(t.commit());
    }
    platform::db::Recordset table(ro);
    ASSERT_TRUE(table.open_table("辅助"));
    EXPECT_FALSE(table.add_new() && table.write_text("名称", "戊") && table.update());
    platform::db::set_sql_error_sink({});
    EXPECT_GE(sunk.size(), 6);
    const QString words = platform::db::kNotWritableWords.arg(QFileInfo(file()).absolutePath());
    for (const QString& box : sunk) EXPECT_TRUE(box.startsWith(words)) << box.toStdString();

    platform::db::Recordset after(ro);
    ASSERT_TRUE(after.open("select 名称 from 辅助"));
    EXPECT_EQ(rows_of(after), QStringList{"甲"});
    after.close();
    ro.close();
    EXPECT_EQ(read_all(file()), before);
    EXPECT_FALSE(QFile::exists(file() + "-journal"));

    // the same file still opens for writing afterwards
    ASSERT_TRUE(c.open(file(), kPassword));
    EXPECT_FALSE(c.is_read_only());
    EXPECT_TRUE(exec("insert into 辅助(名称) values('乙')"));
}

// A person reads why a write failed in words, before the engine's English:
// the books held by another program, a full disk, a file that may not be
// written, a file replaced underneath the connection. The error box shows
// such a refusal in its words alone, with the statement: it is no fault to
// send to support. A mistake in a statement keeps the engine's text alone,
// under the request to send it.
TEST_F(ConnectionTest, FailuresSayWhyInWords) {
    const QString folder = QFileInfo(file()).absolutePath();
    auto failure = [](Connection& on, const QString& sql) {
        platform::db::clear_sql_failure_words();
        EXPECT_FALSE(on.execute(sql));
        return std::make_pair(on.error_list(), platform::db::last_sql_failure_words());
    };
    struct Case {
        const char* label;
        std::function<std::pair<QString, QString>()> fail;
        QString words;
        const char* engine;  // the engine's text that follows the words
    };
    Connection other;
    ASSERT_TRUE(other.open(file(), kPassword));
    Connection ro;
    ASSERT_TRUE(ro.open(file(), kPassword, platform::db::OpenMode::ReadOnly));
    const std::vector<Case> cases = {
        {"held",
         [&] {
             Transaction writing(other);
             EXPECT_TRUE(other.execute("insert into 辅助(名称) values('甲')"));
             return failure(c, "insert into 辅助(名称) values('乙')");
         },
         platform::db::kHeldWords, "database is locked"},
        {"full",
         [&] {
             EXPECT_TRUE(exec("PRAGMA max_page_count=1"));
             auto r = failure(c, "insert into 辅助(名称) values(hex(zeroblob(100000)))");
             EXPECT_TRUE(exec("PRAGMA max_page_count=1073741823"));
             return r;
         },
         platform::db::kDiskFullWords.arg(folder), "database or disk is full"},
        {"read-only", [&] { return failure(ro, "delete * from 辅助"); }, platform::db::kNotWritableWords.arg(folder),
         "attempt to write a readonly database"},
        {"replaced",
         [&] {
             // Another program's restore puts a new file in place.
             EXPECT_TRUE(QFile::copy(file(), file() + ".new"));
             EXPECT_EQ(::rename(QFile::encodeName(file() + ".new").constData(), QFile::encodeName(file()).constData()), 0);
             return failure(other, "insert into 辅助(名称) values('丙')");
         },
         platform::db::kFileReplacedWords.arg(file()), "attempt to write a readonly database"},
        {"mistake", [&] { return failure(c, "select 不存在列 from 会计科目"); }, QString(), "no such column"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const auto [errors, words] = k.fail();
        EXPECT_EQ(words, k.words);
        EXPECT_TRUE(errors.startsWith(k.words)) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(k.engine))) << errors.toStdString();
        const QString box = platform::db::last_sql_error_text();
        if (k.words.isEmpty()) {
            EXPECT_TRUE(box.startsWith(platform::db::sql_error_prompt()) && box.contains(errors)) << box.toStdString();
        } else {
            EXPECT_TRUE(box.startsWith(k.words + "\r\n没有执行的语句：")) << box.toStdString();
            EXPECT_FALSE(box.contains(platform::db::sql_error_prompt()));
            EXPECT_FALSE(box.contains(QString::fromUtf8(k.engine))) << box.toStdString();
        }
    }
    EXPECT_EQ(platform::db::with_failure_words("保存失败", platform::db::kHeldWords),
              "保存失败\n" + platform::db::kHeldWords);
    EXPECT_EQ(platform::db::with_failure_words("保存失败", {}), "保存失败");

    // Files written past the engine (a backup, a year end's copy) say the same.
    EXPECT_EQ(platform::db::system_error_words(ENOSPC, folder), platform::db::kDiskFullWords.arg(folder));
    EXPECT_EQ(platform::db::system_error_words(EDQUOT, folder), platform::db::kDiskFullWords.arg(folder));
    EXPECT_EQ(platform::db::system_error_words(EROFS, folder), platform::db::kNotWritableWords.arg(folder));
    EXPECT_EQ(platform::db::system_error_words(EACCES, folder), platform::db::kNotWritableWords.arg(folder));
    EXPECT_EQ(platform::db::system_error_words(EIO, folder), QString());
    EXPECT_EQ(platform::db::folder_write_problem(folder, 1LL << 62), platform::db::kDiskFullWords.arg(folder));
    EXPECT_EQ(platform::db::folder_write_problem(folder, 1024), QString());
}

// A write the guard refuses (the year's hold lost to another program) shows
// the guard's words with the statement that did not run, outside a
// transaction and after a refused begin alike: no request to send it to
// support, no English line that says it again. A window's message takes the
// same words, and none once they are cleared.
TEST_F(ConnectionTest, ARefusedWriteIsShownInItsWordsAlone) {
    static const QString kWords = QStringLiteral("账套正在另一个程序中使用。");
    const QString insert = QStringLiteral("insert into 辅助(名称) values('甲')");
    platform::db::set_write_guard([](const QString&) { return kWords; });
    platform::db::clear_sql_failure_words();
    EXPECT_FALSE(c.execute(insert));
    EXPECT_EQ(platform::db::last_sql_error_text(), platform::db::sql_refusal_text(insert, kWords));
    {
        Transaction t(c);
        EXPECT_FALSE(c.execute(insert));
        EXPECT_EQ(platform::db::last_sql_error_text(), platform::db::sql_refusal_text(insert, kWords));
        EXPECT_FALSE(t.commit());
    }
    platform::db::set_write_guard(nullptr);
    EXPECT_EQ(platform::db::with_last_failure_words("保存失败！"), "保存失败！\n" + kWords);
    platform::db::clear_sql_failure_words();
    EXPECT_EQ(platform::db::with_last_failure_words("保存失败！"), "保存失败！");
    EXPECT_TRUE(exec(insert));
}

TEST(SqlText, QuotesAndEscapesUserTexts) {
    EXPECT_EQ(platform::db::sql_quote("O'Neil"), "'O''Neil'");
    EXPECT_EQ(platform::db::sql_quote(""), "''");
    EXPECT_EQ(platform::db::like_escape("a%b_c!d'e"), "a!%b!_c!!d''e");
}

TEST_F(ConnectionTest, QuotedNamesMatchOnlyThemselves) {
    for (const char* n : {"a%b\\x", "a%bc\\y", "aXb\\z", "O'Neil\\q"})
        ASSERT_TRUE(c.execute("insert into 会计科目(科目名称) values(?)", {QString::fromUtf8(n)}));
    auto children = [&](const QString& name) {
        return query("select 科目名称 from 会计科目 where 科目名称 like '" + platform::db::like_escape(name) +
                     "\\%' escape '!'");
    };
    EXPECT_EQ(children("a%b"), QStringList{"a%b\\x"});
    EXPECT_EQ(children("O'Neil"), QStringList{"O'Neil\\q"});
    EXPECT_EQ(query("select 科目名称 from 会计科目 where 科目名称=" + platform::db::sql_quote("O'Neil\\q")),
              QStringList{"O'Neil\\q"});
}

}  // namespace
}  // namespace dbtest
