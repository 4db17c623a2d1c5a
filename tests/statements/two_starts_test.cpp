// One year's business kept twice: by a set started in January that enters
// every voucher, and by a set started in November that brings January to
// October in as opening figures (the year to date of each account). Every
// reader of the books must give the same year-level figures on both; a
// reader added later gets a row in the table of readers below.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>

#include "accounts/opening_balances.h"
#include "books/account_statement.h"
#include "books/aging.h"
#include "books/ledger_books.h"
#include "books/ledger_page.h"
#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/analysis_lists.h"
#include "statements/indicators.h"
#include "statements/trend_curves.h"
#include "statements/trial_balance.h"
#include "statements/vat_return.h"
#include "statements/yearly_figures.h"
#include "support/fixture_books.h"

namespace {

using fixturebooks::Line;
using platform::text::OleDate;

// Leaf accounts of this chart; kOutput and kInput sit two levels under their top account, while
// kStock is itself top level.
const QString kEast = QStringLiteral("应收账款\\华东公司");
const QString kNorth = QStringLiteral("应收账款\\华北公司");
const QString kSales = QStringLiteral("主营业务收入\\甲商品");
const QString kCost = QStringLiteral("主营业务成本\\甲商品");
const QString kOffice = QStringLiteral("管理费用\\办公费");
const QString kTravel = QStringLiteral("管理费用\\差旅费");
const QString kOutput = QStringLiteral("应交税费\\应交增值税\\销项税额");
const QString kInput = QStringLiteral("应交税费\\应交增值税\\进项税额");
const QString kStock = QStringLiteral("库存商品");

OleDate day(int y, int m, int d) {
    // Starts at 0, so 0 is what comes back if ole_from_ymd leaves it untouched.
    OleDate out = 0;
    platform::text::ole_from_ymd(y, m, d, out);
    return out;
}

// Rounds to cents before formatting, e.g. 17550 * 100 = 1755000 back to 17550, so both sets' sums
// print alike.
QString amount(double v) { return platform::text::number_to_text(std::round(v * 100) / 100); }

// One text line per row with cells joined by '|', then a last line with the page's balance.
QStringList page_rows(const books::BookPage& page) {
    QStringList out;
    for (const books::PageRow& r : page.rows) out << r.cells.join(u'|');
    out << QStringLiteral("balance %1").arg(amount(page.balance));
    return out;
}

using Figures = std::map<QString, QStringList>;

// Keeps the same business in two sets, one after the other in c_; keep_from_november replaces c_'s
// set, so each set's figures must be read before the next is made.
class TwoStarts : public fixturebooks::FixtureBooks {
protected:
    // The set in c_ (named `base`): the chart's customers, product and
    // expense items.
    void add_chart(const QString& base) {
        // Year and first chain year go to 2015 for every set this test keeps.
        g_set_base_name = base;
        g_set_year = g_first_chain_year = 2015;
        // Five sub-accounts at level 1; the 5001001 sales account is flagged for quantities so
        // sales lines carry units.
        for (const char* sql :
             {"insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) values"
              "('1122001','应收账款\\华东公司','应收账款','资产类','借',1)",
              "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) values"
              "('1122002','应收账款\\华北公司','应收账款','资产类','借',1)",
              "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,数量) values"
              "('5001001','主营业务收入\\甲商品','主营业务收入','损益类','贷',1,true)",
              "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) values"
              "('5401001','主营业务成本\\甲商品','主营业务成本','损益类','借',1)",
              "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) values"
              "('5602002','管理费用\\差旅费','管理费用','损益类','借',1)"})
            exec(QString::fromUtf8(sql));
    }
    // The second set "<base>(2015)" in c_, made as the fixture makes its own.
    void make_second_set(const QString& base) {
        const QString folder = base + QStringLiteral("(2015)");
        // c_ is closed before it connects to the new year folder.
        c_.close();
        ASSERT_TRUE(run_dir_.make_year_folder(folder));
        ASSERT_TRUE(shell::connect_data_set(c_, folder)) << c_.error_list().toStdString();
        exec("insert into 基本信息(单位名称,是否启用,科目确认,会计制度,金额小数位数) values('测试公司',false,1,0,2)");
        exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
             "values('5602001','管理费用\\办公费','管理费用','损益类','借',1)");
        // The office account and kStock's quantity flag are set here; add_chart adds the other
        // five sub-accounts.
        exec("update 会计科目 set 数量=true where 科目名称='库存商品'");
        // month_end passes g_set_folder to the closing run, so it must name this set before the
        // first closing.
        g_set_folder = folder;
        add_chart(base);
    }

