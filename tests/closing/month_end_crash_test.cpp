// The carry-forward and the month-end closing killed at seeded points of
// their runs on generated books leave the books either untouched or complete,
// and consistent either way.
#include <QFile>

#include <random>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "support/crash_harness.h"
#include "support/ledger_invariants.h"
#include "support/test_env.h"

namespace {

// Checks that the carry-forward and then the month-end closing, each killed at chosen statement
// points, leave generated June books either exactly as before the run or exactly as a full run
// leaves them, with the ledger invariants holding either way. The audited vouchers are posted
// first. For each operation the pristine file is copied aside, a full run is counted, and that
// copy is restored before every killed run. The operation is then run in full, followed by its
// `after` step, so the closing is tried on books that already hold the posted carry-forward
// vouchers.
class MonthEndCrash : public testsupport::RunDirTest {};

void remove_file_set(const QString& path) {
    // Removes the database together with its rollback-journal and WAL side files, so that a
    // journal left by a killed run cannot be applied to the restored copy when it is next opened.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QString::fromUtf8(suffix));
}

void post(platform::db::Connection& c) {
    // ASSERT_EQ in a void helper returns only from this helper on failure. This helper does the
    // first posting and also serves as the carry-forward's `after` step.
    ASSERT_EQ(closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome, closing::PostingOutcome::Posted);
}

TEST_F(MonthEndCrash, KilledRunsLeaveTheBooksUntouchedOrComplete) {
    testsupport::BooksSpec spec;
    spec.start_month = 6;
    spec.accounts = 80;
    spec.voucher_pages = 240;
    spec.audited = true;
    spec.seed = 8;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    g_operator_name = QStringLiteral("王记账");
    // These settings are read by the run, so counting and every killed run execute the same
    // statement sequence.
    g_carry_forward_two_vouchers = 1;
    g_carry_forward_auto_post = 1;
    ASSERT_TRUE(platform::text::ole_from_ymd(2015, 6, 1, g_current_period));
    const QString path = shell::year_database_path(books.folder);
    const QString password = shell::database_password();
    {
        platform::db::Connection c;
        ASSERT_TRUE(c.open(path, password));
        // The block closes the connection before the file is copied.
        post(c);
    }

    const QStringList tables = {"明细账", "凭证库", "会计科目", "科目余额表", "总账库", "基本信息", "结转损益用余额表"};
    // Each snapshot opens its own connection, reading the file as a restart would, and also checks
    // the invariants.
    auto dump = [&] {
        platform::db::Connection c;
        EXPECT_TRUE(c.open(path, password));
        QStringList rows = testsupport::dump_tables(c, tables);
        EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});
        return rows;
    };
    struct Operation {
        const char* what;
        testsupport::BooksOperation run;
        testsupport::BooksOperation after;  // brings the books to the next operation
    };
    const Operation operations[] = {
        {"carry forward",
         [](platform::db::Connection& c) {
             closing::generate_profit_loss_vouchers(c, closing::carry_forward_run_of_login({}));
         },
         post},
        {"close the month",
         [](platform::db::Connection& c) { closing::close_month(c, closing::closing_run_of_login()); },
         [](platform::db::Connection&) {}},
    };
    // A fixed seed makes the kill points the same on every test run.
    std::mt19937 draw(20151231);
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        const QString pristine = path + ".pristine";
        QFile::remove(pristine);
        // The pristine file is removed first because QFile::copy does not overwrite an existing
        // file.
        ASSERT_TRUE(QFile::copy(path, pristine));
        auto restore = [&] {
            remove_file_set(path);
            ASSERT_TRUE(QFile::copy(pristine, path));
        };
        const QStringList untouched = dump();
        // Runs the operation once to the end; the file is left complete, which is why the next
        // dump is the complete snapshot.
        const int statements = testsupport::count_statements(path, password, op.run);
        ASSERT_GT(statements, 10);
        const QStringList complete = dump();
        // A run that changed nothing could not tell the two outcomes apart.
        ASSERT_NE(complete, untouched);

        // The points are the first statement, the last two and seven random ones in [1,
        // statements]; a repeated point simply runs again.
        std::vector<int> points = {1, statements - 1, statements};
        for (int i = 0; i < 7; ++i) points.push_back(std::uniform_int_distribution<int>(1, statements)(draw));
        for (int at : points) {
            SCOPED_TRACE(at);
            restore();
            ASSERT_EQ(testsupport::run_killed_at(path, password, at, op.run), testsupport::CrashEnd::killed);
            const QStringList left = dump();
            EXPECT_TRUE(left == untouched || left == complete);
        }
        // The books go on from the complete run.
        restore();
        // This connection closes at the end of the loop body, before the next operation copies the
        // file.
        platform::db::Connection c;
        ASSERT_TRUE(c.open(path, password));
        op.run(c);
        op.after(c);
    }
}

}  // namespace
