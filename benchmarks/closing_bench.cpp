// Closing a month of big books: generated books with 2,000 added accounts
// whose detail ledger holds about 1,000,000 rows: postings of January to May
// spread over the leaf accounts besides the vouchers, January to May closed
// by the real month end, June posted and carried forward. Each iteration
// closes June on a fresh copy of the file; the copy is not timed, and
// neither is any pause (the routine has none).
//   build/bin/closing_bench
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"
#include "bench_sql.h"

namespace {

constexpr int kLedgerRows = 1000000;

struct Books {
    RunFolder run;  // the process's run folder while the books live
    QString path, pristine;
    testsupport::GeneratedBooks books;
    int leaves = 0;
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
        // Balanced postings of January to May, in date order, over the leaf
        // accounts outside profit and loss, up to the ledger's size once the
        // vouchers of January to June are posted.
        fill_balanced_ledger(c.handle(), kLedgerRows - books.lines, 150);
        leaves = count_of(c.handle(), "SELECT count(*) FROM temp.leaves");
        // January to May run their whole month end; June is posted and
        // carried forward.
        for (int month = 1; month <= 6; ++month) {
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
            if (month < 6 && closing::close_month(c, closing::closing_run_of_login()).outcome != closing::ClosingOutcome::Closed)
                std::abort();
        }
        ledger_rows = count_of(c.handle(), "SELECT count(*) FROM 明细账");
        c.close();
        pristine = path + ".pristine";
        if (!QFile::copy(path, pristine)) std::abort();
    }
};

Books& books() {
    static Books b;
    return b;
}

void BM_CloseMonth(benchmark::State& state) {
    Books& b = books();
    int accounts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(b.path);
        if (!QFile::copy(b.pristine, b.path)) std::abort();
        shell::Connection c;
        if (!shell::connect_data_set(c, b.books.folder)) std::abort();
        state.ResumeTiming();
        const closing::ClosingResult r = closing::close_month(c, closing::closing_run_of_login());
        state.PauseTiming();
        if (r.outcome != closing::ClosingOutcome::Closed) std::abort();
        accounts = r.accounts;
        c.close();
        state.ResumeTiming();
    }
    state.counters["accounts_closed"] = accounts;
    state.counters["leaf_accounts"] = b.leaves;
    state.counters["ledger_rows"] = b.ledger_rows;
}
BENCHMARK(BM_CloseMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