    // Column c takes figures[c - 1]; QStringList::value gives an empty string past the end, so
    // short lists leave trailing columns blank.
    static accounts::OpeningRow row(const QString& account, QStringList figures) {
        accounts::OpeningRow r;
        r[accounts::kAccountColumn] = account;
        for (int c = 1; c < accounts::kOpeningColumnCount; ++c) r[c] = figures.value(c - 1);
        return r;
    }
    static accounts::OpeningRows january_figures() {
        // Balanced openings: 2000 + 100000 + 2000 + 4000 = 108000 debit against 108000 credit;
        // kStock holds 20 units.
        return {row("库存现金", {"0", "2000", "借", "0", "0", "0", "0"}),
                row("银行存款", {"0", "100000", "借", "0", "0", "0", "0"}),
                row(kStock, {"20", "2000", "借", "0", "0", "0", "0"}),
                row(kEast, {"0", "4000", "借", "0", "0", "0", "0"}),
                row("实收资本", {"0", "108000", "贷", "0", "0", "0", "0"}),
                // Rows from January on, so each month of the curves has its point.
                row("应付职工薪酬", {"0", "0", "平", "0", "0", "0", "0"}),
                row("生产成本", {"0", "0", "平", "0", "0", "0", "0"})};
    }

    // A sale of `units` of the product at 100 with 17% output VAT.
    void sell(int month, int d, int number, const QString& customer, double units) {
        // 300 units give 30000 net: the customer is debited 35100, sales credited 30000 with 300
        // units, output VAT 5100.
        const double net = units * 100;
        add_page(month, d, number,
                 {{"销售", customer, net * 1.17, 0, 0},
                  {"销售", kSales, 0, net, units},
                  {"销售", kOutput, 0, net * 0.17, 0}});
    }
    void ship(int month, int d, int number, double units) {
        // Cost is 40 a unit: 300 units debit cost 12000 and take 12000 and 300 units off kStock.
        add_page(month, d, number, {{"结转成本", kCost, units * 100 * 0.4, 0, 0}, {"结转成本", kStock, 0, units * 40, units}});
    }
    void collect(int month, int d, int number, const QString& customer, double v) {
        add_page(month, d, number, {{"收款", "银行存款", v, 0, 0}, {"收款", customer, 0, v, 0}});
    }
    // Pages go in out of date order, the February purchase after June's; kEast ends October at
    // 4000 + 35100 - 20000 = 19100.
    void january_to_october() {
        sell(3, 5, 1, kEast, 300);
        ship(3, 20, 2, 300);
        collect(4, 10, 1, kEast, 20000);
        add_page(6, 8, 1, {{"办公", kOffice, 10000, 0, 0}, {"办公", "银行存款", 0, 10000, 0}});
        add_page(2, 1, 1,
                 {{"进货", kStock, 20000, 0, 500}, {"进货", kInput, 3400, 0, 0}, {"进货", "银行存款", 0, 23400, 0}});
        add_page(8, 10, 1, {{"发工资", "应付职工薪酬", 3000, 0, 0}, {"发工资", "银行存款", 0, 3000, 0}});
        sell(9, 9, 1, kNorth, 100);
        ship(9, 9, 2, 100);
        add_page(9, 30, 3, {{"生产工资", "生产成本", 2000, 0, 0}, {"生产工资", "应付职工薪酬", 0, 2000, 0}});
    }
    // Both sets enter these same pages; kNorth ends at 11700 - 10000 + 5850 = 7550.
    void november_and_december() {
        sell(11, 5, 1, kEast, 60);
        ship(11, 6, 2, 60);
        add_page(11, 20, 3, {{"办公", kOffice, 350, 0, 0}, {"办公", "库存现金", 0, 350, 0}});
        add_page(11, 25, 4, {{"发工资", "应付职工薪酬", 1000, 0, 0}, {"发工资", "银行存款", 0, 1000, 0}});
        collect(12, 3, 1, kNorth, 10000);
        add_page(12, 15, 2, {{"差旅", kTravel, 800, 0, 0}, {"差旅", "库存现金", 0, 800, 0}});
        sell(12, 28, 3, kNorth, 50);
        ship(12, 28, 4, 50);
    }

