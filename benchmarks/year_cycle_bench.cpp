// A whole year's cycle against two plain-text accounting programs reading
// the same books: generated books of about 100,000 voucher lines, their
// journal written once. Ours: the twelve month cycles (audit, post, carry
// forward, close, the year end in December) on a fresh copy of the file;
// theirs: "hledger bal" and "ledger bal" on the journal. Each runs in a
// child process of its own, so that its wall time and its peak resident
// memory (wait4) are its alone; the counters give the peak in KiB. A fourth
// run shows the floor under ours: the year's lines stored by the engine alone.
//   build/bin/year_cycle_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_upkeep.h"
#include "bench_run_folder.h"

namespace {

constexpr int kVoucherLines = 100000;

struct Books {
    RunFolder run;  // the process's run folder while the books live
    QString path, pristine, journal;
    testsupport::GeneratedBooks books;

    Books() {
        testsupport::BooksSpec spec;
        spec.accounts = 300;
        spec.voucher_pages = kVoucherLines * 10 / 48;  // about 4.8 lines a page
        spec.seed = 2015;
        books = testsupport::generate_books(spec);
        if (!books.ok) std::abort();
        path = shell::year_database_path(books.folder);
        journal = run.path() + "books.journal";
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder) || !testsupport::write_journal(c, journal)) std::abort();
        c.close();
        pristine = path + ".pristine";
        if (!QFile::copy(path, pristine)) std::abort();
    }
    void restore() {
        QFile::remove(path);
        if (!QFile::copy(pristine, path)) std::abort();
        std::filesystem::remove_all(shell::set_folder_path(QStringLiteral("生成账套(2016)")).toStdString());
    }
};

Books& books() {
    static Books b;
    return b;
}

// The twelve month cycles; false when a step did not do its work.
bool year_cycle(const Books& b) {
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) return false;
    g_operator_name = QStringLiteral("王记账");
    g_carry_forward_two_vouchers = 1;
    g_carry_forward_auto_post = 1;
    for (int month = 1; month <= 12; ++month) {
        platform::text::ole_from_ymd(2015, month, 1, g_current_period);
        if (!vouchers::set_month_audit(c, 2015, month, QStringLiteral("李审核")).ok ||
            closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome != closing::PostingOutcome::Posted ||
            closing::generate_profit_loss_vouchers(c, closing::carry_forward_run_of_login({})).outcome ==
                closing::CarryForwardOutcome::Failed ||
            closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome != closing::PostingOutcome::Posted)
            return false;
        closing::ClosingRun run = closing::closing_run_of_login();
        run.year_end = true;
        run.set_folder = b.books.folder;
        if (closing::close_month(c, run).outcome != closing::ClosingOutcome::Closed) return false;
    }
    return true;
}

// The floor of the ledger's storage: the year's voucher lines written into
// 明细账 with its indexes by the engine alone, one statement in one
// transaction, in the order posting writes them; no reading into the
// program, no marker rows, no other table.
bool store_lines_only(const Books& b) {
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) return false;
    QString lines;
    for (int i = 1; i <= 7; ++i)
        lines += QStringLiteral("%1select 日期 as d,月编号 as n,页号 as p,%2 as k,摘要%2 as s,科目%2 as a,"
                                "iif(贷方金额%2<>0,0,数量%2) as qd,借方金额%2 as jf,iif(贷方金额%2<>0,数量%2,0) as qc,"
                                "贷方金额%2 as df from 凭证库 where 科目%2<>''")
                     .arg(i == 1 ? QString() : QStringLiteral(" union all "))
                     .arg(i);
    const QByteArray sql = (QStringLiteral("begin; insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) "
                                           "select d,n,s,a,qd,jf,qc,df from (") +
                            lines + QStringLiteral(") order by d,n,p,k; commit;"))
                               .toUtf8();
    return sqlite3_exec(c.handle(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct Measured {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

// Runs `work` in a child process (its exit status 0 on success).
template <typename Work>
Measured in_child(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peak_kib = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

bool exec_program(const char* program, const QString& journal) {
    const QByteArray file = QFile::encodeName(journal);
    execlp(program, program, "-f", file.constData(), "bal", static_cast<char*>(nullptr));
    return false;
}

void report(benchmark::State& state, const Measured& m) {
    if (!m.ok) state.SkipWithError("the run failed");
    state.SetIterationTime(m.seconds);
    state.counters["peak_rss_kib"] = static_cast<double>(m.peak_kib);
    state.counters["voucher_lines"] = books().books.lines;
}

void BM_OurYearCycle(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) {
        b.restore();
        report(state, in_child([&] { return year_cycle(b); }));
    }
}
void BM_StoreLinesOnly(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) {
        b.restore();
        report(state, in_child([&] { return store_lines_only(b); }));
    }
}
void BM_HledgerBal(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) report(state, in_child([&] { return exec_program("hledger", b.journal); }));
}
void BM_LedgerBal(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) report(state, in_child([&] { return exec_program("ledger", b.journal); }));
}
BENCHMARK(BM_OurYearCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StoreLinesOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HledgerBal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LedgerBal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
