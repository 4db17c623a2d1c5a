// The indicator run over a chain of ten year data sets, each made by the
// books generator with 10,000 voucher pages and posted to 100,000 ledger
// rows (eleven closed months of lines with their marker rows in 明细账 and
// 总账库). One iteration rebuilds every year's trial balance and VAT table,
// reads the figures and works out the columns and the comparison rows.
//   build/bin/indicators_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QHash>
#include <QStringList>

#include <cstdlib>
#include <random>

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

// Lines spread over the leaf accounts and the closed months, and each
// month's marker rows per account in 明细账 and per top-level account in 总账库.
void post_and_close(shell::Connection& c, int year, unsigned seed) {
    const QStringList leaves = leaf_accounts(c);
    sqlite3* db = c.handle();
    raw(db, "begin");
    sqlite3_stmt* detail = nullptr;
    sqlite3_stmt* general = nullptr;
    sqlite3_prepare_v2(db, "insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,?,?,?,?,?)", -1, &detail,
                       nullptr);
    sqlite3_prepare_v2(db, "insert into 总账库 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,?,?,?,?,?)", -1, &general,
                       nullptr);
    const auto insert = [](sqlite3_stmt* st, const QString& date, int number, const QString& summary,
                           const QString& account, double d, double cr) {
        const QByteArray a = date.toUtf8(), s = summary.toUtf8(), k = account.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, number);
        sqlite3_bind_text(st, 3, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, d);
        sqlite3_bind_double(st, 6, cr);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    };
    std::mt19937 rng(seed);
    const int markers = int(leaves.size()) * kClosedMonths * 2;
    const int lines_per_month = (kLedgerRows - markers) / kClosedMonths;
    QHash<QString, std::pair<double, double>> ytd, top_ytd;
    for (int m = 1; m <= kClosedMonths; ++m) {
        QHash<QString, std::pair<double, double>> month, top_month;
        for (int i = 0; i < lines_per_month; ++i) {
            const QString& a = leaves[int(rng() % leaves.size())];
            const double amount = (rng() % 1000000) / 100.0;
            const bool debit = rng() % 2;
            insert(detail,
                   QStringLiteral("%1-%2-%3").arg(year).arg(m, 2, 10, QLatin1Char('0')).arg(1 + rng() % 28, 2, 10, QLatin1Char('0')),
                   i % 500 + 1, QStringLiteral("过账"), a, debit ? amount : 0, debit ? 0 : amount);
            (debit ? month[a].first : month[a].second) += amount;
        }
        for (const QString& a : leaves) {
            const auto mv = month.value(a);
            auto& y = ytd[a];
            y.first += mv.first;
            y.second += mv.second;
            insert(detail, last_day(year, m), 9999, QStringLiteral("本月合计"), a, mv.first, mv.second);
            insert(detail, last_day(year, m), 9999, QStringLiteral("本年累计"), a, y.first, y.second);
            auto& t = top_month[a.section(u'\\', 0, 0)];
            t.first += mv.first;
            t.second += mv.second;
        }
        for (auto it = top_month.begin(); it != top_month.end(); ++it) {
            auto& y = top_ytd[it.key()];
            y.first += it->first;
            y.second += it->second;
            insert(general, last_day(year, m), 9999, QStringLiteral("本月合计"), it.key(), it->first, it->second);
            insert(general, last_day(year, m), 9999, QStringLiteral("本年累计"), it.key(), y.first, y.second);
        }
    }
    sqlite3_finalize(detail);
    sqlite3_finalize(general);
    raw(db, "commit");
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
            post_and_close(c, spec.year, unsigned(k + 7));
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
