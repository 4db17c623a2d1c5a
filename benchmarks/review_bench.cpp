// The voucher browser's search over a year of 100,000 voucher pages made by
// the books generator: a summary text and an account condition joined by 且
// over half a year, about 2,000 vouchers found. The search alone (selection
// into the work table, the join and the rows of the list) and the click on
// 按条件查找 as the user sees it (the list view filled and coloured). Then the
// account summary of the whole year, per account and per top-level account.
// Last, 打印全部凭证 two pages to an A4 sheet over the first days of January
// (about 1,000 pages, 500 sheets) into the print capture, pauses scripted.
//   build/bin/review_bench
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDateEdit>
#include <QTreeWidget>

#include <cstdlib>

#include "bench_run_folder.h"
#include "platform/grid/print_capture.h"
#include "platform/ui/script.h"
#include "review/account_summary.h"
#include "review/voucher_search.h"
#include "review/windows/voucher_browse_window.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "support/books_generator.h"

namespace {

constexpr int kPages = 100000;

struct Books {
    RunFolder run;
    testsupport::GeneratedBooks made;
    shell::Connection c;
    Books() {
        testsupport::BooksSpec spec;
        spec.set_name = QStringLiteral("查阅基准");
        spec.voucher_pages = kPages;
        spec.accounts = 300;
        spec.audited = true;
        made = testsupport::generate_books(spec);
        if (!made.ok || !shell::connect_data_set(c, made.folder)) std::abort();
        g_set_folder = made.folder;
        g_amount_decimals = 2;
        g_quantity_decimals = 2;
        platform::text::ole_from_ymd(2015, 1, 1, g_current_period);
    }
};

Books& books() {
    static Books b;
    return b;
}

review::SearchConditions conditions() {
    review::SearchConditions s;
    platform::text::ole_from_ymd(2015, 1, 1, s.from);
    platform::text::ole_from_ymd(2015, 6, 24, s.to);
    s.debit_account = QStringLiteral("库存现金");
    s.summary = QStringLiteral("提取现金");
    s.summary_and = true;
    return s;
}

void BM_SearchVouchers(benchmark::State& state) {
    Books& b = books();
    review::SearchResult r;
    for (auto _ : state) r = review::search_vouchers(b.c, conditions(), {});
    state.counters["vouchers"] = double(r.first_rows.size());
    state.counters["pages"] = r.page_count;
    state.counters["rows"] = double(r.rows.size());
}
BENCHMARK(BM_SearchVouchers)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BrowserSearchClick(benchmark::State& state) {
    Books& b = books();
    platform::ui::Script ui;
    review::查阅凭证 w(nullptr);
    const review::SearchConditions s = conditions();
    w.截至日期框->setDate(QDate(2015, 6, 24));
    w.借方科目包括编辑框->setText(s.debit_account);
    w.摘要编辑框->setText(s.summary);
    w.单选框4->click();
    for (auto _ : state) w.按条件查找->click();
    state.counters["rows"] = w.查找凭证超级列表框->topLevelItemCount();
    state.counters["pages"] = g_browse_page_count;
    (void)b;
}
BENCHMARK(BM_BrowserSearchClick)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AccountSummary(benchmark::State& state) {
    Books& b = books();
    review::SummaryConditions s;
    platform::text::ole_from_ymd(2015, 1, 1, s.from);
    platform::text::ole_from_ymd(2015, 12, 31, s.to);
    s.top_level = state.range(0) != 0;
    review::SummaryResult r;
    for (auto _ : state) r = review::build_account_summary(b.c, s, {});
    if (!r.ok) state.SkipWithError("the summary failed");
    state.counters["accounts"] = double(r.rows.size());
}
BENCHMARK(BM_AccountSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintAllTwoPerSheet(benchmark::State& state) {
    Books& b = books();
    const QString report = b.run.path() + "Kvdata/report/";
    if (!QDir().mkpath(report) ||
        (!QFile::exists(report + "A4纸凭证.grd") &&
         !QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/report/A4纸凭证.grd", report + "A4纸凭证.grd")))
        std::abort();
    shell::write_setting(QStringLiteral("凭证"), QStringLiteral("纸张"), QStringLiteral("2: #A4纸: (210x297毫米)"));
    shell::write_setting(QStringLiteral("凭证"), QStringLiteral("A4一纸可两号打印"), QStringLiteral("1"));
    platform::ui::Script ui;
    review::查阅凭证 w(nullptr);
    w.起始日期框->setDate(QDate(2015, 1, 1));
    w.截至日期框->setDate(QDate(2015, 1, 4));
    w.按条件查找->click();
    size_t sheets = 0;
    for (auto _ : state) {
        platform::grid::CapturePrinting cap;
        w.打印全部->click();
        sheets = cap.jobs().size();
    }
    state.counters["pages"] = g_browse_page_count;
    state.counters["sheets"] = double(sheets);
}
BENCHMARK(BM_PrintAllTwoPerSheet)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
