// The trend curves and the unit-price curve over a chain of ten year data
// sets, each made by the books generator with 3,000 voucher pages started in
// April and closed by the program's own month end from April to December
// (90 points over the chain). One iteration of a curve set opens every year
// read-only, runs the set's queries and works out the points; the unit-price
// build reads the purchase lines of the material with the most of them.
//   build/bin/curves_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/db/sql_error_box.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/trend_curves.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"

namespace {

constexpr int kFirstYear = 2010;
constexpr int kYears = 10;
const QString kSet = QStringLiteral("曲线基准");

struct Chain {
    RunFolder folder;
    QString material;  // the material bought most often over the chain
    Chain() {
        for (int k = 0; k < kYears; ++k) {
            testsupport::BooksSpec spec;
            spec.year = kFirstYear + k;
            spec.start_month = 4;
            spec.set_name = kSet;
            spec.voucher_pages = 3000;
            spec.audited = true;
            spec.closed_months = 9;
            spec.seed = unsigned(k + 1);
            const auto made = testsupport::generate_books(spec);
            if (!made.ok) {
                fprintf(stderr, "%s\n", qPrintable(made.error));
                std::abort();
            }
        }
        g_set_base_name = kSet;
        g_first_chain_year = kFirstYear;
        g_set_year = kFirstYear + kYears - 1;
        g_electricity_account_condition = QStringLiteral("科目='生产成本'");
        g_wage_account_condition = QStringLiteral("科目='应付职工薪酬'");
        shell::Connection c;
        if (!shell::connect_data_set(c, shell::year_folder(kSet, g_set_year))) std::abort();
        shell::Recordset rs(c);
        rs.open(QStringLiteral("select 科目, count(*) as n from 明细账 where 科目 like '原材料%' and 借方>0 and 数量借<>0 "
                               "and 摘要<>'本月合计' and 摘要<>'本年累计' group by 科目 order by n desc"));
        rs.read_text(QStringLiteral("科目"), material);
        if (material.isEmpty()) std::abort();
    }
};

Chain& chain() {
    static Chain c;
    return c;
}

void BM_TrendCurvesTenYears(benchmark::State& state) {
    chain();
    const int set = int(state.range(0));
    shell::Connection c;
    for (auto _ : state) {
        const statements::TrendCurves t = statements::build_trend_curves(c, set, 1);
        // the generated books have no production: set 2 finds no month of 生产成本
        if (t.too_many_points || (set != 2 && t.points != 90) || !platform::db::last_sql_error_text().isEmpty())
            std::abort();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TrendCurvesTenYears)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PriceCurveTenYears(benchmark::State& state) {
    const QString material = chain().material;
    shell::Connection c;
    for (auto _ : state) {
        const statements::PriceCurve p = statements::build_price_curve(c, material);
        if (p.lines == 0 || !platform::db::last_sql_error_text().isEmpty()) std::abort();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PriceCurveTenYears)->Unit(benchmark::kMillisecond);

}  // namespace
