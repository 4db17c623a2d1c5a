/*
 * Tests TableFile, which keeps one table of typed fields in an SQLite file, optionally behind a
 * password: creating, opening, appending, writing, reading and deleting records. Each test gets a
 * fresh temporary directory. The `sql` helper writes straight into a file through the SQLite C
 * API, to build files TableFile did not make. `column` gathers one field, numbered from 1, across
 * all records in read order. Other tests check that foreign files are refused, that triggers
 * stored in a file do not fire, that an oversized value fails a read, and how a journal left
 * beside the file is treated at open.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/table_file.h"
#include "support/journal_files.h"

using namespace platform::db;

namespace {

class TableFileTest : public ::testing::Test {
protected:
    // Files live in `dir`, so they are removed when the fixture is destroyed.
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // Runs SQL on a file directly, as another program would have made it.
    void sql(const QString& file, const char* text) {
        sqlite3* db = nullptr;
        // An ASSERT failing here returns from this helper only, not from the calling test.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        // SQLite's message is printed only when exec fails; sqlite3_free of a null pointer does
        // nothing.
        EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    QStringList column(TableFile& f, int field) {
        QStringList out;
        // The record id is ignored and `field` counts from 1, so field 1 is t[0].
        f.read_records([&](qint64, const QStringList& t) { out << t[field - 1]; });
        return out;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(TableFileTest, FieldsRecordsAndEdits) {
    const QString file = path("t.qdb");
    // A field name with a quote is written as a quoted identifier.
    ASSERT_TRUE(TableFile::create(file, {{"名\"称", field_type::kText}, {"数量", field_type::kInteger},
                                         {"图", field_type::kBytes}, {"价", field_type::kReal}}));
    // The existing file keeps its four fields, as the open below shows.
    EXPECT_FALSE(TableFile::create(file, {{"x", field_type::kText}}));  // never replaces a file
    EXPECT_FALSE(TableFile::needs_password(file));
    TableFile f;
    // A file created without a password opens with any password given.
    ASSERT_TRUE(f.open(file, "anything"));
    ASSERT_EQ(f.fields().size(), 4u);
    EXPECT_EQ(f.fields()[0].name, "名\"称");
    EXPECT_EQ(f.fields()[2].type, field_type::kBytes);
    EXPECT_EQ(f.fields()[3].type, field_type::kReal);

    const auto a = f.append_record(), b = f.append_record();
    ASSERT_TRUE(a && b);
    // The quote and comment characters are stored as data: the read below returns them exactly and
    // table_data still exists.
    EXPECT_TRUE(f.write_field(*a, 1, "螺丝'; DROP TABLE table_data; --"));
    EXPECT_TRUE(f.write_field(*a, 2, "7"));
    EXPECT_TRUE(f.write_field(*b, 4, "2.5"));
    // The NULL reads back as an empty string, like a field never written.
    EXPECT_TRUE(f.write_field(*b, 2, ""));      // NULL in a number field
    EXPECT_FALSE(f.write_field(*a, 3, "bytes"));  // byte sets are not written as text
    // Field 5 lies past the four fields, and id 9999 names no record; both are refused.
    EXPECT_FALSE(f.write_field(*a, 5, "x"));
    EXPECT_FALSE(f.write_field(9999, 1, "x"));
    // Records come back in append order, and fields never written read as empty strings.
    EXPECT_EQ(column(f, 1), (QStringList{"螺丝'; DROP TABLE table_data; --", ""}));
    EXPECT_EQ(column(f, 2), (QStringList{"7", ""}));
    EXPECT_EQ(column(f, 4), (QStringList{"", "2.5"}));
    EXPECT_EQ(f.read_field(*a, 2), "7");

    EXPECT_TRUE(f.delete_record(*a));
    // Only record b is left, so its one value in field 4 remains.
    EXPECT_EQ(column(f, 4), QStringList{"2.5"});
}

TEST_F(TableFileTest, APasswordIsCheckedAgainstItsHash) {
    const QString file = path("p.qdb");
    ASSERT_TRUE(TableFile::create(file, {{"a", field_type::kText}}, "密码"));
    EXPECT_TRUE(TableFile::needs_password(file));
    TableFile f;
    // Only the exact text matches: an empty password and one with a trailing space are both
    // refused.
    EXPECT_FALSE(f.open(file, ""));
    EXPECT_FALSE(f.open(file, "密码 "));
    EXPECT_TRUE(f.open(file, "密码"));
    f.close();
    // The file holds the hash only.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The UTF-8 bytes of the password appear nowhere in the file's raw contents.
    EXPECT_FALSE(raw.readAll().contains(QString("密码").toUtf8()));
}

TEST_F(TableFileTest, AnythingElseIsRefused) {
    QFile text(path("text.qdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    const QString other_db = path("other.qdb");
    sql(other_db, "CREATE TABLE something (a TEXT)");
    const QString view = path("view.qdb");
    sql(view, "CREATE TABLE x (a TEXT); CREATE VIEW table_data AS SELECT a FROM x");
    // A text file, a database without table_data, one where table_data is a view, a missing path
    // and a directory: none opens, and none reports a password.
    for (const QString& f : {text.fileName(), other_db, view, path("missing.qdb"), dir.path()}) {
        TableFile t;
        EXPECT_FALSE(t.open(f, "")) << f.toStdString();
        EXPECT_FALSE(TableFile::needs_password(f));
    }
}

TEST_F(TableFileTest, NothingStoredInTheFileRuns) {
    const QString file = path("trigger.qdb");
    // Every update of table_data would add a row to log if the trigger ran.
    sql(file,
        "CREATE TABLE table_data (a TEXT); CREATE TABLE log (x TEXT);"
        "CREATE TRIGGER t AFTER UPDATE ON table_data BEGIN INSERT INTO log VALUES ('ran'); END;"
        "INSERT INTO table_data VALUES ('one')");
    TableFile f;
    ASSERT_TRUE(f.open(file, ""));
    qint64 id = 0;
    // There is one record, so `id` ends as its id.
    f.read_records([&](qint64 i, const QStringList&) { id = i; });
    EXPECT_TRUE(f.write_field(id, 1, "two"));
    f.close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM log", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // An empty log shows that TableFile's write did not run the trigger.
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(TableFileTest, AValueTooLongToShowFailsTheReading) {
    const QString file = path("long.qdb");
    sql(file, "CREATE TABLE table_data (a TEXT); INSERT INTO table_data VALUES ('short');"
              "INSERT INTO table_data VALUES (printf('%.*c', 17000000, 'x'))");
    TableFile f;
    ASSERT_TRUE(f.open(file, ""));
    int seen = 0;
    EXPECT_FALSE(f.read_records([&](qint64, const QStringList&) { ++seen; }));
    EXPECT_EQ(seen, 1);
}

// The journal beside a table file: the file's own, left by an edit that a
// kill interrupted, is rolled back at the next open (and the file still asks
// for its password first); one that names a super-journal never is (SQLite
// would then delete the file it names, here the template database), and the
// file is refused.
TEST_F(TableFileTest, OnlyAJournalThatNamesNoOtherFileIsRolledBack) {
    const QString file = path("t.qdb");
    const QString password = "密码";
    ASSERT_TRUE(TableFile::create(file, {{"名称", field_type::kText}}, password));
    {
        TableFile f;
        ASSERT_TRUE(f.open(file, password));
        const auto id = f.append_record();
        ASSERT_TRUE(id && f.write_field(*id, 1, "甲"));
    }
    // The pipe lets the child tell the parent that its writes are done before it is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Enough records that the edit reaches the file before its commit.
        TableFile f;
        // The child reports 'y' only if the open, begin_writes and every append and write
        // succeeded.
        bool ok = f.open(file, password) && f.begin_writes();
        for (int i = 0; ok && i < 4000; ++i) {
            const auto id = f.append_record();
            ok = id && f.write_field(*id, 1, QString(500, QChar(u'乙')));
        }
        const char byte = ok ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        // The edit is neither committed nor rolled back, because SIGKILL arrives while the child
        // waits here.
        pause();  // killed here, inside the edit
        _exit(0);
    }
    // The parent closes its write end; the read blocks until the child sends its byte.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    // The child is reaped before the files are inspected, so no process still holds them.
    waitpid(child, nullptr, 0);
    ASSERT_EQ(byte, 'y');
    ASSERT_TRUE(QFile::exists(file + "-journal"));
    // The journal left by the killed edit does not hide the password check.
    EXPECT_TRUE(TableFile::needs_password(file));
    {
        TableFile f;
        ASSERT_TRUE(f.open(file, password));
        // The 4000 uncommitted records are gone after the rollback; only 甲 remains, and the
        // journal is then removed.
        EXPECT_EQ(column(f, 1), QStringList{"甲"});
    }
    EXPECT_FALSE(QFile::exists(file + "-journal"));

    const auto bytes = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    // The target holds known bytes; the forged journal below names it as its super-journal.
    const QString target = path("sysvnzb.vk");
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("模板");
    t.close();
    // The bytes before the extra insert are what the forged journal would restore.
    const std::string before = bytes(file);
    sql(file, "INSERT INTO table_data VALUES ('丙')");
    QFile j(file + "-journal");
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    // The journal is built from the earlier bytes of the file and the encoded path of the target.
    j.write(QByteArray::fromStdString(testjournals::rollback_journal(before, QFile::encodeName(target).toStdString())));
    j.close();
    TableFile f;
    EXPECT_FALSE(TableFile::needs_password(file));
    // With such a journal the file is refused, the target keeps its contents, and the journal
    // stays in place.
    EXPECT_FALSE(f.open(file, password));
    EXPECT_EQ(bytes(target), "模板");
    EXPECT_TRUE(QFile::exists(file + "-journal"));
}