    void post() {
        // Asserts so a failed posting stops month_end before carrying forward or closing.
        ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
                  closing::PostingOutcome::Posted)
            << c_.error_list().toStdString();
    }
    // Posts, carries profit and loss forward, posts that and closes the open
    // month; December's closing makes the next year's set.
    void month_end() {
        post();
        // Both carry-forward globals are set before generation; the vouchers it makes are posted
        // by the next post() call.
        g_carry_forward_two_vouchers = 1;
        g_carry_forward_auto_post = 1;
        ASSERT_NE(closing::generate_profit_loss_vouchers(
                      c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)))
                      .outcome,
                  closing::CarryForwardOutcome::Failed);
        post();
        closing::ClosingRun run = closing::closing_run_of_login();
        run.year_end = true;
        run.set_folder = g_set_folder;
        // No-op hooks, so the year-end closing informs no one and never sleeps.
        run.year_end_hooks.inform = [](const QString&) {};
        run.year_end_hooks.sleep_ms = [](int) {};
        const closing::ClosingResult r = closing::close_month(c_, run);
        ASSERT_EQ(r.outcome, closing::ClosingOutcome::Closed) << r.message.toStdString();
        // Moves the open period on, so the next month_end closes the following month.
        g_current_period = r.next_period;
    }

    // The figures a November start brings in: each leaf account's opening
    // and its turnover of January to October, read from the January set's
    // posted rows.
    accounts::OpeningRows figures_brought_to_november() {
        std::map<QString, accounts::OpeningFigures> by_account;
        // Each opening row gives a net value and quantity, e.g. a credit of 108000 nets to
        // -108000, stored as 108000 with direction 贷.
        for (const QString& r : query("select 科目,数量借,借方,数量贷,贷方 from 明细账 where 摘要='年初余额'")) {
            const QStringList f = r.split(u'|');
            accounts::OpeningFigures& o = by_account[f[0]];
            const double q = f[1].toDouble() - f[3].toDouble(), v = f[2].toDouble() - f[4].toDouble();
            o.direction = v > 0 ? QStringLiteral("借") : v < 0 ? QStringLiteral("贷") : QStringLiteral("平");
            o.opening_balance = std::fabs(v);
            o.opening_quantity = std::fabs(q);
        }
        // Sums each account's rows before November 1, rows numbered 9999 left out; SQLite's
        // total() gives 0.0 where no values exist.
        for (const QString& r : query("select 科目,total(数量借),total(借方),total(数量贷),total(贷方) from 明细账 "
                                      "where 凭证编号<>9999 and 凭证日期<#2015-11-1# group by 科目")) {
            const QStringList f = r.split(u'|');
            accounts::OpeningFigures& o = by_account[f[0]];
            // Accounts with turnover but no opening row get direction 平.
            if (o.direction.isEmpty()) o.direction = QStringLiteral("平");
            o.debit_quantity = f[1].toDouble(), o.debit_total = f[2].toDouble();
            o.credit_quantity = f[3].toDouble(), o.credit_total = f[4].toDouble();
        }
        accounts::OpeningRows rows;
        // The map keeps one row per account, in account order.
        for (const auto& [account, o] : by_account) {
            accounts::OpeningRow r;
            r[accounts::kAccountColumn] = account;
            accounts::put_figures(r, o);
            rows.push_back(r);
        }
        return rows;
    }

    // The set kept from January, closed through December.
    void keep_from_january(accounts::OpeningRows& brought_in) {
        g_amount_decimals = 2;  // as the login reads it from the set
        add_chart(QStringLiteral("测试"));
        open_books(1, 1, january_figures());
        january_to_october();
        // Stops at the first failing month; streaming m names it.
        for (int m = 1; m <= 10; ++m) ASSERT_NO_FATAL_FAILURE(month_end()) << m;
        // Read after October closed and before November's pages go in, while c_ is still the
        // January set.
        brought_in = figures_brought_to_november();
        november_and_december();
        for (int m = 11; m <= 12; ++m) ASSERT_NO_FATAL_FAILURE(month_end()) << m;
    }
    // The set kept from November, closed through December.
    void keep_from_november(const accounts::OpeningRows& brought_in) {
        ASSERT_NO_FATAL_FAILURE(make_second_set(QStringLiteral("月中")));
        // The November set opens with the figures read from the January set.
        open_books(11, 11, brought_in);
        november_and_december();
        for (int m = 11; m <= 12; ++m) ASSERT_NO_FATAL_FAILURE(month_end()) << m;
    }

    // The readers, each giving the year-level figures of the set in c_.
    struct Reader {
        const char* name;
        // Takes the fixture so it reads whatever set c_ holds at the time.
        std::function<QStringList(TwoStarts&)> read;
    };
    static const std::vector<Reader>& readers();

    Figures read_all() {
        // Results are keyed by reader name, so both sets' maps match entry for entry.
        Figures out;
        for (const Reader& r : readers()) out[QString::fromUtf8(r.name)] = r.read(*this);
        return out;
    }

    // Readers' helpers.
    QStringList trial_balance(int month) {
        // Mode 0, so a filtered build's mode isn't left in force.
        g_trial_balance_mode = 0;
        statements::build_statement_trial_balance(c_, 2015, month);
        return query("select * from 试算平衡表 order by 科目");
    }
    // The books' pages of November and December with idle months shown: a
    // hidden idle October leaves the set kept from January without an
    // opening row, as the books hide such a month by design, while the other
    // set's brought-in row always makes one.
    QStringList three_column(const QString& account, bool general) {
        books::ThreeColumnRequest r;
        r.hide_empty_months = false;
        r.account = account;
        r.general = general;
        r.year_first_day = day(2015, 1, 1);
        r.start = day(2015, 11, 1);
        r.end = day(2015, 12, 31);
        r.period = day(2015, 12, 1);
        return page_rows(books::build_three_column_page(c_, r));
    }
    // The same November-to-December range three_column uses, with idle months shown.
    books::MultiColumnRequest book_request(const QString& account) {
        books::MultiColumnRequest r;
        r.hide_empty_months = false;
        r.account = account;
        r.year_first_day = day(2015, 1, 1);
        r.start = day(2015, 11, 1);
        r.end = day(2015, 12, 31);
        r.period = day(2015, 12, 1);
        return r;
    }
    QStringList aging_totals() {
        // Ages 应收账款's debit side at December 31 across the year chain, then reads one total per
        // account.
        const books::AgingOutcome done =
            books::rebuild_aging_table(c_, books::year_chain_of_login(), QStringLiteral("应收账款"), books::Side::debit,
                                       day(2015, 12, 31));
        EXPECT_TRUE(done.ok) << done.failed_file.toStdString();
        EXPECT_TRUE(books::build_aging_summary(c_));
        QStringList out;
        for (const books::AgingSummaryRow& r : books::read_aging_summary(c_))
            out << r.account + u'|' + amount(r.total);
        return out;
    }
    QStringList statement(const QString& account) {
        const books::StatementOutcome s =
            books::build_account_statement(c_, books::year_chain_of_login(), account, false);
        EXPECT_TRUE(s.ok);
        double debit = 0, credit = 0;
        // Totals every move and ends on the last row's direction and balance, e.g.
        // kEast|46120|20000|借26120; no rows give an empty last part.
        for (const books::LedgerMove& m : s.rows) debit += m.debit, credit += m.credit;
        const QString last = s.rows.empty() ? QString() : s.rows.back().direction + amount(s.rows.back().balance);
        return {account + u'|' + amount(debit) + u'|' + amount(credit) + u'|' + last};
    }
    // The indicators' year column, read on a connection of their own.
    QStringList indicators() {
        statements::read_special_account_conditions();  // production wages 应付职工薪酬, electricity 生产成本
        // The indicators are computed on a connection of their own, not on c_.
        shell::Connection own;
        const statements::IndicatorRun run = statements::compute_financial_indicators(own);
        QStringList out;
        for (const statements::IndicatorYear& y : run.years)
            for (const auto& [row, text] : y.rows) out << QStringLiteral("%1|%2|%3").arg(y.year).arg(row).arg(text);
        return out;
    }
    // The VAT return table the indicators leave, as the year's sums.
    QStringList vat_return() {
        // No pre-start date for a set started on January 1; the November set uses the day before
        // its start.
        g_ind_prestart_totals_date = statements::no_prestart_date();
        if (g_start_date != day(2015, 1, 1)) g_ind_prestart_totals_date = g_day_before_start;
        statements::build_vat_return_table(c_);
        // The year's sums leave out opening rows, then the last row by date adds its carried and
        // unpaid amounts.
        return query("select total(主营业务收入),total(其他业务收入),total(销项税),total(进项税),total(应纳税额) from "
                     "增值税申报 where 摘要<>'年初余额'") +
               query("select 期末留抵,期末未缴 from 增值税申报 order by 凭证日期 desc limit 1");
    }
    // The last two points of each curve of every set, those of a month (a
    // set whose first account has no month rows labels none, and its
    // points stand for no month).
    QStringList curves() {
        QStringList out;
        for (int set = 1; set <= statements::kCurveSets; ++set) {
            // Each curve set gets a fresh connection.
            shell::Connection own;
            const statements::TrendCurves t = statements::build_trend_curves(own, set, 1);
            for (size_t k = 0; k < t.values.size(); ++k) {
                const std::vector<double>& v = t.values[k];
                QStringList last;
                // Starts two points from the end, or at the first point if a curve has fewer than
                // two.
                for (size_t i = v.size() >= 2 ? v.size() - 2 : 0; i < v.size(); ++i) {
                    const QString label = t.labels.value(qsizetype(i));
                    // Unlabelled points are left out, so they don't enter the comparison.
                    if (!label.isEmpty()) last << label + u'=' + amount(v[i]);
                }
                out << QStringLiteral("%1|%2|").arg(set).arg(t.names.value(qsizetype(k))) + last.join(u' ');
            }
        }
        return out;
    }
    QStringList next_year_openings() {
        shell::Connection next;
        // December's year-end closing makes the 2016 set; if it can't be opened both sets give the
        // same "no next year" line.
        if (!shell::connect_data_set(next, g_set_base_name + QStringLiteral("(2016)")))
            return {QStringLiteral("no next year")};
        return fixturebooks::query_rows(next, "select 科目,数量借,借方,数量贷,贷方 from 明细账 where 摘要='年初余额' and "
                                              "(借方<>0 or 贷方<>0) order by 科目");
    }
};

