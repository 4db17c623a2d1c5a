// A statement over big books: 1,000,000 ledger rows (eleven closed months of
// posted lines with their marker rows, as posting and closing write them)
// on the generated chart of 2,000 added accounts, and 2,000 voucher pages in
// the open month, December.
//   BM_ClosedMonthStatement: the trial balance of November built and a
//     statement of 200 formula cells walked over it;
//   BM_OpenMonthStatement: the same for the open month, its movement read
//     from the voucher pages;
//   BM_ClosedMonthStatementOlderSet: the closed month in a set made before
//     the template had its index on 摘要 and 凭证日期.
//   BM_WindowTrialBalanceListing: the statements window lists the trial
//     balance "3.科目余额表" of November, every account with its leaves;
//   BM_WindowBalanceSheet: the statements window generates the shipped
//     "1.资产负债表" for November.
//   build/bin/statements_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/paths.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "statements/plain_cell_table.h"
#include "statements/report_formula.h"
#include "statements/trial_balance.h"
#include "statements/windows/statements_window.h"
#include "shell/windows/window_openers.h"
#include "support/books_generator.h"
#include "bench_run_folder.h"
#include "bench_sql.h"

namespace {

constexpr int kLedgerRows = 1000000;
constexpr int kClosedMonths = 11;
constexpr int kYear = 2015;

struct Books {
    RunFolder folder;
    shell::Connection c;
    QStringList leaves, tops;
    QString set_folder;
    statements::PlainCellTable formulas{200, 5};

    Books() {
        testsupport::BooksSpec spec;
        spec.set_name = QStringLiteral("报表基准");
        spec.accounts = testsupport::kMaxGeneratedAccounts;
        spec.voucher_pages = 2000;
        spec.audited = false;
        const auto made = testsupport::generate_books(spec);
        if (!made.ok || !shell::connect_data_set(c, made.folder)) std::abort();
        set_folder = made.folder;
        sqlite3* db = c.handle();
        // Every page into the open month.
        raw(db, "update 凭证库 set 日期 = '2015-12' || substr(日期, 8)");
        read_chart();
        ClosedMonths fill;
        fill.rows = kLedgerRows;
        fill.months = kClosedMonths;
        fill.year = kYear;
        fill.general_ledger = true;
        fill_closed_months(db, leaves, fill);
        platform::text::ole_from_ymd(kYear, 12, 1, g_current_period);
        make_template();
    }

    void read_chart() {
        shell::Recordset rs(c);
        rs.open(QStringLiteral("select 科目名称, 科目级别, (select count(*) from 会计科目 s where s.上级科目=a.科目名称) as 下级 "
                               "from 会计科目 a"));
        for (; !rs.eof(); rs.move_next()) {
            QString name;
            int level = 0, below = 0;
            rs.read_text(QStringLiteral("科目名称"), name);
            rs.read_int(QStringLiteral("科目级别"), level);
            rs.read_int(QStringLiteral("下级"), below);
            if (level == 0) tops << name;
            if (below == 0) leaves << name;
        }
    }

