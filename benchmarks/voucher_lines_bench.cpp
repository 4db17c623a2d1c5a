// The line rules on big books made by the books generator: a year of 20,000
// voucher pages.
//   build/bin/voucher_lines_bench
// An account's movement in the month as an account pick shows it (seven
// sums), and the moving weighted average unit cost of a stock account for
// the last voucher of a month.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/db/recordset.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_lines.h"
#include "bench_run_folder.h"

namespace {

using namespace vouchers;

struct Books {
    testsupport::GeneratedBooks made;
    Connection c;
    QString busy_account;   // the account of most lines in June
    QString stock_account;  // a stock account with quantities moved in June
    int last_june_voucher = 0;
    OleDate june = 0;
};

Books& books() {
    static RunFolder folder;
    static Books b;
    static bool made = [] {
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("凭证行基准");
        s.voucher_pages = 20000;
        b.made = testsupport::generate_books(s);
        if (!b.made.ok || !shell::connect_data_set(b.c, b.made.folder)) std::abort();
        platform::text::ole_from_ymd(2015, 6, 1, b.june);
        platform::db::Recordset rs(b.c);
        if (!rs.open(QStringLiteral("select 科目1, count(*) as n from 凭证库 where 日期>='2015-06-01' and "
                                    "日期<='2015-06-30' group by 科目1 order by n desc")))
            std::abort();
        rs.read_text(QStringLiteral("科目1"), b.busy_account);
        if (!rs.open(QStringLiteral("select max(月编号) as n from 凭证库 where 日期>='2015-06-01' and 日期<='2015-06-30'")))
            std::abort();
        rs.read_int(QStringLiteral("n"), b.last_june_voucher);
        QString stock;
        for (int i = 1; i <= kLinesPerPage && stock.isEmpty(); ++i) {
            const QString col = QStringLiteral("科目%1").arg(i);
            if (rs.open(QStringLiteral("select %1 from 凭证库 where 日期>='2015-06-01' and 日期<='2015-06-30' and "
                                       "%1 like '库存商品\\%' escape '!'").arg(col)))
                rs.read_text(col, stock);
        }
        b.stock_account = stock;
        if (b.busy_account.isEmpty() || b.stock_account.isEmpty() || b.last_june_voucher == 0) std::abort();
        return true;
    }();
    (void)made;
    return b;
}

void BM_AccountPeriodTurnover(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) benchmark::DoNotOptimize(account_period_turnover(b.c, b.busy_account, b.june));
    state.counters["book_pages"] = b.made.pages;
}
BENCHMARK(BM_AccountPeriodTurnover)->Unit(benchmark::kMillisecond);

void BM_MovingAverageUnitCost(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state)
        benchmark::DoNotOptimize(moving_average_unit_cost(b.c, b.stock_account, b.june, b.last_june_voucher + 1));
    state.counters["book_pages"] = b.made.pages;
}
BENCHMARK(BM_MovingAverageUnitCost)->Unit(benchmark::kMillisecond);

}  // namespace
