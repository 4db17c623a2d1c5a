// The year end on big books: generated books with 2,000 added accounts
// whose detail ledger holds about 1,000,000 rows, postings of January to
// November spread over the leaf accounts besides the vouchers, January to
// November run through their whole month end, December posted and carried
// forward. Each iteration closes December on a fresh copy of the file,
// once making the next year's data set (the copy branch) and once renewing
// an existing one; copying the files back is not timed, and the fixed waits
// are not taken.
//   build/bin/year_end_bench
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/login_context.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"
#include "bench_sql.h"

namespace {

constexpr int kLedgerRows = 1000000;

struct Books {
    RunFolder run;  // the process's run folder while the books live
    QString path, pristine, next_path, next_pristine;
    testsupport::GeneratedBooks books;
    int ledger_rows = 0;

    Books() {
        testsupport::BooksSpec spec;
        spec.start_month = 1;
        spec.accounts = 2000;
        spec.voucher_pages = 7200;
        spec.audited = true;
        books = testsupport::generate_books(spec);
        if (!books.ok) std::abort();
        path = shell::year_database_path(books.folder);
        g_operator_name = QStringLiteral("王记账");
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder)) std::abort();
        fill_balanced_ledger(c.handle(), kLedgerRows - books.lines, 330);
        for (int month = 1; month <= 12; ++month) {
            platform::text::ole_from_ymd(2015, month, 1, g_current_period);
            closing::CarryForwardRun run = closing::carry_forward_run_of_login({});
            run.grouped = true;
            run.auto_audit = true;
            if (closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome !=
                    closing::PostingOutcome::Posted ||
                closing::generate_profit_loss_vouchers(c, run).outcome != closing::CarryForwardOutcome::Generated ||
                closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome !=
                    closing::PostingOutcome::Posted)
                std::abort();
            if (month < 12 && closing::close_month(c, closing::closing_run_of_login()).outcome != closing::ClosingOutcome::Closed)
                std::abort();
        }
        ledger_rows = count_of(c.handle(), "SELECT count(*) FROM 明细账");
        c.close();
        pristine = path + ".pristine";
        if (!QFile::copy(path, pristine)) std::abort();
        // A next year to renew: made once by a year end.
        if (year_end().outcome != closing::ClosingOutcome::Closed) std::abort();
        next_path = shell::year_database_path(next_folder());
        next_pristine = run.path() + "next.pristine";
        if (!QFile::copy(next_path, next_pristine)) std::abort();
    }
    QString next_folder() const { return shell::year_folder(QStringLiteral("生成账套"), 2016); }
    void restore(bool with_next) {
        QFile::remove(path);
        if (!QFile::copy(pristine, path)) std::abort();
        std::filesystem::remove_all(shell::set_folder_path(next_folder()).toStdString());
        if (!with_next) return;
        QDir().mkpath(shell::set_folder_path(next_folder()));
        if (!QFile::copy(next_pristine, next_path)) std::abort();
    }
    closing::ClosingResult year_end() {
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder)) std::abort();
        closing::ClosingRun run = closing::closing_run_of_login();
        run.year_end = true;
        run.set_folder = books.folder;
        return closing::close_month(c, run);
    }
};

Books& books() {
    static Books b;
    return b;
}

void run_year_end(benchmark::State& state, bool renewal) {
    Books& b = books();
    for (auto _ : state) {
        state.PauseTiming();
        b.restore(renewal);
        state.ResumeTiming();
        const closing::ClosingResult r = b.year_end();
        state.PauseTiming();
        if (r.outcome != closing::ClosingOutcome::Closed || r.next_year_staged) std::abort();
        state.ResumeTiming();
    }
    state.counters["ledger_rows"] = b.ledger_rows;
}

void BM_YearEndCopy(benchmark::State& state) { run_year_end(state, false); }
void BM_YearEndRenewal(benchmark::State& state) { run_year_end(state, true); }
BENCHMARK(BM_YearEndCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_YearEndRenewal)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