    // 200 formula cells: balances, openings and movements of top-level and
    // leaf accounts in sums of two or three terms, a few 求和 and keywords.
    void make_template() {
        std::mt19937 rng(11);
        const QStringList functions = {QStringLiteral("取期末数"), QStringLiteral("选择取期末数"), QStringLiteral("取年初数"),
                                       QStringLiteral("取本月数"), QStringLiteral("取本年累计数")};
        int cells = 0;
        for (int r = 1; r <= 200 && cells < 200; ++r) {
            formulas.set_text(r, 1, QStringLiteral("项目%1").arg(r));
            if (r % 20 == 0) {
                formulas.set_text(r, 2, QStringLiteral("=求和(\"%1:%2\",\"3\")").arg(r - 19).arg(r - 1));
                ++cells;
                continue;
            }
            QString f = QStringLiteral("=");
            const int terms = 2 + rng() % 2;
            for (int t = 0; t < terms; ++t) {
                const QStringList& pool = (rng() % 2) ? tops : leaves;
                f += (t ? QStringLiteral("+") : QString()) +
                     QStringLiteral("%1(\"%2\",\"%3\")")
                         .arg(functions[rng() % functions.size()], pool[rng() % pool.size()],
                              rng() % 2 ? QStringLiteral("借") : QStringLiteral("贷"));
            }
            formulas.set_text(r, 3, f);
            ++cells;
        }
        formulas.set_text(1, 4, QStringLiteral("=YMD()"));
    }
};

Books& books() {
    static Books b;
    return b;
}

void statement(benchmark::State& state, int month) {
    Books& b = books();
    statements::FormulaContext ctx;
    ctx.year_text = QString::number(kYear);
    ctx.month_text = QString::number(month);
    ctx.figures = statements::trial_balance_lookup(b.c);
    for (auto _ : state) {
        statements::build_statement_trial_balance(b.c, kYear, month);
        statements::PlainCellTable report(200, 5);
        statements::fill_formula_cells(b.formulas, report, ctx);
        benchmark::DoNotOptimize(report.text(200, 2));
    }
    if (!platform::db::last_sql_error_text().isEmpty())
        state.SkipWithError(platform::db::last_sql_error_text().toStdString().c_str());
    state.counters["accounts"] = b.leaves.size() + b.tops.size();
}

void BM_ClosedMonthStatement(benchmark::State& state) { statement(state, 11); }
void BM_OpenMonthStatement(benchmark::State& state) { statement(state, 12); }

// The statements window over the same books: generating in the window, the
// templates as shipped.
void window_generation(benchmark::State& state, const QString& name) {
    Books& b = books();
    const QString from = QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/report/自定义/";
    const QString to = shell::get_run_dir() + "Kvdata/report/自定义/";
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.grd")}, QDir::Files)) QFile::copy(from + f, to + f);
    g_set_folder = b.set_folder;
    if (!shell::connect_current_connection()) std::abort();
    g_user_role = 1;
    g_amount_decimals = 2;
    shell::set_window_opener(QStringLiteral("科目余额表查询"), [](QWidget*) {
        g_balance_query_cancelled = 0;
        g_balance_query_account = QStringLiteral("[全部]");
        g_balance_query_with_leaf_accounts = 1;
        g_balance_query_class_path = QStringLiteral("/资产类/负债类/权益类/成本类/损益类");
        g_balance_query_show_opening = g_balance_query_show_month_opening = 1;
        g_balance_query_show_month_movement = g_balance_query_show_year_movement = 1;
    });
    statements::StatementsWindow w;
    w.statements_report_selected(name);
    w.月份编辑框->setText(QStringLiteral("11"));
    for (auto _ : state) {
        g_report_generated = 0;
        w.statements_generate_clicked();
        benchmark::DoNotOptimize(w.报表数据源->row_count());
    }
    if (!platform::db::last_sql_error_text().isEmpty())
        state.SkipWithError(platform::db::last_sql_error_text().toStdString().c_str());
    state.counters["rows"] = w.报表数据源->row_count();
    shell::current_connection().close();  // before the program's statics go
}
void BM_WindowTrialBalanceListing(benchmark::State& state) { window_generation(state, QStringLiteral("3.科目余额表")); }
void BM_WindowBalanceSheet(benchmark::State& state) { window_generation(state, QStringLiteral("1.资产负债表")); }

// A set made before the template's index on 摘要 and 凭证日期 (runs last: it
// drops the index).
void BM_ClosedMonthStatementOlderSet(benchmark::State& state) {
    if (!books().c.execute(QStringLiteral("drop index if exists 明细账_摘要_凭证日期"))) std::abort();
    statement(state, 11);
}

BENCHMARK(BM_ClosedMonthStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMonthStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTrialBalanceListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosedMonthStatementOlderSet)->Unit(benchmark::kMillisecond);

}  // namespace
