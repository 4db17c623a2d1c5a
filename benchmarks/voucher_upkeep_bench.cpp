// Deleting, auditing and renumbering on big books made by the books
// generator: a year of 20,000 voucher pages, and a month of about 2,000
// vouchers (3,000 pages).
//   build/bin/voucher_upkeep_bench
// Targets: renumbering the month under 0.3 s, deleting a voucher with
// renumbering under 50 ms, auditing the whole month under 100 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_upkeep.h"
#include "bench_run_folder.h"

namespace {

using namespace vouchers;

testsupport::GeneratedBooks make(const QString& name, int start_month, int pages) {
    testsupport::BooksSpec s;
    s.set_name = name;
    s.start_month = start_month;
    s.voucher_pages = pages;
    testsupport::GeneratedBooks b = testsupport::generate_books(s);
    if (!b.ok) std::abort();
    return b;
}

RunFolder& run_folder() {
    static RunFolder f;
    return f;
}

const testsupport::GeneratedBooks& year_books() {
    run_folder();
    static testsupport::GeneratedBooks b = make(QStringLiteral("整理年基准"), 1, 20000);
    return b;
}

// December alone: 3,000 pages.
const testsupport::GeneratedBooks& month_books() {
    run_folder();
    static testsupport::GeneratedBooks b = make(QStringLiteral("整理月基准"), 12, 3000);
    return b;
}

void open(Connection& c, const testsupport::GeneratedBooks& b) {
    if (!shell::connect_data_set(c, b.folder)) std::abort();
}

// The month's numbers reversed against the dates: every row must move.
void BM_RenumberMonth(benchmark::State& state) {
    Connection c;
    open(c, month_books());
    for (auto _ : state) {
        state.PauseTiming();
        if (!c.execute(QStringLiteral("update 凭证库 set 月编号=100000-月编号"))) std::abort();
        state.ResumeTiming();
        if (renumber_month_vouchers(c, 2015, 12).outcome != RenumberOutcome::done) std::abort();
    }
    state.counters["pages"] = month_books().pages;
    state.counters["vouchers"] = month_books().vouchers;
}
BENCHMARK(BM_RenumberMonth)->Unit(benchmark::kMillisecond);

// Voucher 1 of a month deleted, the later ones moved down, month after month.
void BM_DeleteVoucherWithRenumbering(benchmark::State& state) {
    Connection c;
    open(c, year_books());
    int month = 0;
    for (auto _ : state) {
        DeleteRequest q;
        q.year = 2015;
        q.month = month % 12 + 1;
        q.number = 1;
        ++month;
        if (delete_voucher(c, q) != DeleteOutcome::deleted) std::abort();
    }
    state.counters["book_pages"] = year_books().pages;
}
BENCHMARK(BM_DeleteVoucherWithRenumbering)->Unit(benchmark::kMillisecond)->Iterations(240);

// The whole month audited, then undone, alternately.
void BM_AuditMonth(benchmark::State& state) {
    Connection c;
    open(c, month_books());
    bool audit = true;
    for (auto _ : state) {
        if (!set_month_audit(c, 2015, 12, audit ? testsupport::kBooksAuditor : QStringLiteral("-")).ok) std::abort();
        audit = !audit;
    }
    state.counters["pages"] = month_books().pages;
}
BENCHMARK(BM_AuditMonth)->Unit(benchmark::kMillisecond);

}  // namespace
