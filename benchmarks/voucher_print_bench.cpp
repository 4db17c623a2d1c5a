// Printing and exporting a voucher from 凭证窗口, on generated books with a
// stored voucher of five full pages.
//   build/bin/voucher_print_bench
// Filling one page into the standard template, printing the five pages into
// PDF files through the fill and the table control's printing, and exporting
// the page shown to a workbook.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <cstdlib>

#include "platform/grid/grid_print.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_book.h"
#include "vouchers/windows/voucher_print.h"
#include "vouchers/windows/voucher_window.h"
#include "bench_run_folder.h"

namespace {

using namespace vouchers;

// Holds the run folder, the generated books, and the date and monthly number of the stored voucher
// that Shown reopens. The folder is declared first, so it exists before the books are generated
// inside it.
struct Books {
    RunFolder folder;
    testsupport::GeneratedBooks made;
    OleDate date = 0;
    int number = 0;
};

// The books with a stored 5-page voucher of June, seven lines a page.
Books& books() {
    // The lambda runs once, on the first call. The globals below are set again on every call.
    static Books b = [] {
        Books out;
        // Both shipped templates are copied into the run folder's Kvdata/report before the books
        // are made. A failed mkpath or copy aborts the run.
        for (const char* name : {"标准凭证.grd", "A4纸凭证.grd"})
            if (!QDir().mkpath(out.folder.path() + "Kvdata/report") ||
                !QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/report/" + name,
                             out.folder.path() + "Kvdata/report/" + name))
                std::abort();
        testsupport::BooksSpec s;
        s.set_name = QStringLiteral("打印基准");
        s.voucher_pages = 200;
        out.made = testsupport::generate_books(s);
        if (!out.made.ok) std::abort();
        Connection c;
        if (!shell::connect_data_set(c, out.made.folder) || !create_page_buffer(c)) std::abort();
        // The number is taken before any page is written, so the saved voucher gets June 2015's
        // next number, and Shown later opens it by that number.
        out.number = next_voucher_number(c, 2015, 6);
        platform::text::ole_from_ymd(2015, 6, 20, out.date);
        // The buffer is emptied so that only the five pages written below are saved.
        clear_page_buffer(c);
        PageTexts shown;
        for (int p = 1; p <= 5; ++p) {
            PageTexts page;
            page.date = QStringLiteral("2015年6月20日");
            page.number = QString::number(out.number);
            page.page = p;
            page.page_count = 5;
            // n counts from 0: even lines debit 库存现金 by 1234.5 and odd lines credit 其他货币资金 by the
            // same amount. The last line of each page stays empty.
            for (int n = 0; n < kLinesPerPage - 1; ++n)
                page.lines[n] = {QStringLiteral("基准摘要"),
                                 n % 2 ? QStringLiteral("其他货币资金") : QStringLiteral("库存现金"),
                                 n % 2 ? QString() : QStringLiteral("1234.5"), n % 2 ? QStringLiteral("1234.5") : QString(),
                                 {}};
            page.preparer = testsupport::kBooksPreparer;
            page.auditor = page.poster = QStringLiteral("-");
            if (!write_page_to_temp(c, page)) std::abort();
            // After the loop, shown holds page 5, which the save request carries.
            shown = page;
        }
        SaveRequest r;
        r.shown = shown;
        r.new_voucher = true;
        // The voucher is saved as new; any outcome other than saved aborts.
        if (save_voucher(c, r).outcome != SaveOutcome::saved) std::abort();
        return out;
    }();
    // These globals name the set folder, company, operator and the June 2015 period that the
    // window reads.
    g_set_folder = b.made.folder;
    g_company_name = QStringLiteral("基准公司");
    g_amount_decimals = 2;
    g_operator_name = testsupport::kBooksPreparer;
    platform::text::ole_from_ymd(2015, 6, 1, g_current_period);
    g_logged_in = 1;
    return b;
}

// The window showing the voucher's first page.
struct Shown {
    platform::ui::Script ui;
    // The window is built in the constructor, after the open request globals are set.
    std::unique_ptr<凭证窗口> w;
    explicit Shown(Books& b) {
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        g_open_voucher_date = b.date;
        g_open_voucher_number = QString::number(b.number);
        w = std::make_unique<凭证窗口>(nullptr);
        // An empty number box means the stored voucher was not opened.
        if (w->月编号编辑框->text().isEmpty()) std::abort();
    }
};

void BM_FillOnePage(benchmark::State& state) {
    Shown s(books());
    for (auto _ : state)
        if (!fill_standard_voucher_template(*s.w)) std::abort();
}
BENCHMARK(BM_FillOnePage)->Unit(benchmark::kMillisecond);

// The five pages as 打印凭证 prints them, each sheet into a PDF file.
void BM_PrintFivePagesToPdf(benchmark::State& state) {
    Books& b = books();
    Shown s(b);
    // %1 takes the page number, so each page writes its own file, sheet1.pdf to sheet5.pdf,
    // overwritten on every iteration.
    const QString pdf = b.folder.path() + "sheet%1.pdf";
    for (auto _ : state) {
        for (int p = 1; p <= 5; ++p) {
            s.w->show_buffer_page(p);
            // Both ticks are called directly, so their updates land on the shown page before it is
            // filled.
            s.w->clock1_tick();
            s.w->clock2_tick();
            if (!fill_standard_voucher_template(*s.w)) std::abort();
            // A non-empty returned text aborts the run.
            if (!platform::grid::print_to_pdf(standard_voucher_data_source(*s.w), pdf.arg(p)).isEmpty()) std::abort();
        }
    }
    state.counters["pages"] = 5;
}
BENCHMARK(BM_PrintFivePagesToPdf)->Unit(benchmark::kMillisecond);

void BM_ExportPage(benchmark::State& state) {
    Books& b = books();
    Shown s(b);
    g_voucher_export_folder = b.folder.path() + "导出/";
    for (auto _ : state) voucher_export_clicked(*s.w);
    // Shown's Script records the message boxes; the last one must report a successful export.
    if (s.ui.boxes().empty() || !s.ui.boxes().back().text.startsWith(QStringLiteral("导出凭证成功"))) std::abort();
}
BENCHMARK(BM_ExportPage)->Unit(benchmark::kMillisecond);

}  // namespace
