// Posting a month of about 20,000 audited voucher lines into a detail ledger
// of 1,000,000 rows: generated books (1,000 added accounts, every voucher in
// December) whose ledger is filled with rows of the earlier months, every
// leaf account with its opening row. Each
// iteration posts the same month on a fresh copy of the file; the copy is
// not timed.
//   build/bin/posting_bench
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>

#include "closing/posting.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"
#include "bench_sql.h"

namespace {

constexpr int kLedgerRows = 1000000;
constexpr int kPages = 4600;

struct Books {
    RunFolder run;  // the process's run folder while the books live
    QString path, pristine;
    testsupport::GeneratedBooks books;
    int ledger_rows = 0;

    Books() {
        testsupport::BooksSpec spec;
        spec.start_month = 12;
        spec.accounts = 1000;
        spec.voucher_pages = kPages;
        spec.audited = true;
        books = testsupport::generate_books(spec);
        if (!books.ok) std::abort();
        path = shell::year_database_path(books.folder);
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder)) std::abort();
        // Rows of January to November spread over the leaf accounts.
        const char* fill = R"(
            BEGIN;
            CREATE TEMP TABLE leaves AS SELECT 科目名称 AS name FROM 会计科目 a
              WHERE NOT EXISTS (SELECT 1 FROM 会计科目 b WHERE b.上级科目=a.科目名称);
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              SELECT '2015-01-01', 9999, '年初余额', name, 0, 0, 0, 0 FROM leaves
              WHERE NOT EXISTS (SELECT 1 FROM 明细账 WHERE 科目=name AND 摘要='年初余额');
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < ?1)
              SELECT date('2015-01-01', '+' || (x % 334) || ' days'), x % 400 + 1, '往来',
                     (SELECT name FROM leaves WHERE rowid = x % (SELECT count(*) FROM leaves) + 1),
                     0, CASE WHEN x % 2 = 0 THEN 100.25 ELSE 0 END, 0, CASE WHEN x % 2 = 1 THEN 100.25 ELSE 0 END
              FROM n;
            COMMIT;)";
        const int existing = count_of(c.handle(), "SELECT count(*) FROM 明细账");
        raw(c.handle(), QString::fromUtf8(fill).replace("?1", QString::number(kLedgerRows - existing)).toStdString().c_str());
        ledger_rows = kLedgerRows;
        c.close();
        pristine = path + ".pristine";
        if (!QFile::copy(path, pristine)) std::abort();
        g_operator_name = QStringLiteral("王记账");
        platform::text::ole_from_ymd(2015, 12, 1, g_current_period);
    }
};

Books& books() {
    static Books b;
    return b;
}

void BM_PostMonth(benchmark::State& state) {
    Books& b = books();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(b.path);
        if (!QFile::copy(b.pristine, b.path)) std::abort();
        shell::Connection c;
        if (!shell::connect_data_set(c, b.books.folder)) std::abort();
        state.ResumeTiming();
        const closing::PostingResult r = closing::post_audited_vouchers(c, closing::posting_run_of_login());
        state.PauseTiming();
        if (r.outcome != closing::PostingOutcome::Posted) std::abort();
        rows = r.rows;
        c.close();
        state.ResumeTiming();
    }
    state.counters["lines_posted"] = rows;
    state.counters["pages"] = b.books.pages;
    state.counters["ledger_rows_before"] = b.ledger_rows;
}
BENCHMARK(BM_PostMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
