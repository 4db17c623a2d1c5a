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

#include <QHash>

#include <cstdlib>
#include <random>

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
        post_and_close(c.handle());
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

    // Posted lines spread over the leaf accounts and the closed months
    // (sales on the revenue accounts with a quantity), then each month's
    // "本月合计" and "本年累计" rows per account.
    void post_and_close(sqlite3* db) {
        raw(db, "begin");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into 明细账 (凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) values (?,?,?,?,?,?,?,?)",
                           -1, &ins, nullptr);
        const auto insert = [&](const QString& date, int number, const QString& summary, const QString& account,
                                double qd, double d, double qc, double cr) {
            const QByteArray a = date.toUtf8(), s = summary.toUtf8(), k = account.toUtf8();
            sqlite3_bind_text(ins, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, number);
            sqlite3_bind_text(ins, 3, s.constData(), s.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, k.constData(), k.size(), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 5, qd);
            sqlite3_bind_double(ins, 6, d);
            sqlite3_bind_double(ins, 7, qc);
            sqlite3_bind_double(ins, 8, cr);
            if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
            sqlite3_reset(ins);
        };
        struct Sums {
            double qd = 0, d = 0, qc = 0, c = 0;
        };
        std::mt19937 rng(7);
        const int markers = leaves.size() * kClosedMonths * 2;
        const int lines_per_month = (kLedgerRows - markers) / kClosedMonths;
        QHash<QString, Sums> ytd;
        for (int m = 1; m <= kClosedMonths; ++m) {
            QHash<QString, Sums> month;
            for (int i = 0; i < lines_per_month; ++i) {
                const QString& a = leaves[rng() % leaves.size()];
                const double amount = (rng() % 1000000) / 100.0;
                const bool sale = a.startsWith(QStringLiteral("主营业务收入\\"));
                const bool debit = !sale && rng() % 2;
                const double quantity = sale ? 1 + rng() % 50 : 0;
                Sums& s = month[a];
                (debit ? s.d : s.c) += amount;
                s.qc += quantity;
                insert(QStringLiteral("2015-%1-%2").arg(m, 2, 10, QLatin1Char('0')).arg(1 + rng() % 28, 2, 10, QLatin1Char('0')),
                       i % 500 + 1, QStringLiteral("过账"), a, 0, debit ? amount : 0, quantity, debit ? 0 : amount);
            }
            for (const QString& a : leaves) {
                const Sums mv = month.value(a);
                Sums& y = ytd[a];
                y.d += mv.d;
                y.c += mv.c;
                y.qc += mv.qc;
                insert(last_day(kYear, m), 9999, QStringLiteral("本月合计"), a, 0, mv.d, mv.qc, mv.c);
                insert(last_day(kYear, m), 9999, QStringLiteral("本年累计"), a, 0, y.d, y.qc, y.c);
            }
        }
        sqlite3_finalize(ins);
        raw(db, "commit");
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

