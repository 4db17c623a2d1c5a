// The data layer against raw SQLite on the same work: 100,000 inserts (one
// transaction) and one grouped sum over them, each run on a fresh file.
// And the compensated sum() of every connection against SQLite's built-in
// one: the same grouped sum over 1,000,000 ledger rows, on a connection with
// the program's functions and on one without.
//   build/bin/db_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QStringBuilder>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "platform/db/jet_functions.h"
#include "shell/db_access.h"

namespace {

// The number of rows inserted by each iteration of Layer and of RawSqlite.
constexpr int kRows = 100000;
constexpr const char* kPassword = "123456789";
// Both text columns use the GBK collation. Any raw connection that reads or writes them has to
// register gbk_collation first, which is why the raw paths below call sqlite3_create_collation.
constexpr const char* kSchema =
    "CREATE TABLE 明细账 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 凭证日期 DATE, 凭证编号 INTEGER DEFAULT 0,"
    " 摘要 TEXT COLLATE GBK DEFAULT '', 科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0,"
    " 贷方 DOUBLE DEFAULT 0);"
    "CREATE INDEX 明细账科目 ON 明细账(科目, 凭证日期);";
constexpr const char* kSum = "select 科目,sum(借方) as s from 明细账 group by 科目";

// Builds the empty, schema-only file once. fresh() removes the work file before copying, because
// QFile::copy does not overwrite an existing file, so each iteration starts from an empty ledger.
struct Files {
    QTemporaryDir dir;
    QString empty = dir.path() + "/empty.vk";
    QString work = dir.path() + "/work.vk";
    Files() { platform::db::create_database_from_sql(empty, kSchema, kPassword); }
    void fresh() {
        QFile::remove(work);
        QFile::copy(empty, work);
    }
};
Files& files() {
    static Files f;
    return f;
}

// The file copy is left out of the timing. Opening the connection, the 100,000 inserts and the
// grouped read are all timed.
void Layer(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files().fresh();
        state.ResumeTiming();
        shell::Connection c;
        c.open(files().work, kPassword);
        {
            shell::Transaction t(c);
            // Each row is a separately built statement text, so the time includes handling 100,000
            // distinct statements. The amount is written with up to 15 significant digits; for
            // example, i = 3 gives "4.5".
            for (int i = 0; i < kRows; ++i)
                shell::execute_sql(c, u"insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values(#2015-3-5#," %
                                          QString::number(i) % u",'销售商品','应收账款\\客户" %
                                          QString::number(i % 50) % u"'," % QString::number(i * 1.5, 'g', 15) %
                                          u",0)");
            // The commit happens inside the block, before the recordset is opened, so the read
            // sees every inserted row.
            t.commit();
        }
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs, kSum);
        // Every group's sum is added into total, so the query's result is used and DoNotOptimize
        // has a value to keep.
        for (; !rs.eof(); rs.move_next()) {
            double s = 0;
            rs.read_double("s", s);
            total += s;
        }
    }
    benchmark::DoNotOptimize(total);
}

// The same rows as Layer, built as text and prepared, stepped and finalized one by one, with no
// parameter binding, so both sides handle 100,000 separate statements.
void RawSqlite(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files().fresh();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(files().work).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
        // The journal mode and sync level are set explicitly. BEGIN IMMEDIATE takes the write lock
        // before the first insert, and all rows share one transaction, as in Layer.
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr,
                     nullptr);
        for (int i = 0; i < kRows; ++i) {
            char sql[256];
            std::snprintf(sql, sizeof sql,
                          "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) "
                          "values('2015-03-05',%d,'销售商品','应收账款\\客户%d',%.15g,0)",
                          i, i % 50, i * 1.5);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select 科目,sum(借方) as s from 明细账 group by 科目 order by 科目", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_double(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    benchmark::DoNotOptimize(total);
}

// 1,000,000 ledger rows over 500 accounts, two-decimal amounts up to 2e8.
constexpr int kBigRows = 1000000;
constexpr const char* kGroupedSum = "select 科目,sum(借方) as s from 明细账 group by 科目";

// Builds the million-row file once, on first call, through the static initializer. The static
// temporary directory keeps the file until the process exits.
const QString& big_ledger() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + "/big.vk";
        platform::db::create_database_from_sql(p, kSchema, kPassword);
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
        // Durability is turned off here, because this build is never timed and the file is
        // temporary.
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) "
                           "values('2015-03-05',?,'销售商品',?,?,0)",
                           -1, &st, nullptr);
        // A fixed seed gives the same ledger on every run. Amounts are 1 to 20,000,000,000 cents
        // divided by 100, so from 0.01 to 200,000,000.00, spread over 500 account names.
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<long long> cents(1, 20'000'000'000);
        std::uniform_int_distribution<int> account(0, 499);
        for (int i = 0; i < kBigRows; ++i) {
            const std::string name = "应收账款\\客户" + std::to_string(account(rng));
            sqlite3_bind_int(st, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the text, because name is destroyed at the end of
            // each loop pass.
            sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, static_cast<double>(cents(rng)) / 100);
            sqlite3_step(st);
            // The one prepared insert is reset and reused for every row instead of being prepared
            // again.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// One query on one connection, with the program's functions (the
// compensated sum) or with SQLite's own sum().
void run_sum(benchmark::State& state, bool compensated, const char* sql) {
    sqlite3* db = nullptr;
    // The connection is opened once, outside the loop, so only preparing and stepping the query
    // are timed.
    sqlite3_open_v2(QFile::encodeName(big_ledger()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The compensated path registers the program's functions on the connection. The built-in path
    // registers only the GBK collation that the schema's 科目 column needs.
    if (compensated) platform::db::register_jet_functions(db);
    else sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The sum is read from the last column, so one loop serves both the grouped query (two
            // columns) and the column sum (one column).
            total += sqlite3_column_double(st, sqlite3_column_count(st) - 1);
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    // kAvgIterations divides by the iteration count, so the counter shows rows per query: up to
    // 500 for the grouped sum and 1 for the column sum.
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(total);
}
void GroupedSumBuiltin(benchmark::State& state) { run_sum(state, false, kGroupedSum); }
void GroupedSumCompensated(benchmark::State& state) { run_sum(state, true, kGroupedSum); }
// The whole column in one sum: the adding is a larger share of the work.
constexpr const char* kColumnSum = "select sum(借方) from 明细账";
void ColumnSumBuiltin(benchmark::State& state) { run_sum(state, false, kColumnSum); }
void ColumnSumCompensated(benchmark::State& state) { run_sum(state, true, kColumnSum); }

}  // namespace

// Iteration counts are fixed, so each full-table query runs a set number of times rather than
// until the timer settles.
BENCHMARK(GroupedSumBuiltin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GroupedSumCompensated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ColumnSumBuiltin)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ColumnSumCompensated)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Layer)->Unit(benchmark::kMillisecond)->Iterations(5);
