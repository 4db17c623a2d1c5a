// The voucher window on big books made by the books generator: a year of
// 20,000 voucher pages, and a month of about 2,000 vouchers.
//   build/bin/vouchers_bench
// Saving a 5-page voucher (with the raw SQLite figure of the same rows beside
// it), opening the window in audit mode on the big month, stepping to the
// next and previous voucher, and one tick of the running totals.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>

#include "platform/db/recordset.h"
#include "platform/paths.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_book.h"
#include "vouchers/windows/voucher_window.h"
#include "bench_run_folder.h"

namespace {

using namespace vouchers;

struct Books {
    testsupport::GeneratedBooks made;
    int year = 2015, month = 1;
};

// The year of 20,000 pages, unaudited.
Books& year_books() {
    static RunFolder folder;
    static Books b = [] {
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("凭证基准");
        s.voucher_pages = 20000;
        Books out;
        out.made = testsupport::generate_books(s);
        if (!out.made.ok) std::abort();
        return out;
    }();
    return b;
}

// December alone: about 2,000 vouchers in one month.
Books& month_books() {
    year_books();  // the run folder
    static Books b = [] {
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("月基准");
        s.start_month = 12;
        s.voucher_pages = 2500;
        Books out;
        out.month = 12;
        out.made = testsupport::generate_books(s);
        if (!out.made.ok) std::abort();
        return out;
    }();
    return b;
}

void log_in(const Books& b) {
    g_set_folder = b.made.folder;
    g_operator_name = testsupport::kBooksPreparer;
    platform::text::ole_from_ymd(b.year, b.month, 1, g_current_period);
    g_logged_in = 1;
}

// A 5-page voucher of 7 lines a page, saved again and again under its number.
void BM_SaveFivePageVoucher(benchmark::State& state) {
    Books& b = year_books();
    log_in(b);
    Connection c;
    if (!shell::connect_data_set(c, b.made.folder)) {
        qFatal("%s: %s", qPrintable(b.made.folder), qPrintable(c.error_list()));
    }
    const int number = next_voucher_number(c, 2015, 6);
    clear_page_buffer(c);
    PageTexts shown;
    for (int p = 1; p <= 5; ++p) {
        PageTexts page;
        page.date = QStringLiteral("2015年6月20日");
        page.number = QString::number(number);
        page.page = p;
        page.page_count = 5;
        for (int n = 0; n < kLinesPerPage; ++n)
            page.lines[n] = {QStringLiteral("基准摘要"),
                             n % 2 ? QStringLiteral("其他货币资金") : QStringLiteral("库存现金"),
                             n % 2 ? QString() : QStringLiteral("100"), n % 2 ? QStringLiteral("100") : QString(), {}};
        page.lines[6] = {};  // six lines in use, balanced
        page.preparer = g_operator_name;
        page.auditor = page.poster = QStringLiteral("-");
        write_page_to_temp(c, page);
        shown = page;
    }
    SaveRequest r;
    r.shown = shown;
    r.new_voucher = true;
    SaveResult done = save_voucher(c, r);
    if (done.outcome != SaveOutcome::saved) std::abort();
    r.new_voucher = false;
    for (auto _ : state) {
        write_page_to_temp(c, shown);
        r.loaded = done.signature;
        done = save_voucher(c, r);
        if (done.outcome != SaveOutcome::saved) std::abort();
    }
    state.counters["pages"] = 5;
    state.counters["book_pages"] = b.made.pages;
}
BENCHMARK(BM_SaveFivePageVoucher)->Unit(benchmark::kMillisecond);

// The same rows through SQLite's own calls: removing the voucher's rows and adding
// five pages from a temporary table, in one transaction.
void BM_SaveFivePageVoucherRawSqlite(benchmark::State& state) {
    Books& b = year_books();
    // The connection only for its handle (the file's collations are registered on it).
    Connection c;
    if (!shell::connect_data_set(c, b.made.folder)) std::abort();
    sqlite3* db = c.handle();
    sqlite3_exec(db,
                 "CREATE TEMP TABLE t AS SELECT * FROM 凭证库 WHERE 0;"
                 "INSERT INTO t(月编号,日期,摘要1,科目1,借方金额1,页号,总页号) VALUES"
                 "(9999,'2015-06-21','x','库存现金',1,1,5),(9999,'2015-06-21','x','库存现金',1,2,5),"
                 "(9999,'2015-06-21','x','库存现金',1,3,5),(9999,'2015-06-21','x','库存现金',1,4,5),"
                 "(9999,'2015-06-21','x','库存现金',1,5,5);",
                 nullptr, nullptr, nullptr);
    for (auto _ : state) {
        const int rc = sqlite3_exec(db,
                                    "BEGIN IMMEDIATE;"
                                    "DELETE FROM 凭证库 WHERE 日期>='2015-06-01' AND 日期<='2015-06-30' AND 月编号=9999;"
                                    "INSERT INTO 凭证库 SELECT * FROM t ORDER BY 页号;"
                                    "COMMIT;",
                                    nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) std::abort();
    }
    sqlite3_exec(db, "DELETE FROM 凭证库 WHERE 月编号=9999", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_SaveFivePageVoucherRawSqlite)->Unit(benchmark::kMillisecond);

// Opening 凭证窗口 as 审核凭证 does, on the month of about 2,000 vouchers.
void BM_OpenInAuditMode(benchmark::State& state) {
    Books& b = month_books();
    log_in(b);
    platform::ui::Script ui;
    for (auto _ : state) {
        g_voucher_new_entry_mode = 0;
        g_voucher_unaudited_only = 1;
        凭证窗口 w(nullptr);
        if (w.月编号编辑框->text().isEmpty()) std::abort();
    }
    state.counters["vouchers"] = b.made.vouchers;
}
BENCHMARK(BM_OpenInAuditMode)->Unit(benchmark::kMillisecond);

// Next and previous voucher, alternately, in the big year.
void BM_NextAndPreviousVoucher(benchmark::State& state) {
    Books& b = year_books();
    log_in(b);
    platform::ui::Script ui;
    g_voucher_new_entry_mode = 0;
    g_open_voucher_request = 1;
    Connection c;
    if (!shell::connect_data_set(c, b.made.folder)) std::abort();
    VoucherKey k;
    if (!find_first_voucher(c, 2015, 6, false, k)) std::abort();
    if (!find_adjacent_voucher(c, k.date, k.number, 50, k)) std::abort();
    g_open_voucher_date = k.date;
    g_open_voucher_number = QString::number(k.number);
    凭证窗口 w(nullptr);
    bool forward = true;
    for (auto _ : state) {
        if (forward) w.next_voucher_clicked();
        else w.voucher_previous_voucher_clicked();
        forward = !forward;
    }
    if (!ui.dialogs().isEmpty()) std::abort();  // never ran out of vouchers
}
BENCHMARK(BM_NextAndPreviousVoucher)->Unit(benchmark::kMillisecond);

// One tick of the running totals on the last page of a voucher.
void BM_TotalsTick(benchmark::State& state) {
    Books& b = year_books();
    log_in(b);
    platform::ui::Script ui;
    g_voucher_new_entry_mode = 0;
    g_voucher_unaudited_only = 0;
    凭证窗口 w(nullptr);
    while (w.标签4->text() != w.标签6->text()) w.next_page_clicked();
    for (auto _ : state) w.clock2_tick();
}
BENCHMARK(BM_TotalsTick)->Unit(benchmark::kMicrosecond);

}  // namespace