const std::vector<TwoStarts::Reader>& TwoStarts::readers() {
    // Built once on first call; add a reader here and it runs on both sets.
    static const std::vector<Reader> all = {
        {"trial balance of November", [](TwoStarts& t) { return t.trial_balance(11); }},
        {"trial balance of December", [](TwoStarts& t) { return t.trial_balance(12); }},
        {"balance filter: 应收账款 with its leaf accounts",
         [](TwoStarts& t) {
             // Mode 1 only for this filtered build, then back to 0 for the readers after it.
             g_trial_balance_mode = 1;
             statements::BalanceFilter f;
             f.account = QStringLiteral("应收账款");
             f.with_leaf_accounts = true;
             statements::build_statement_trial_balance(t.c_, 2015, 12, f);
             g_trial_balance_mode = 0;
             return t.query("select * from 试算平衡表 order by 科目");
         }},
        {"analysis trial balance",
         [](TwoStarts& t) {
             statements::build_analysis_trial_balance(t.c_, 2015, 12);
             return t.query("select * from 试算平衡表 order by 科目");
         }},
        {"detail ledgers",
         [](TwoStarts& t) {
             QStringList out;
             // 本年利润 is included, so the carry forwards of both sets are compared too.
             for (const QString& a : {QStringLiteral("库存现金"), QStringLiteral("银行存款"), kEast, kNorth, kSales, kCost,
                                      kOffice, kTravel, kOutput, kInput, kStock, QStringLiteral("本年利润")})
                 out << a << t.three_column(a, false);
             return out;
         }},
        {"general ledgers",
         [](TwoStarts& t) {
             QStringList out;
             for (const QString& a : {QStringLiteral("应收账款"), QStringLiteral("主营业务收入"), QStringLiteral("管理费用"),
                                      QStringLiteral("应交税费"), QStringLiteral("本年利润"), kEast})
                 out << a << t.three_column(a, true);
             return out;
         }},
        {"cash and bank journals",
         [](TwoStarts& t) {
             // Cash and bank journals over the same two months, concatenated.
             return page_rows(books::build_journal_ledger(t.c_, t.book_request(QStringLiteral("库存现金")))) +
                    page_rows(books::build_journal_ledger(t.c_, t.book_request(QStringLiteral("银行存款"))));
         }},
        {"quantity ledger",
         [](TwoStarts& t) { return page_rows(books::build_quantity_ledger(t.c_, t.book_request(kStock))); }},
        {"multi-column ledger",
         [](TwoStarts& t) {
             return page_rows(books::build_multi_column_ledger(t.c_, t.book_request(QStringLiteral("管理费用")))) +
                    page_rows(books::build_multi_column_ledger(t.c_, t.book_request(QStringLiteral("应收账款"))));
         }},
        {"goods in/out report",
         [](TwoStarts& t) {
             QStringList out;
             // The goods report runs for November and December, each followed by its total row.
             for (int month : {11, 12}) {
                 books::GoodsRequest r;
                 r.account = kStock;
                 r.year = 2015;
                 r.month = month;
                 const books::GoodsReport g = books::build_goods_monthly_report(t.c_, r);
                 for (const QStringList& row : g.rows) out << row.join(u'|');
                 out << g.total.join(u'|');
             }
             return out;
         }},
        {"margins",
         [](TwoStarts& t) {
             QStringList out;
             EXPECT_TRUE(statements::build_margin_table(t.c_));
             for (const QStringList& line : statements::margin_lines(t.c_, statements::MarginOrder::Rate, 2))
                 out << line.join(u'|');
             return out;
         }},
        {"curves' November and December points", [](TwoStarts& t) { return t.curves(); }},
        {"aging of 应收账款", [](TwoStarts& t) { return t.aging_totals(); }},
        {"account statements", [](TwoStarts& t) { return t.statement(kEast) + t.statement(kNorth); }},
        {"financial indicators", [](TwoStarts& t) { return t.indicators(); }},
        {"VAT return table", [](TwoStarts& t) { return t.vat_return(); }},
        {"next year's openings", [](TwoStarts& t) { return t.next_year_openings(); }},
    };
    return all;
}

