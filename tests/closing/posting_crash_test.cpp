// Posting killed at seeded points of its run on generated books leaves the
// books either untouched or completely posted, and consistent either way.
#include <QFile>

#include <random>

#include "closing/posting.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "support/crash_harness.h"
#include "support/ledger_invariants.h"
#include "support/test_env.h"

namespace {

// Checks that posting, killed at seeded points counted in finer steps inside statements, leaves
// June generated books either untouched or fully posted with the invariants intact. It also checks
// that posting again afterwards always reaches the fully posted books without adding rows twice. A
// single pristine copy, made before the counting run posts the books, is restored before each
// kill. Each snapshot is read through a fresh connection.
class PostingCrash : public testsupport::RunDirTest {};

void remove_file_set(const QString& path) {
    // Deletes the file and its journal and WAL side files, so no journal from a killed run reaches
    // the restored copy.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QString::fromUtf8(suffix));
}

TEST_F(PostingCrash, KilledRunsLeaveTheBooksUntouchedOrComplete) {
    testsupport::BooksSpec spec;
    spec.accounts = 80;
    spec.voucher_pages = 240;
    spec.audited = true;
    spec.seed = 5;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    g_operator_name = QStringLiteral("王记账");
    ASSERT_TRUE(platform::text::ole_from_ymd(2015, 6, 1, g_current_period));

    const QString path = shell::year_database_path(books.folder);
    const QString pristine = path + ".pristine";
    const QString password = shell::database_password();
    // Copied before counting, because the counting run leaves the file fully posted.
    ASSERT_TRUE(QFile::copy(path, pristine));
    const QStringList tables = {"明细账", "凭证库", "会计科目", "科目余额表", "总账库"};
    const testsupport::BooksOperation post = [](platform::db::Connection& c) {
        // The outcome is ignored; a killed run never returns one.
        closing::post_audited_vouchers(c, closing::posting_run_of_login());
    };
    auto dump = [&] {
        platform::db::Connection c;
        EXPECT_TRUE(c.open(path, password));
        QStringList rows = testsupport::dump_tables(c, tables);
        const QStringList broken = testsupport::ledger_invariant_violations(c);
        EXPECT_EQ(broken, QStringList{});
        return rows;
    };
    auto restore = [&] {
        remove_file_set(path);
        ASSERT_TRUE(QFile::copy(pristine, path));
    };

    const QStringList untouched = dump();
    // Points inside statements too: posting writes many rows per statement.
    const auto points_of = testsupport::KillPoints::steps;
    // The same step unit goes to run_killed_at, so each point names the same place in both runs.
    const int statements = testsupport::count_statements(path, password, post, points_of);
    ASSERT_GT(statements, 50);
    const QStringList complete = dump();
    ASSERT_NE(complete, untouched);

    std::mt19937 draw(20151202);
    std::vector<int> points = {1, statements - 1, statements};
    // Three fixed points plus nine seeded ones give twelve kills; a duplicate point is simply run
    // again.
    for (int i = 0; i < 9; ++i) points.push_back(std::uniform_int_distribution<int>(1, statements)(draw));
    int killed = 0;
    for (int at : points) {
        SCOPED_TRACE(at);
        restore();
        const testsupport::CrashEnd end = testsupport::run_killed_at(path, password, at, post, points_of);
        // A failed run is rejected at once; the tally at the end then requires every point to have
        // ended in a kill.
        ASSERT_NE(end, testsupport::CrashEnd::failed);
        if (end == testsupport::CrashEnd::killed) ++killed;
        const QStringList left = dump();
        EXPECT_TRUE(left == untouched || left == complete);
        // Posting again after the crash gives the complete books, once.
        {
            platform::db::Connection c;
            ASSERT_TRUE(c.open(path, password));
            // This must report Posted from either state: on untouched books it posts everything,
            // and on complete books it finds nothing to post.
            EXPECT_EQ(closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome,
                      closing::PostingOutcome::Posted);
        }
        // Matching the complete snapshot shows that the second posting added no duplicate rows.
        EXPECT_EQ(dump(), complete);
    }
    EXPECT_EQ(killed, static_cast<int>(points.size()));
}

}  // namespace
