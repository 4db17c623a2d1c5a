// Making generated books: one year closed through December, and a chain of
// ten years made by the real year end, each year of about 100,000 ledger
// rows (about 20,000 voucher pages, every month posted, carried forward and
// closed). Each iteration makes the books afresh in a run folder of its own;
// the counters give the last year's ledger rows and the seconds per year.
//   build/bin/year_chain_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/db/recordset.h"
#include "shell/db_access.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"

namespace {

constexpr int kPagesPerYear = 20000;

void BM_YearChain(benchmark::State& state) {
    const int years = static_cast<int>(state.range(0));
    int ledger_rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RunFolder>();
        state.ResumeTiming();
        testsupport::BooksSpec spec;
        spec.accounts = 300;
        spec.voucher_pages = kPagesPerYear;
        spec.audited = true;
        spec.years = years;
        spec.closed_months = 12;
        spec.seed = 2015;
        const auto start = std::chrono::steady_clock::now();
        const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!books.ok) {
            state.SkipWithError(qPrintable(books.error));
            break;
        }
        shell::Connection c;
        platform::db::Recordset rs(c);
        if (!shell::connect_data_set(c, books.folder) || !rs.open(QStringLiteral("select count(*) as n from 明细账")) ||
            !rs.read_int(QStringLiteral("n"), ledger_rows))
            std::abort();
        rs.close();
        c.close();
        state.counters["seconds_per_year"] = seconds / years;
        run.reset();
        state.ResumeTiming();
    }
    state.counters["ledger_rows_last_year"] = ledger_rows;
}
BENCHMARK(BM_YearChain)->Arg(1)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
