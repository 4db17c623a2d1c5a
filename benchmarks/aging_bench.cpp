// Aging of 应收账款 over a five-year chain made from generated books: the
// first year by the books generator, the later years as copies of it, and
// 1,000,000 明细账 rows in all, 50,000 of them on 300 customers (the rest on
// other accounts, with month totals that the analysis skips). Measures the
// whole analysis (reading the chain, settling, writing the work table, the
// summary and reading the debt list) and one customer's statement.
//   build/bin/aging_bench
#include <benchmark/benchmark.h>

#include <QFile>
#include <sqlite3.h>

#include <cstdlib>
#include <random>

#include "books/account_statement.h"
#include "books/aging.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"

namespace {

// Five yearly sets starting in 2011, so the last year is 2015.
constexpr int kFirstYear = 2011, kYears = 5;
// Per year there are 200,000 rows, and 10,000 of them are on customers: 300 opening rows, 9,550
// sales and receipts (rows 300 to 9,849), then 150 month-total markers. Over five years that makes
// 1,000,000 rows and 50,000 customer rows.
constexpr int kRowsPerYear = 200000, kCustomers = 300, kCustomerRowsPerYear = 10000;
const QString kSet = QStringLiteral("账龄基准");

// Zero-pads the number to three digits. For example, customer(7) gives "应收账款\客户007".
QString customer(int i) { return QStringLiteral("应收账款\\客户%1").arg(i, 3, 10, QChar('0')); }

// Fills one year's 明细账 through the connection's own handle, in one transaction.
void fill_year(shell::Connection& c, int year, std::mt19937& rng) {
    // Writes through the raw handle, and wraps the year's inserts in begin/commit so that 200,000
    // rows cost one transaction.
    sqlite3* db = c.handle();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额) values(?,?,?,?,?,?,'借',0)",
                       -1, &st, nullptr);
    // One prepared statement serves every row because of step and reset. The text is bound with
    // SQLITE_TRANSIENT because the QByteArrays die when each call ends. 方向 is fixed to '借' and 余额
    // to 0 in the SQL.
    auto row = [&](const QString& date, int number, const QString& summary, const QString& account, double debit,
                   double credit) {
        const QByteArray d = date.toUtf8(), s = summary.toUtf8(), a = account.toUtf8();
        sqlite3_bind_text(st, 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, number);
        sqlite3_bind_text(st, 3, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, debit);
        sqlite3_bind_double(st, 6, credit);
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    const QString opening = QStringLiteral("%1-01-01").arg(year);
    int rows = 0;
    // Each customer opens the year with a debit of 1000, dated 1 January and numbered 9999.
    for (int i = 1; i <= kCustomers; ++i, ++rows) row(opening, 9999, "年初余额", customer(i), 1000, 0);
    // Day offsets run from 0 to 363, so every date stays inside the year. Amounts run from 1.00 to
    // 5,000.00.
    std::uniform_int_distribution<int> day(0, 363), cust(1, kCustomers), cents(100, 500000);
    const QStringList others = {"银行存款", "库存现金", "主营业务收入", "管理费用", "应付账款"};
    const QDate first(year, 1, 1);
    for (int n = 1; rows < kRowsPerYear; ++n) {
        const QString date = first.addDays(day(rng)).toString(Qt::ISODate);
        // This threshold is 10000 - 150 = 9850. It leaves exactly 150 marker rows before the
        // customer share reaches 10,000.
        if (rows < kCustomerRowsPerYear - kCustomers / 2) {
            // Two lines in three are debit sales. Every line whose n is a multiple of 3 is a
            // credit receipt.
            const bool debt = n % 3 != 0;
            const double amount = cents(rng) / 100.0;
            row(date, n, debt ? "赊销" : "收款", customer(cust(rng)), debt ? amount : 0, debt ? 0 : amount);
        } else if (rows < kCustomerRowsPerYear) {
            // These are month-total rows dated 31 December with 1 on each side. They only fill out
            // the row count.
            row(QStringLiteral("%1-12-31").arg(year), 9999, "本月合计", customer(cust(rng)), 1, 1);
        } else {
            // Non-customer lines cycle through the five other accounts by n, debit only.
            row(date, n, "其他", others[n % others.size()], cents(rng) / 100.0, 0);
        }
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

// Built once: the generator makes the first year, and its database is copied into a folder for
// each later year. Each year's 明细账 is then emptied and refilled from one generator seeded with 7,
// so every run gets the same data.
struct Chain {
    shell::Connection open;
    books::YearChain chain{kSet, kFirstYear, kFirstYear + kYears - 1};
    Chain() {
        testsupport::BooksSpec spec;
        spec.year = kFirstYear;
        spec.set_name = kSet;
        spec.accounts = 30;
        spec.voucher_pages = 10;
        const auto made = testsupport::generate_books(spec);
        if (!made.ok) std::abort();
        for (int y = kFirstYear + 1; y < kFirstYear + kYears; ++y) {
            // For example, y = 2012 gives the folder "账龄基准(2012)".
            const QString folder = QStringLiteral("%1(%2)").arg(kSet).arg(y);
            if (!QDir().mkpath(shell::set_folder_path(folder)) ||
                !QFile::copy(shell::year_database_path(made.folder), shell::year_database_path(folder)))
                std::abort();
        }
        std::mt19937 rng(7);
        for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
            shell::Connection c;
            if (!shell::connect_data_set(c, QStringLiteral("%1(%2)").arg(kSet).arg(y))) std::abort();
            c.execute("delete from 明细账");
            fill_year(c, y, rng);
        }
        // The connection that is kept opens the chain's open year. That year's 会计科目 gets the 300
        // customers as level-2, debit-side children of 应收账款.
        if (!shell::connect_data_set(open, QStringLiteral("%1(%2)").arg(kSet).arg(chain.open))) std::abort();
        for (int i = 1; i <= kCustomers; ++i)
            open.execute("insert into 会计科目(科目名称,上级科目,科目分类,余额方向,科目级别,是否启用) "
                         "values(?,'应收账款','资产类','借',2,true)",
                         {customer(i)});
    }
};

Chain& chain() {
    // Declared before the Chain, so the run folder override is in place before any books are
    // generated.
    static RunFolder folder;
    static Chain c;
    return c;
}

void BM_AgingOfReceivables(benchmark::State& state) {
    Chain& c = chain();
    size_t debts = 0;
    for (auto _ : state) {
        // Each iteration rebuilds the work table and the summary, then reads the debt list and the
        // summary. The counter keeps the last iteration's count.
        if (!books::rebuild_aging_table(c.open, c.chain, QStringLiteral("应收账款"), books::Side::debit,
                                        platform::text::today())
                 .ok ||
            !books::build_aging_summary(c.open))
            state.SkipWithError("analysis failed");
        debts = books::read_open_debts(c.open).size();
        benchmark::DoNotOptimize(books::read_aging_summary(c.open));
    }
    state.counters["open_debts"] = double(debts);
}
BENCHMARK(BM_AgingOfReceivables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatementOfOneCustomer(benchmark::State& state) {
    Chain& c = chain();
    size_t rows = 0;
    for (auto _ : state) {
        // Customer 017's statement over the whole chain.
        const auto out = books::build_account_statement(c.open, c.chain, customer(17), false);
        if (!out.ok) state.SkipWithError("statement failed");
        rows = out.rows.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatementOfOneCustomer)->Unit(benchmark::kMillisecond);

}  // namespace
