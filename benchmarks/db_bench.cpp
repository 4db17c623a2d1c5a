// The data layer against raw SQLite on the same work: 100,000 inserts (one
// transaction) and one grouped sum over them, each run on a fresh file.
//   build/bin/db_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QStringBuilder>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "platform/db/jet_functions.h"
#include "shell/db_access.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kPassword = "123456789";
constexpr const char* kSchema =
    "CREATE TABLE 明细账 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 凭证日期 DATE, 凭证编号 INTEGER DEFAULT 0,"
    " 摘要 TEXT COLLATE GBK DEFAULT '', 科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0,"
    " 贷方 DOUBLE DEFAULT 0);"
    "CREATE INDEX 明细账科目 ON 明细账(科目, 凭证日期);";
constexpr const char* kSum = "select 科目,sum(借方) as s from 明细账 group by 科目";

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
            for (int i = 0; i < kRows; ++i)
                shell::execute_sql(c, u"insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values(#2015-3-5#," %
                                          QString::number(i) % u",'销售商品','应收账款\\客户" %
                                          QString::number(i % 50) % u"'," % QString::number(i * 1.5, 'g', 15) %
                                          u",0)");
            t.commit();
        }
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs, kSum);
        for (; !rs.eof(); rs.move_next()) {
            double s = 0;
            rs.read_double("s", s);
            total += s;
        }
    }
    benchmark::DoNotOptimize(total);
}

void RawSqlite(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files().fresh();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(files().work).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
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

}  // namespace

BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Layer)->Unit(benchmark::kMillisecond)->Iterations(5);
