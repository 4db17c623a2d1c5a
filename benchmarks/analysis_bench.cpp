// The analysis window's product margins over big books: 1,000,000 ledger
// rows (eleven closed months of posted lines with their marker rows, as
// posting and closing write them, sales lines with quantities) on the
// generated chart of 2,000 added accounts.
//   BM_MarginTableBuild: 报表临时1 rebuilt and read by margin rate, as the
//     first visit of the tab "(三)哪个产品最赚钱" does;
//   BM_MarginTableRead: a later visit, which only reads the table sorted.
//   build/bin/analysis_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>


#include <cstdlib>

#include "bench_run_folder.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "statements/analysis_lists.h"
#include "support/books_generator.h"
#include "bench_sql.h"

namespace {

constexpr int kLedgerRows = 1000000;
constexpr int kClosedMonths = 11;
constexpr int kYear = 2015;

struct Books {
    RunFolder folder;
    shell::Connection c;
    QStringList leaves;
    int products = 0;

    Books() {
        testsupport::BooksSpec spec;
        spec.set_name = QStringLiteral("分析基准");
        spec.accounts = testsupport::kMaxGeneratedAccounts;
        spec.voucher_pages = 10;
        const auto made = testsupport::generate_books(spec);
        if (!made.ok || !shell::connect_data_set(c, made.folder)) std::abort();
        read_leaves();
        // Sales on the revenue accounts carry a quantity.
        ClosedMonths fill;
        fill.rows = kLedgerRows;
        fill.months = kClosedMonths;
        fill.year = kYear;
        fill.sold = [](const QString& a) { return a.startsWith(QStringLiteral("主营业务收入\\")); };
        fill_closed_months(c.handle(), leaves, fill);
        platform::text::ole_from_ymd(kYear, 12, 1, g_current_period);
        g_amount_decimals = 2;
    }

    void read_leaves() {
        shell::Recordset rs(c);
        rs.open(QStringLiteral("select 科目名称 from 会计科目 a where not exists "
                               "(select 1 from 会计科目 s where s.上级科目=a.科目名称)"));
        for (; !rs.eof(); rs.move_next()) {
            QString name;
            rs.read_text(QStringLiteral("科目名称"), name);
            leaves << name;
            if (name.startsWith(QStringLiteral("主营业务收入\\"))) ++products;
        }
    }
};

Books& books() {
    static Books b;
    return b;
}

void BM_MarginTableBuild(benchmark::State& state) {
    Books& b = books();
    size_t lines = 0;
    for (auto _ : state) {
        g_margin_table_built = 0;
        lines = statements::margin_list(b.c, statements::MarginOrder::Rate).size();
    }
    if (lines == 0) state.SkipWithError("no products listed");
    state.counters["products"] = double(lines);
}
BENCHMARK(BM_MarginTableBuild)->Unit(benchmark::kMillisecond);

void BM_MarginTableRead(benchmark::State& state) {
    Books& b = books();
    g_margin_table_built = 0;
    statements::margin_list(b.c, statements::MarginOrder::Rate);
    for (auto _ : state) benchmark::DoNotOptimize(statements::margin_list(b.c, statements::MarginOrder::Profit));
}
BENCHMARK(BM_MarginTableRead)->Unit(benchmark::kMillisecond);

}  // namespace

