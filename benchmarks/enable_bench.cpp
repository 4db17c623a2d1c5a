// Enabling an account set whose chart holds 2,000 accounts (100 top-level
// accounts with 19 sub-accounts each), every leaf carrying an opening balance
// and year-to-date figures, started in March; with the save and the load of
// the opening list on the same books.
//   build/bin/enable_bench
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "accounts/enable_set.h"
#include "platform/paths.h"
#include "shell/db_access.h"

namespace {

// Each top-level account has 19 children, so the chart holds 100 × (1 + 19) = 2,000 accounts.
constexpr int kTopLevel = 100;
constexpr int kChildren = 19;

// A temporary run folder with a copy of the system template as 测试(2015). Its chart is replaced and
// its opening list is filled and saved once, then shared by the three benchmarks below.
struct Books {
    QTemporaryDir dir;
    shell::Connection c;
    accounts::OpeningRows rows;

    Books() {
        platform::set_run_dir_override(dir.path() + "/");
        QDir(dir.path()).mkpath("Kvdata/data/测试(2015)");
        QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/sys/sysvnzb.vk",
                    dir.path() + "/Kvdata/data/测试(2015)/vnzb.vk");
        if (!shell::connect_data_set(c, "测试(2015)")) std::abort();
        // The template's chart is cleared first, so the chart holds only the generated accounts.
        // The basic-info row starts the set on 2015-03-01, not yet enabled.
        c.execute("delete from 会计科目");
        c.execute("insert into 基本信息(单位名称,启用日期,是否启用,科目确认) values('测试公司',#2015-3-1#,false,1)");
        shell::Transaction chart(c);
        for (int t = 0; t < kTopLevel; ++t) {
            const QString top = QStringLiteral("科目%1").arg(t);
            const QString code = QString::number(1001 + t);
            // For example, t = 0 gives top-level code "1001" with children "1001001" to "1001019",
            // each named "科目0\明细k" and with 科目0 as its parent.
            c.execute("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,科目级别) values(?,?,'','资产类',0)", {code, top});
            for (int k = 0; k < kChildren; ++k)
                c.execute("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,科目级别) values(?,?,?,'资产类',1)",
                          {code + QStringLiteral("%1").arg(k + 1, 3, 10, QChar('0')), top + "\\明细" + QString::number(k), top});
        }
        chart.commit();
        rows = accounts::load_opening_rows(c);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            // Skips rows 0, 20, 40 and so on, one in every kChildren + 1. Every other row gets a
            // balance of 1000.25 + i, on side 借 for odd i and 贷 for even i; for example, i = 1
            // gives 1001.25 on 借.
            if (i % (kChildren + 1) == 0) continue;  // top-level accounts carry no figures
            accounts::put_figures(rows[i], {2, 1000.25 + i, i % 2 ? "借" : "贷", 1, 300.5, 0, 120.75});
        }
        // The opening list is saved before any timing, so BM_EnableSet starts from saved figures.
        if (!accounts::save_opening_rows(c, rows)) std::abort();
    }
};

// A function-local static, so the books are built once and every benchmark uses the same
// connection and rows.
Books& books() {
    static Books b;
    return b;
}

void BM_EnableSet(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state)
        if (!accounts::enable_account_set(b.c, b.rows)) state.SkipWithError("enabling failed");
    state.counters["accounts"] = static_cast<double>(b.rows.size());
}
BENCHMARK(BM_EnableSet)->Unit(benchmark::kMillisecond);

void BM_SaveOpeningList(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state)
        if (!accounts::save_opening_rows(b.c, b.rows)) state.SkipWithError("saving failed");
}
BENCHMARK(BM_SaveOpeningList)->Unit(benchmark::kMillisecond);

void BM_LoadOpeningList(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) benchmark::DoNotOptimize(accounts::load_opening_rows(b.c));
}
BENCHMARK(BM_LoadOpeningList)->Unit(benchmark::kMillisecond);

}  // namespace

