// The fixed-asset register with 5,000 cards on 40 expense accounts, in
// generated books of a year:
//   build/bin/assets_bench
// Targets: filling the depreciation list under 0.5 s, the month's run
// (voucher and cards advanced) under 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_run_folder.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "stock_assets/asset_cards.h"
#include "stock_assets/windows/depreciation_window.h"
#include "support/books_generator.h"

namespace {

using namespace stock_assets;

// Card i has original value 10000 + i, so the values run from 10,001 to 15,000.
constexpr int kCards = 5000;

// Built on first call, after the run folder it depends on. The books are returned by value, and
// the cards are written into them through a temporary connection.
const testsupport::GeneratedBooks& books() {
    static RunFolder folder;
    static testsupport::GeneratedBooks b = [] {
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("资产基准");
        s.voucher_pages = 2000;
        testsupport::GeneratedBooks g = testsupport::generate_books(s);
        if (!g.ok) std::abort();
        shell::Connection c;
        if (!shell::connect_data_set(c, g.folder)) std::abort();
        shell::Transaction t(c);
        // All 5,000 inserts commit in one transaction. For example, card 1 has value 10,001,
        // salvage 500.05, 120 months left and 79.17 a month (10001 × 0.95 / 120). Every 50th card,
        // 100 in all, is 暂停计提. Accounts cycle through 制造费用\折旧0 to 39 by i % 40.
        for (int i = 1; i <= kCards; ++i)
            c.execute(QStringLiteral("insert into 固定资产卡片(编码,资产类别,资产名称,使用部门,资产原值,净残值率,已累计折旧,"
                                     "剩余使用月数,计提属性1,计提属性2,折旧科目,预计净残值,年折旧率,月折旧额,期末账面净值) "
                                     "values(?,'生产设备类',?,'车间',?,5,0,120,?,'201512',?,?,0.095,?,?)"),
                      {201500000.0 + i, QStringLiteral("设备%1").arg(i), 10000.0 + i,
                       i % 50 == 0 ? QStringLiteral("暂停计提") : QStringLiteral("正常计提"),
                       QStringLiteral("制造费用\\折旧%1").arg(i % 40), (10000.0 + i) * 0.05,
                       (10000.0 + i) * 0.95 / 120, 10000.0 + i});
        if (!t.commit()) std::abort();
        return g;
    }();
    return b;
}

void BM_FillDepreciationList(benchmark::State& state) {
    // The window reads its state from globals, so folder, connection, role, decimals and December
    // 2015 are set before it is constructed.
    g_set_folder = books().folder;
    if (!shell::connect_current_connection()) std::abort();
    g_user_role = 1;
    g_amount_decimals = 2;
    platform::text::ole_from_ymd(2015, 12, 1, g_current_period);
    计提固定资产折旧 window;
    for (auto _ : state) window.depreciation_list_fill();
    state.counters["cards"] = kCards;
}
BENCHMARK(BM_FillDepreciationList)->Unit(benchmark::kMillisecond);

// Every iteration depreciates December 2015 on the same cards. The untimed part restores each card
// to its start state and deletes the voucher the run wrote, found by its number and 31 December,
// so the next run is not refused or shifted.
void BM_MonthRun(benchmark::State& state) {
    shell::Connection c;
    if (!shell::connect_data_set(c, books().folder)) std::abort();
    for (auto _ : state) {
        const RunResult r = run_depreciation(c, 2015, 12, QStringLiteral("张会计"));
        if (r.outcome != RunOutcome::done) std::abort();
        state.PauseTiming();
        // The cards back where they were, the voucher gone.
        c.execute(QStringLiteral("update 固定资产卡片 set 已累计折旧=0,期末账面净值=资产原值,剩余使用月数=120,"
                                 "计提属性2='201512'"));
        c.execute(QStringLiteral("delete from 凭证库 where 月编号=? and 日期=?"), {r.number, QStringLiteral("2015-12-31")});
        state.ResumeTiming();
    }
    state.counters["cards"] = kCards;
}
BENCHMARK(BM_MonthRun)->Unit(benchmark::kMillisecond);

}  // namespace
