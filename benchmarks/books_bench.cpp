// Books of 20,000 voucher pages (300 added accounts, a year of vouchers) made
// by the books generator: how long making them takes, the grouped balance of
// every account over the voucher lines, and the same balances computed by
// hledger and ledger from the books' journal, in the same run.
//   build/bin/books_bench
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/paths.h"
#include "shell/db_access.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"

namespace {

// 20,000 voucher pages per generated set.
constexpr int kPages = 20000;

// Created on first call. Both books() and BM_GenerateBooks call it first, so the run folder
// override is set before any generation.
RunFolder& run_folder() {
    static RunFolder f;
    return f;
}

// Every set gets the same size, 300 accounts and the audited flag. Only the name differs.
testsupport::BooksSpec spec(const QString& name) {
    testsupport::BooksSpec s;
    s.set_name = name;
    s.voucher_pages = kPages;
    s.accounts = 300;
    s.audited = true;
    return s;
}

struct Books {
    testsupport::GeneratedBooks made;
    shell::Connection c;
    QString journal;
    // The books and their journal are made once. The journal sits in the run folder for hledger
    // and ledger to read.
    Books() {
        made = testsupport::generate_books(spec(QStringLiteral("基准")));
        if (!made.ok || !shell::connect_data_set(c, made.folder)) std::abort();
        journal = run_folder().path() + "books.journal";
        if (!testsupport::write_journal(c, journal)) std::abort();
    }
};

Books& books() {
    run_folder();
    static Books b;
    return b;
}

void BM_GenerateBooks(benchmark::State& state) {
    run_folder();
    int n = 0;
    for (auto _ : state) {
        // Each iteration uses a fresh name (生成1, 生成2, ...) so the sets do not collide. The
        // counters show the last run.
        const auto made = testsupport::generate_books(spec(QStringLiteral("生成%1").arg(++n)));
        if (!made.ok) state.SkipWithError(made.error.toStdString().c_str());
        state.counters["vouchers"] = made.vouchers;
        state.counters["lines"] = made.lines;
        state.counters["accounts"] = made.accounts;
    }
    // Items are counted as pages: 3 iterations × 20,000 = 60,000.
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_GenerateBooks)->Unit(benchmark::kMillisecond)->Iterations(3);

// Debit, credit and balance of every account named on a voucher line.
QString balance_query() {
    QStringList lines;
    // Voucher rows carry seven account slots. For example, i = 3 selects 科目3, 借方金额3 and 贷方金额3 and
    // skips empty slots. The union of all seven is grouped by account.
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("select 科目%1 as 科目,借方金额%1 as 借方,贷方金额%1 as 贷方 from 凭证库 where 科目%1<>''").arg(i);
    return "select 科目,sum(借方) as 借方合计,sum(贷方) as 贷方合计,sum(借方)-sum(贷方) as 余额 from (" +
           lines.join(" union all ") + ") group by 科目";
}

void BM_BalanceQuery(benchmark::State& state) {
    Books& b = books();
    const QString sql = balance_query();
    int accounts = 0;
    for (auto _ : state) {
        shell::Recordset rs(b.c);
        if (!rs.open(sql)) state.SkipWithError("query failed");
        double sum = 0;
        // Sums the balances so that the read cannot be optimised away. `accounts` counts the rows
        // of the last pass.
        for (accounts = 0; !rs.eof(); rs.move_next(), ++accounts) {
            double v = 0;
            rs.read_double(QStringLiteral("余额"), v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["accounts"] = accounts;
    state.counters["lines"] = b.made.lines;
}
BENCHMARK(BM_BalanceQuery)->Unit(benchmark::kMillisecond);

void BM_WriteJournal(benchmark::State& state) {
    Books& b = books();
    // Rewrites the same journal file every iteration.
    for (auto _ : state)
        if (!testsupport::write_journal(b.c, b.journal)) state.SkipWithError("journal not written");
}
BENCHMARK(BM_WriteJournal)->Unit(benchmark::kMillisecond);

// One run of a program on the journal, to its end.
void run_tool(benchmark::State& state, const QString& program, const QStringList& args) {
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        // The wait is 600,000 ms, ten minutes. If the program fails to start, times out or exits
        // nonzero, the benchmark is skipped and stops at once.
        if (!p.waitForStarted() || !p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError((program + " failed (scripts/deps.sh installs it)").toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}

void BM_HledgerBalance(benchmark::State& state) {
    // `-N` leaves out hledger's total line, and `--flat` lists full account names.
    run_tool(state, QStringLiteral("hledger"), {"-f", books().journal, "balance", "--flat", "-N"});
}
BENCHMARK(BM_HledgerBalance)->Unit(benchmark::kMillisecond);

void BM_LedgerBalance(benchmark::State& state) {
    run_tool(state, QStringLiteral("ledger"), {"-f", books().journal, "balance", "--flat"});
}
BENCHMARK(BM_LedgerBalance)->Unit(benchmark::kMillisecond);

}  // namespace