TEST_F(TwoStarts, EveryReaderGivesTheSameYearOnBothSets) {
    accounts::OpeningRows brought_in;
    ASSERT_NO_FATAL_FAILURE(keep_from_january(brought_in));
    const Figures january = read_all();
    // The January set's own figures agree across readers: the aging and the
    // statements end at the ledger's balances, the indicators count the
    // year's revenue (300 + 100 + 60 + 50 units at 100).
    EXPECT_EQ(january.at("aging of 应收账款"), (QStringList{kNorth + "|7550", kEast + "|26120"}));
    // kEast's debit 46120 = 4000 opening + 35100 + 7020 of sales.
    EXPECT_EQ(january.at("account statements"),
              (QStringList{kEast + "|46120|20000|借26120", kNorth + "|17550|10000|借7550"}));
    // Rows 7 and 39 of 2015 both give the year's revenue: 510 units at 100 is 51000.
    EXPECT_EQ(january.at("financial indicators").filter(QRegularExpression("^2015\\|(7|39)\\|")),
              (QStringList{"2015|7|51000.00", "2015|39|51000.00"}));

    ASSERT_NO_FATAL_FAILURE(keep_from_november(brought_in));
    const Figures november = read_all();
    for (const Reader& r : readers()) {
        const QString name = QString::fromUtf8(r.name);
        // A non-empty January result keeps two empty lists from agreeing by default.
        EXPECT_FALSE(january.at(name).isEmpty()) << r.name;
        EXPECT_EQ(november.at(name), january.at(name)) << r.name;
    }
}

}  // namespace
