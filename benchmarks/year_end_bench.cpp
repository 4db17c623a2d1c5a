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
        const char* fill = R"(
            BEGIN;
            CREATE TEMP TABLE leaves AS SELECT 科目名称 AS name FROM 会计科目 a
              WHERE NOT EXISTS (SELECT 1 FROM 会计科目 b WHERE b.上级科目=a.科目名称);
            CREATE TEMP TABLE balance_leaves AS SELECT name FROM leaves
              WHERE name NOT IN (SELECT 科目名称 FROM 会计科目 WHERE 科目分类='损益类');
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              SELECT '2015-01-01', 9999, '年初余额', name, 0, 0, 0, 0 FROM leaves
              WHERE NOT EXISTS (SELECT 1 FROM 明细账 WHERE 科目=name AND 摘要='年初余额');
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < ?1)
              SELECT date('2015-01-01', '+' || (x * 330 / (?1 + 1)) || ' days'), x % 400 + 1, '往来',
                     (SELECT name FROM balance_leaves WHERE rowid = (x / 2) % (SELECT count(*) FROM balance_leaves) + 1),
                     0, CASE WHEN x % 2 = 0 THEN 100.25 ELSE 0 END, 0, CASE WHEN x % 2 = 1 THEN 100.25 ELSE 0 END
              FROM n;
            COMMIT;)";
        const int synthetic = kLedgerRows - books.lines;
        const std::string sql = QString::fromUtf8(fill).replace("?1", QString::number(synthetic)).toStdString();
        if (sqlite3_exec(c.handle(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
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
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(c.handle(), "SELECT count(*) FROM 明细账", -1, &count, nullptr);
        sqlite3_step(count);
        ledger_rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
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
