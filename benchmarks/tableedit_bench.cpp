// The table editor on big tables: converting every cell of a 10,000 × 10
// table between simplified and traditional forms (every text distinct, so
// nothing is converted only once), and showing a table file of 100,000
// records through the database provider.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/db/table_file.h"
#include "platform/grid/data_source.h"
#include "tableedit/windows/database_provider.h"
#include "tableedit/windows/table_commands.h"

using namespace platform::grid;
using platform::db::TableFile;
namespace field_type = platform::db::field_type;

namespace {

void fill(DataSource& ds) {
    ds.reset(10000, 10);
    for (int r = 1; r <= 10000; ++r)
        for (int c = 1; c <= 10; ++c) ds.set_text(r, c, QStringLiteral("资产负债表第%1行%2列应收账款").arg(r).arg(c));
}

void BM_ConvertAllCells(benchmark::State& state) {
    DataSource ds;
    int code = 1;
    for (auto _ : state) {
        state.PauseTiming();
        fill(ds);
        state.ResumeTiming();
        tableedit::convert_cells(ds, code);
        benchmark::DoNotOptimize(ds.text(10000, 10));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ConvertAllCells)->Unit(benchmark::kMillisecond);

// A table file of 100,000 records: 编号, 名称, 数量, 单价, 备注.
QString make_table_file(const QTemporaryDir& dir) {
    const QString path = dir.path() + "/big.qdb";
    TableFile::create(path, {{"编号", field_type::kInteger}, {"名称", field_type::kText}, {"数量", field_type::kInteger},
                             {"单价", field_type::kReal}, {"备注", field_type::kText}});
    // Filled in one statement through SQLite directly: only the reading is measured.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                 "INSERT INTO table_data SELECT i, '物品' || i, i % 97, i * 0.25, '库房' || (i % 7) FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_OpenTableFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = make_table_file(dir);
    tableedit::DatabaseProvider provider;
    provider.file_name = path;
    for (auto _ : state) {
        DataSource* ds = provider.connect_file();
        if (!ds || ds->row_count() != 100001) state.SkipWithError("the table file did not open");
        provider.disconnect_file();
    }
}
BENCHMARK(BM_OpenTableFile)->Unit(benchmark::kMillisecond);

}  // namespace
