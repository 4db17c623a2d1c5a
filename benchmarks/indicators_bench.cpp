// The indicator run over a chain of ten year data sets, each made by the
// books generator with 10,000 voucher pages and posted to 100,000 ledger
// rows (eleven closed months of lines with their marker rows in 明细账 and
// 总账库). One iteration rebuilds every year's trial balance and VAT table,
// reads the figures and works out the columns and the comparison rows.
//   build/bin/indicators_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QStringList>

#include <cstdlib>

#include "platform/db/sql_error_box.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/indicators.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"
#include "bench_sql.h"

namespace {

constexpr int kFirstYear = 2010;
constexpr int kYears = 10;
constexpr int kLedgerRows = 100000;
constexpr int kPages = 10000;
constexpr int kClosedMonths = 11;
const QString kSet = QStringLiteral("指标基准");

QStringList leaf_accounts(shell::Connection& c) {
    QStringList leaves;
    shell::Recordset rs(c);
    rs.open(QStringLiteral("select 科目名称 from 会计科目 a where not exists (select 1 from 会计科目 s where s.上级科目=a.科目名称)"));
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目名称"), name);
        leaves << name;
    }
    return leaves;
}

struct Chain {
    RunFolder folder;
    Chain() {
        for (int k = 0; k < kYears; ++k) {
            testsupport::BooksSpec spec;
            spec.year = kFirstYear + k;
            spec.set_name = kSet;
            spec.voucher_pages = kPages;
            spec.seed = unsigned(k + 1);
            const auto made = testsupport::generate_books(spec);
            shell::Connection c;
            if (!made.ok || !shell::connect_data_set(c, made.folder)) std::abort();
            ClosedMonths fill;
            fill.rows = kLedgerRows;
            fill.months = kClosedMonths;
            fill.year = spec.year;
            fill.seed = unsigned(k + 7);
            fill.general_ledger = true;
            fill_closed_months(c.handle(), leaf_accounts(c), fill);
            // the last year stands in its December
            raw(c.handle(), QStringLiteral("update 基本信息 set 会计期间='%1-12-01'").arg(spec.year).toUtf8().constData());
        }
        g_set_base_name = kSet;
        g_first_chain_year = kFirstYear;
        g_set_year = kFirstYear + kYears - 1;
        g_amount_decimals = 2;
        g_electricity_account_condition = QStringLiteral("科目='生产成本'");
        g_wage_account_condition = QStringLiteral("科目='应付职工薪酬'");
    }
};

void BM_IndicatorRunTenYears(benchmark::State& state) {
    static Chain chain;
    shell::Connection c;
    for (auto _ : state) {
        const statements::IndicatorRun run = statements::compute_financial_indicators(c);
        // every year read without a failing statement, with its sales
        if (run.years.size() != size_t(kYears) || !platform::db::last_sql_error_text().isEmpty() ||
            run.years.back().rows.at(7) == QStringLiteral("0.00"))
            std::abort();
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_IndicatorRunTenYears)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
