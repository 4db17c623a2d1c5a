// Month-end pricing of stock-out notes and the vouchers generated from them,
// on books made by the books generator: December holding 20,000 voucher
// pages, 200 inventory accounts.
//   build/bin/stock_out_bench
// Targets: pricing a month of 10,000 note lines under 1 s; generating the
// vouchers of 1,000 notes under 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/db/recordset.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "stock_assets/stock_out_notes.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"

namespace {

using namespace stock_assets;

constexpr int kAccounts = 200;

RunFolder& run_folder() {
    static RunFolder f;
    return f;
}

const testsupport::GeneratedBooks& books() {
    run_folder();
    static testsupport::GeneratedBooks b = [] {
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("出库基准");
        s.start_month = 12;
        s.voucher_pages = 20000;
        testsupport::GeneratedBooks g = testsupport::generate_books(s);
        if (!g.ok) std::abort();
        return g;
    }();
    return b;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// The inventory accounts: the chart's accounts with quantities, topped up to
// 200 with accounts known only to 科目余额表; each holds 1,000,000 units.
QStringList inventory_accounts(platform::db::Connection& c) {
    QStringList out;
    platform::db::Recordset rs(c);
    check(rs.open(QStringLiteral("select 科目名称 from 会计科目 where 数量=true order by 科目代码")));
    for (; !rs.eof() && out.size() < kAccounts; rs.move_next()) {
        QString a;
        rs.read_text(QStringLiteral("科目名称"), a);
        out << a;
    }
    for (int i = int(out.size()); i < kAccounts; ++i) out << QStringLiteral("库存商品\\基准%1").arg(i);
    platform::db::Transaction t(c);
    for (const QString& a : out) {
        c.execute(QStringLiteral("delete from 科目余额表 where 科目=?"), {a});
        c.execute(QStringLiteral("insert into 科目余额表(科目,方向,余额,数量) values(?,'借',50000000,1000000)"), {a});
    }
    check(t.commit());
    return out;
}

// `notes` notes of `lines` lines each in December, all open.
void write_notes(platform::db::Connection& c, const QStringList& accounts, int notes, int lines) {
    platform::db::Transaction t(c);
    c.execute(QStringLiteral("delete from 出库单"));
    int k = 0;
    for (int n = 1; n <= notes; ++n)
        for (int l = 1; l <= lines; ++l, ++k)
            c.execute(QStringLiteral("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,"
                                     "科目方向,对应方向) values(?,?,'领用',?,'主营业务成本',?,'张会计',?,1,false,'贷','借')"),
                      {n, QStringLiteral("2015-12-%1").arg(1 + n % 28, 2, 10, QChar('0')), accounts[k % accounts.size()],
                       1 + k % 7, l});
    check(t.commit());
}

StockMonth december() {
    platform::text::OleDate d = 0;
    platform::text::ole_from_ymd(2015, 12, 1, d);
    return stock_month(d);
}

// Every note already generated: the run prices the month and writes nothing.
void BM_PriceMonth(benchmark::State& state) {
    platform::db::Connection c;
    check(shell::connect_data_set(c, books().folder));
    write_notes(c, inventory_accounts(c), 1000, 10);
    check(c.execute(QStringLiteral("update 出库单 set 已生成凭证=true")));
    const StockMonth m = december();
    for (auto _ : state) {
        const GenerationResult r = generate_stock_out_vouchers(c, m);
        if (!r.priced || r.had_open_notes) std::abort();
    }
    state.counters["note_lines"] = 10000;
    state.counters["pages"] = books().pages;
}
BENCHMARK(BM_PriceMonth)->Unit(benchmark::kMillisecond);

// 1,000 open notes of 3 lines each: priced and turned into 1,000 vouchers.
void BM_GenerateVouchers(benchmark::State& state) {
    platform::db::Connection c;
    check(shell::connect_data_set(c, books().folder));
    write_notes(c, inventory_accounts(c), 1000, 3);
    const StockMonth m = december();
    for (auto _ : state) {
        state.PauseTiming();
        check(c.execute(QStringLiteral("delete from 凭证库 where 出库单号>0")));
        check(c.execute(QStringLiteral("update 出库单 set 已生成凭证=false")));
        state.ResumeTiming();
        if (generate_stock_out_vouchers(c, m).generated != 1000) std::abort();
    }
    state.counters["notes"] = 1000;
}
BENCHMARK(BM_GenerateVouchers)->Unit(benchmark::kMillisecond);

}  // namespace
