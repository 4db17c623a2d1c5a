// The detail ledger of one account with 50,000 rows in a detail ledger of
// 1,000,000 rows: generated books whose 明细账 is filled with posted rows of
// every leaf account and, for 库存现金, 50,000 rows with month totals. Each
// iteration reads the account's rows, builds the page, folds the months
// before the start month (January or June) and writes the page into a data
// source.
//   build/bin/ledger_bench
#include <benchmark/benchmark.h>

#include <QString>
#include <sqlite3.h>

#include <cstdlib>

#include "bench_run_folder.h"
#include "books/ledger_page.h"
#include "books/windows/ledger_grid.h"
#include "platform/grid/data_source.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"

namespace {

constexpr int kLedgerRows = 1000000;
constexpr int kAccountRows = 50000;

struct Books {
    RunFolder run;
    testsupport::GeneratedBooks books;
    platform::grid::DataSource templ;

    Books() {
        testsupport::BooksSpec spec;
        spec.accounts = 1000;
        spec.voucher_pages = 10;
        books = testsupport::generate_books(spec);
        if (!books.ok) std::abort();
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder)) std::abort();
        // 库存现金: posted rows spread over the year, the totals of every month.
        const char* fill = R"(
            BEGIN;
            CREATE TEMP TABLE leaves AS SELECT 科目名称 AS name FROM 会计科目 a
              WHERE 科目名称 <> '库存现金' AND NOT EXISTS (SELECT 1 FROM 会计科目 b WHERE b.上级科目=a.科目名称);
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < ?2)
              SELECT date('2015-01-01', '+' || (x * 334 / ?2) || ' days'), x % 400 + 1, '现金收付', '库存现金',
                     0, CASE WHEN x % 3 = 0 THEN 0 ELSE 120.5 END, 0, CASE WHEN x % 3 = 0 THEN 200.75 ELSE 0 END
              FROM n;
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM m WHERE k < 11)
              SELECT date('2015-01-01', '+' || k || ' months', '-1 day'), 9999, s.t, '库存现金', 0, 1000, 0, 500
              FROM m, (SELECT '本月合计' AS t UNION ALL SELECT '本年累计') s ORDER BY k, s.t DESC;
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < ?1)
              SELECT date('2015-01-01', '+' || (x % 334) || ' days'), x % 400 + 1, '往来',
                     (SELECT name FROM leaves WHERE rowid = x % (SELECT count(*) FROM leaves) + 1),
                     0, CASE WHEN x % 2 = 0 THEN 100.25 ELSE 0 END, 0, CASE WHEN x % 2 = 1 THEN 100.25 ELSE 0 END
              FROM n;
            COMMIT;)";
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(c.handle(), "SELECT count(*) FROM 明细账", -1, &count, nullptr);
        sqlite3_step(count);
        const int existing = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        const std::string sql = QString::fromUtf8(fill)
                                    .replace("?1", QString::number(kLedgerRows - existing - kAccountRows - 22))
                                    .replace("?2", QString::number(kAccountRows))
                                    .toStdString();
        if (sqlite3_exec(c.handle(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        c.close();
        if (!templ.load_file(QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/report/三栏账页.grd")) std::abort();
    }
};

Books& books() {
    static Books b;
    return b;
}

void BM_DetailLedgerPage(benchmark::State& state) {
    Books& b = books();
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) std::abort();
    books::ThreeColumnRequest request;
    request.account = QStringLiteral("库存现金");
    platform::text::ole_from_ymd(2015, 1, 1, request.year_first_day);
    platform::text::ole_from_ymd(2015, int(state.range(0)), 1, request.start);
    platform::text::ole_from_ymd(2015, 12, 31, request.end);
    request.period = request.end;
    int rows = 0;
    for (auto _ : state) {
        platform::grid::DataSource ds;
        ds.append_rows_of(b.templ);
        const books::BookPage page = books::build_three_column_page(c, request);
        books::write_book_page(ds, page, books::PageLook{});
        rows = ds.row_count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["page_rows"] = rows;
}
// From January (the whole year on the page) and from June (folded).
BENCHMARK(BM_DetailLedgerPage)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
