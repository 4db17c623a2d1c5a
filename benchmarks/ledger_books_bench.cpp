// The journal, the quantity ledger and the multi-column ledger on a detail
// ledger of 1,000,000 rows: generated books whose 明细账 is filled with rows
// of every leaf account and, for 库存现金 (journal) and a stock item (quantity
// ledger), 50,000 rows each with month totals; a parent with 150 credit
// sub-accounts gets 50,000 rows over the year. Each iteration reads, builds
// and folds the page and writes it into a data source.
//   build/bin/ledger_books_bench
#include <benchmark/benchmark.h>

#include <QString>
#include <sqlite3.h>

#include <cstdlib>

#include "bench_run_folder.h"
#include "books/ledger_books.h"
#include "books/windows/ledger_grid.h"
#include "platform/grid/data_source.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"

namespace {

constexpr int kLedgerRows = 1000000;
constexpr int kAccountRows = 50000;
constexpr int kSubAccounts = 150;

// Runs the whole script through sqlite3_exec, which may hold several statements. On failure it
// prints SQLite's message, or "?" when there is none, to stderr and returns false; each caller
// then aborts.
bool run_sql(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.toStdString().c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) fprintf(stderr, "%s\n", error ? error : "?");
    sqlite3_free(error);
    return ok;
}

// 50,000 rows of one account over the year and the totals of each month.
QString account_rows(const QString& account, bool quantities) {
    // Placeholders: %1 is the account, %2 is kAccountRows and %3 is the quantity. A "%" followed
    // by a space, as in "x % 3", is not a placeholder. Integer division spreads the days: x=1
    // gives day 0, x=25000 gives day 167 and x=50000 gives day 334, which is 2015-12-01. Every
    // third row is a credit of 200.75, the rest are debits of 120.5. The totals give 11 months
    // times 2 texts, 22 rows, each on the last day of January to November, so each call adds
    // 50,022 rows.
    return QStringLiteral(R"(
        INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
          WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < %2)
          SELECT date('2015-01-01', '+' || (x * 334 / %2) || ' days'), x % 400 + 1, '收付', '%1',
                 CASE WHEN x % 3 = 0 THEN 0 ELSE %3 END, CASE WHEN x % 3 = 0 THEN 0 ELSE 120.5 END,
                 CASE WHEN x % 3 = 0 THEN %3 ELSE 0 END, CASE WHEN x % 3 = 0 THEN 200.75 ELSE 0 END
          FROM n;
        INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
          WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM m WHERE k < 11)
          SELECT date('2015-01-01', '+' || k || ' months', '-1 day'), 9999, s.t, '%1', 0, 1000, 0, 500
          FROM m, (SELECT '本月合计' AS t UNION ALL SELECT '本年累计') s ORDER BY k, s.t DESC;)")
        .arg(account)
        .arg(kAccountRows)
        .arg(quantities ? 2 : 0);
}

// Built once on first use by books(), and shared by every benchmark in this file.
struct Books {
    RunFolder run;
    testsupport::GeneratedBooks books;
    // Page templates. Each iteration copies rows from one of them into a fresh data source, so no
    // iteration sees the output of an earlier one.
    platform::grid::DataSource journal, quantity, multi;

    Books() {
        testsupport::BooksSpec spec;
        spec.accounts = 1000;
        spec.voucher_pages = 10;
        books = testsupport::generate_books(spec);
        if (!books.ok) std::abort();
        shell::Connection c;
        if (!shell::connect_data_set(c, books.folder)) std::abort();
        sqlite3* db = c.handle();
        // Everything up to COMMIT runs as one transaction in a single run_sql call, so a failure
        // aborts before any row counting.
        QString sql = QStringLiteral("BEGIN;");
        // The 多栏测试 parent takes credit balances. The stock item has 数量 set to 1, which the
        // quantity ledger benchmark reads.
        sql += QStringLiteral(
            "INSERT INTO 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,数量) "
            "VALUES('9990','多栏测试','','负债类','贷',0,0),('9991','多栏测试存货','','资产类','借',0,1);");
        // In this ordinary literal "\\" becomes one backslash, matching the raw strings below. For
        // example, x=1 gives code 9990101 and name 多栏测试\项目101, and x=150 gives 项目250.
        sql += QStringLiteral(
                   "INSERT INTO 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < %1) "
                   "SELECT '9990' || (100 + x), '多栏测试\\项目' || (100 + x), '多栏测试', '负债类', '贷', 1 FROM n;")
                   .arg(kSubAccounts);
        // The cash account gets quantity 0; the stock item below gets quantity 2 on every row.
        sql += account_rows(QStringLiteral("库存现金"), false);
        sql += account_rows(QStringLiteral("多栏测试存货"), true);
        // Rows go to 项目(101 + x % 150): x=1 gives 项目102, x=149 gives 项目250 and x=150 gives 项目101,
        // so each of the 150 sub-accounts gets rows. Every fourth row is a debit of 50. The month
        // totals add 11 × 150 × 2 = 3,300 rows.
        sql += QStringLiteral(R"(
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < %1)
              SELECT date('2015-01-01', '+' || (x * 334 / %1) || ' days'), x % 400 + 1, '计提',
                     '多栏测试\项目' || (101 + x % %2), 0, CASE WHEN x % 4 = 0 THEN 50 ELSE 0 END, 0,
                     CASE WHEN x % 4 = 0 THEN 0 ELSE 80.5 END
              FROM n;
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM m WHERE k < 11),
                             a(y) AS (SELECT 1 UNION ALL SELECT y+1 FROM a WHERE y < %2)
              SELECT date('2015-01-01', '+' || k || ' months', '-1 day'), 9999, s.t, '多栏测试\项目' || (100 + y),
                     0, 100, 0, 300
              FROM m, a, (SELECT '本月合计' AS t UNION ALL SELECT '本年累计') s;)")
                   .arg(kAccountRows)
                   .arg(kSubAccounts);
        sql += QStringLiteral("COMMIT;");
        if (!run_sql(db, sql)) std::abort();
        // Counted after the account rows so that the filler below tops the table up to exactly
        // kLedgerRows.
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM 明细账", -1, &count, nullptr);
        sqlite3_step(count);
        const int existing = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        // The rest of the million on the other leaves.
        const QString rest = QStringLiteral(R"(
            BEGIN;
            CREATE TEMP TABLE leaves AS SELECT 科目名称 AS name FROM 会计科目 a WHERE 科目名称 NOT LIKE '多栏测试%%'
              AND 科目名称 <> '库存现金' AND NOT EXISTS (SELECT 1 FROM 会计科目 b WHERE b.上级科目=a.科目名称);
            INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
              WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < %1)
              SELECT date('2015-01-01', '+' || (x % 334) || ' days'), x % 400 + 1, '往来',
                     (SELECT name FROM leaves WHERE rowid = x % (SELECT count(*) FROM leaves) + 1),
                     0, CASE WHEN x % 2 = 0 THEN 100.25 ELSE 0 END, 0, CASE WHEN x % 2 = 1 THEN 100.25 ELSE 0 END
              FROM n;
            COMMIT;)").arg(kLedgerRows - existing);
        if (!run_sql(db, rest)) std::abort();
        c.close();
        // A failure to load any of the three templates aborts.
        const QString dir = QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/report/";
        if (!journal.load_file(dir + "日记账页.grd") || !quantity.load_file(dir + "数量账页.grd") ||
            !multi.load_file(dir + "多栏账页.grd"))
            std::abort();
    }
};

Books& books() {
    static Books b;
    return b;
}

// Covers the whole of 2015, with the page starting on the first day of start_month. The period is
// the year's last day.
books::BookRequest request(const QString& account, int start_month) {
    books::BookRequest r;
    r.account = account;
    platform::text::ole_from_ymd(2015, 1, 1, r.year_first_day);
    platform::text::ole_from_ymd(2015, start_month, 1, r.start);
    platform::text::ole_from_ymd(2015, 12, 31, r.end);
    r.period = r.end;
    return r;
}

// The connection is opened once, outside the loop, so only the build and the write are timed.
// Start month 1 means no months are folded before the page.
void BM_Journal(benchmark::State& state) {
    Books& b = books();
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) std::abort();
    int rows = 0;
    for (auto _ : state) {
        platform::grid::DataSource ds;
        ds.append_rows_of(b.journal);
        books::PageLook look;
        look.period_column = 7;
        books::write_book_page(ds, books::build_journal_ledger(c, request(QStringLiteral("库存现金"), 1)), look);
        rows = ds.row_count();
    }
    state.counters["page_rows"] = rows;
}
BENCHMARK(BM_Journal)->Unit(benchmark::kMillisecond)->Iterations(5);

// Direction column turned off and period in column 6, for the quantity page template.
void BM_QuantityLedger(benchmark::State& state) {
    Books& b = books();
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) std::abort();
    int rows = 0;
    for (auto _ : state) {
        platform::grid::DataSource ds;
        ds.append_rows_of(b.quantity);
        books::PageLook look;
        look.period_column = 6;
        look.direction_column = false;
        books::write_book_page(ds, books::build_quantity_ledger(c, request(QStringLiteral("多栏测试存货"), 1)),
                               look);
        rows = ds.row_count();
    }
    state.counters["page_rows"] = rows;
}
BENCHMARK(BM_QuantityLedger)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MultiColumnLedger(benchmark::State& state) {
    Books& b = books();
    shell::Connection c;
    if (!shell::connect_data_set(c, b.books.folder)) std::abort();
    books::MultiColumnRequest r;
    // Only the BookRequest part is assigned; the other MultiColumnRequest fields keep their
    // defaults.
    static_cast<books::BookRequest&>(r) = request(QStringLiteral("多栏测试"), 1);
    int rows = 0, columns = 0;
    for (auto _ : state) {
        platform::grid::DataSource ds;
        ds.append_rows_of(b.multi);
        const books::MultiColumnPage page = books::build_multi_column_ledger(c, r);
        // With Arg 0 the template rows are still copied each iteration, but the counters come from
        // the built page.
        if (state.range(0) == 0) {  // the page texts only
            rows = int(page.rows.size());
            columns = page.columns();
            continue;
        }
        books::insert_multi_column_headings(ds, page.debit_headings, page.credit_headings, 300);
        books::PageLook look;
        look.period_column = 1;
        books::write_book_page(ds, page, look);
        rows = ds.row_count();
        columns = ds.column_count();
    }
    // Counters hold the values from the last iteration.
    state.counters["page_rows"] = rows;
    state.counters["columns"] = columns;
}
// Arg 0: read and built; 1: written into the grid too.
BENCHMARK(BM_MultiColumnLedger)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
