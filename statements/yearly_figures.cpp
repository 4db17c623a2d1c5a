/*
 * Reads the figures of one year data set into the g_ind_* globals for the financial indicators.
 * read_yearly_ledger_figures draws most of them from 试算平衡表 through trial_balance_figure and
 * class_total, both of which read one value through first_value. It also takes the special
 * accounts' debits from 明细账, the loan balances from 总账库 and the fixed-asset purchases from 凭证库,
 * then derives the profits from what it has read. The special-account conditions are settings
 * text, which accounts_of_condition turns into account names bound as query parameters. The profit
 * lines also use g_ind_main_revenue and g_ind_other_revenue, which this code never sets, so they
 * must hold the year's values before the call.
 */
#include "statements/yearly_figures.h"

#include <QVariantList>

#include <array>

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace statements {
namespace {

using platform::db::Connection;

// These are column expressions spliced into the SELECT text. Each one subtracts the opposite side,
// so a credit-side account reads positive with the Credit forms and a debit-side account reads
// positive with the Debit forms.
const QString kClosingCredit = QStringLiteral("本月期末余额贷-本月期末余额借");
const QString kClosingDebit = QStringLiteral("本月期末余额借-本月期末余额贷");
const QString kOpeningDebit = QStringLiteral("年初余额借方-年初余额贷方");
const QString kOpeningCredit = QStringLiteral("年初余额贷方-年初余额借方");
const QString kYearDebit = QStringLiteral("本年累计借方");
const QString kYearCredit = QStringLiteral("本年累计贷方");

// Gives n comma-joined question marks for an IN list; for example, n=3 gives "?,?,?". Both callers
// return early on an empty list, so n=0, which would give an empty list, is never used.
QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

// The value of the first row of a query (0 for no row, NULL or a failure).
double first_value(Connection& c, const QString& sql, const QVariantList& params = {}) {
    double value = 0;
    shell::Recordset rs(c);
    if (params.isEmpty()) shell::open_recordset_sql(rs, sql);
    else shell::open_recordset_sql(rs, sql, params);
    // Every caller's SELECT names its result column v; a query without that alias reads as 0.
    if (!rs.eof()) rs.read_double(QStringLiteral("v"), value);
    return value;
}

// Sum wraps the expression in SQLite's total(), which adds every matching row and gives 0.0 when
// none match. First reads the expression of whichever row comes back first.
enum class Take { First, Sum };

// With Take::First and several listed accounts that all have rows, only the first returned row
// counts.
double trial_balance_figure(Connection& c, const QString& expr, Take take, const QStringList& accounts) {
    if (accounts.isEmpty()) return 0;
    const QString select = take == Take::Sum ? "total(" + expr + ")" : "(" + expr + ")";
    return first_value(c,
                       "SELECT " + select + " as v from 试算平衡表 where 科目 in (" + placeholders(accounts.size()) + ")",
                       QVariantList(accounts.begin(), accounts.end()));
}

// Adds expr over every top-level account (科目级别=0) that 会计科目 files under klass, for example 负债类 for
// all liabilities.
double class_total(Connection& c, const QString& expr, const QString& klass) {
    return first_value(c,
                       "SELECT total(" + expr +
                           ") as v from 试算平衡表 where 科目 in (select 科目名称 from 会计科目 where 科目级别=0 and 科目分类=?)",
                       {klass});
}

// Account names, with their alternate spellings, whose balances make up current assets. The list
// is built once, on the first call.
const QStringList& current_assets() {
    static const QStringList names = QStringList{
        QStringLiteral("现金"),     QStringLiteral("银行存款"),     QStringLiteral("库存现金"),     QStringLiteral("其他货币资金"), QStringLiteral("短期投资"),     QStringLiteral("应收票据"),
        QStringLiteral("应收账款"), QStringLiteral("应收帐款"),     QStringLiteral("应收股利"),     QStringLiteral("应收利息"),     QStringLiteral("其他应收款"),   QStringLiteral("原材料"),
        QStringLiteral("材料"),     QStringLiteral("在产品"),       QStringLiteral("库存商品"),     QStringLiteral("周转材料"),     QStringLiteral("生产成本"),     QStringLiteral("包装物"),
        QStringLiteral("低值易耗品"), QStringLiteral("自制半成品"), QStringLiteral("在途物资"),     QStringLiteral("材料采购"),     QStringLiteral("材料成本差异"), QStringLiteral("商品进销差价"),
        QStringLiteral("委托加工物资"), QStringLiteral("消耗性生物资产"), QStringLiteral("发出商品"), QStringLiteral("预付账款")};
    return names;
}
// The inventory accounts; every name here is also in current_assets().
const QStringList& inventories() {
    static const QStringList names = QStringList{
        QStringLiteral("原材料"),     QStringLiteral("材料"),         QStringLiteral("在产品"),       QStringLiteral("库存商品"),     QStringLiteral("周转材料"),
        QStringLiteral("生产成本"),   QStringLiteral("包装物"),       QStringLiteral("低值易耗品"),   QStringLiteral("自制半成品"),   QStringLiteral("在途物资"),
        QStringLiteral("材料采购"),   QStringLiteral("材料成本差异"), QStringLiteral("商品进销差价"), QStringLiteral("委托加工物资"), QStringLiteral("消耗性生物资产"),
        QStringLiteral("发出商品")};
    return names;
}
const QStringList& current_liabilities() {
    static const QStringList names = QStringList{
        QStringLiteral("短期借款"), QStringLiteral("应付票据"), QStringLiteral("应付账款"), QStringLiteral("应付帐款"),     QStringLiteral("预收账款"), QStringLiteral("应付工资"), QStringLiteral("应付福利费"),
        QStringLiteral("应付职工薪酬"), QStringLiteral("应交税费"), QStringLiteral("应交税金"), QStringLiteral("应付利息"), QStringLiteral("应付利润"), QStringLiteral("其他应付款")};
    return names;
}

// The month totals of the accounts a special-account condition names, with
// the year to date a set started after January brought in.
double special_accounts_total(Connection& c, const QString& condition, const QString& key, QStringList* notes) {
    const std::optional<QStringList> accounts = accounts_of_condition(condition);
    // An unreadable condition counts as no account, so the figure becomes 0 instead of the query
    // running on text of unknown shape.
    if (!accounts) {
        const QString note = QStringLiteral("特别科目“%1”的设置无法识别，按未选科目计算：%2").arg(key, condition);
        // notes may be null. A note already present is not added again, so reading the same bad
        // condition twice leaves one note.
        if (notes && !notes->contains(note)) notes->append(note);
        return 0;
    }
    // A blank condition names no account and gives 0 without a query.
    if (accounts->isEmpty()) return 0;
    // The rows counted are each month's 本月合计 and the 本年累计 row, the latter only when dated
    // g_ind_prestart_totals_date. Adding their debits gives the whole year's debits for a set that
    // started mid-year.
    QVariantList params{QStringLiteral("本月合计"), QStringLiteral("本年累计"),
                        platform::text::ole_to_iso(g_ind_prestart_totals_date)};
    for (const QString& a : *accounts) params << a;
    return first_value(c,
                       "SELECT total(借方) as v from 明细账 where (摘要=? or (摘要=? and 凭证日期=?)) and 科目 in (" +
                           placeholders(accounts->size()) + ")",
                       params);
}

// The loans at the start of each month, January to December, added up. The
// year to date a set started after January brought in moves the month it is
// dated in: the months before the start know no more than the year's
// opening, the start month and those after are exact.
double loan_balance_sum(Connection& c) {
    const QVariantList loans{QStringLiteral("短期借款"), QStringLiteral("长期借款")};
    // The loans' credit-less-debit balance on the year's 年初余额 rows is the balance at the start of
    // January.
    const double opening = first_value(
        c, QStringLiteral("SELECT total(贷方-借方) as v from 总账库 where 科目 in (?,?) and 摘要='年初余额'"), loans);
    // Index 0 is unused. movement[m] collects month m's change, from its 本月合计 rows plus any
    // brought-in 本年累计 row dated in that month.
    std::array<double, 13> movement{};
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs,
                              QStringLiteral("SELECT 凭证日期, 贷方-借方 as v from 总账库 where 科目 in (?,?) and "
                                             "(摘要='本月合计' or (摘要='本年累计' and 凭证日期=?))"),
                              {loans[0], loans[1], platform::text::ole_to_iso(g_ind_prestart_totals_date)});
    for (; !rs.eof(); rs.move_next()) {
        platform::text::OleDate date = 0;
        double v = 0;
        rs.read_date(QStringLiteral("凭证日期"), date);
        rs.read_double(QStringLiteral("v"), v);
        int y = 0, m = 0, d = 0;
        platform::text::ymd_from_ole(date, y, m, d);
        // A row whose month falls outside 1..12 adds nothing.
        if (m >= 1 && m <= 12) movement[m] += v;
    }
    // Each month adds the balance at its start, then moves the balance on. For example, an opening
    // of 100 with January +50 and February −20 gives 100 + 150 + 130×10 = 1550.
    double balance = opening, sum = 0;
    for (int m = 1; m <= 12; ++m) {
        sum += balance;
        balance += movement[m];  // December's total moves no month start of the year
    }
    return sum;
}

// Debits on accounts beginning with 固定资产 on voucher pages that also
// carry a line of input VAT.
double fixed_asset_purchases(Connection& c) {
    QStringList assets, vat;
    // A voucher page holds lines 科目1..科目7, so each test is written once per line and the
    // conditions are OR'd together.
    for (int n = 1; n <= 7; ++n) {
        assets << QStringLiteral("科目%1 like '固定资产%'").arg(n);
        vat << QStringLiteral("科目%1=?").arg(n);
    }
    QVariantList params;
    // The same input-VAT account is bound seven times, once for each 科目n=? of the VAT test.
    for (int n = 1; n <= 7; ++n) params << QStringLiteral("应交税费\\应交增值税\\进项税额");
    double sum = 0;
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, "SELECT * from 凭证库 where (" + assets.join(" or ") + ") and (" + vat.join(" or ") + ")",
                              params);
    // The WHERE only picks pages. Within a page, every line whose account begins with 固定资产 adds
    // its 借方金额, so a page with two asset lines counts both.
    for (; !rs.eof(); rs.move_next())
        for (int n = 1; n <= 7; ++n) {
            QString account;
            double debit = 0;
            rs.read_text(QStringLiteral("科目%1").arg(n), account);
            rs.read_double(QStringLiteral("借方金额%1").arg(n), debit);
            if (account.startsWith(u"固定资产")) sum += debit;
        }
    return sum;
}

}  // namespace

// Parses the condition by hand, term by term. For example, " 科目='A' or 科目='B''C' " gives A and
// B'C, while anything else the loop does not expect gives nullopt.
std::optional<QStringList> accounts_of_condition(const QString& condition) {
    QStringList accounts;
    const QString text = condition.trimmed();
    // A blank condition is an empty list, meaning no accounts, and is kept apart from nullopt,
    // which means an unreadable condition.
    if (text.isEmpty()) return accounts;
    qsizetype i = 0;
    const auto skip_blanks = [&] {
        while (i < text.size() && text[i].isSpace()) ++i;
    };
    // The comparison ignores case. Near the end of the text the view is shorter than word, so the
    // match fails rather than reading past the end.
    const auto take = [&](QStringView word) {
        if (QStringView(text).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
        i += word.size();
        return true;
    };
    for (;;) {
        skip_blanks();
        if (!take(u"科目")) return std::nullopt;
        skip_blanks();
        if (!take(u"=")) return std::nullopt;
        skip_blanks();
        if (!take(u"'")) return std::nullopt;
        QString name;
        for (;;) {
            // Reaching the end of the text inside quotes means the quote was never closed.
            if (i >= text.size()) return std::nullopt;
            if (text[i] == u'\'') {
                // A doubled quote stands for one quote inside the name.
                if (i + 1 < text.size() && text[i + 1] == u'\'') {
                    name += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            name += text[i++];
        }
        // An empty name such as 科目='' is refused.
        if (name.isEmpty()) return std::nullopt;
        accounts << name;
        // The text ends right after a closing quote, which is the only successful exit.
        if (i >= text.size()) return accounts;
        // the next term: blanks, "or", blanks
        const qsizetype before = i;
        skip_blanks();
        // "or" needs a blank on both sides and is accepted in any case. So 科目='A'or 科目='B' and a
        // trailing " or" are both refused.
        if (i == before || !take(u"or") || i >= text.size() || !text[i].isSpace()) return std::nullopt;
    }
}

// Builds the inverse of accounts_of_condition. For example, {A, B'C} gives 科目='A' or 科目='B''C',
// and an empty list gives an empty text, which reads back as no accounts.
QString condition_of_accounts(const QStringList& accounts) {
    QStringList terms;
    // a is taken by value, so replace doubles the quotes in a copy and leaves the caller's list
    // alone.
    for (QString a : accounts) terms << "科目='" + a.replace(u'\'', QStringLiteral("''")) + "'";
    return terms.join(QStringLiteral(" or "));
}

// These conditions feed special_accounts_total, so this runs before read_yearly_ledger_figures for
// the settings to take effect.
void read_special_account_conditions() {
    const QString section = QStringLiteral("特别科目");
    g_electricity_account_condition =
        shell::read_setting(section, QStringLiteral("生产用电科目"), QStringLiteral("科目='生产成本'"));
    g_wage_account_condition = shell::read_setting(section, QStringLiteral("生产用工资科目"), QStringLiteral("科目='应付职工薪酬'"));
}

void read_yearly_ledger_figures(Connection& c, QStringList* notes) {
    const auto one = [&c](const QString& expr, const QStringList& accounts) {
        return trial_balance_figure(c, expr, Take::First, accounts);
    };
    g_ind_advance_receipts = one(kClosingCredit, {QStringLiteral("预收账款"), QStringLiteral("预收帐款")});
    // A debit balance beyond the tolerance counts as no advance receipts. For example, −5 becomes
    // 0, while a difference within the tolerance is kept.
    if (g_ind_advance_receipts < -platform::text::kAmountTolerance) g_ind_advance_receipts = 0;
    g_ind_receivables_debits = one(kYearDebit, {QStringLiteral("应收账款"), QStringLiteral("应收帐款")});
    g_ind_payables_credits = one(kYearCredit, {QStringLiteral("应付账款"), QStringLiteral("应付帐款")});
    g_ind_other_payables = one(kClosingCredit, {QStringLiteral("其他应付款")});
    g_ind_other_receivables = one(kClosingDebit, {QStringLiteral("其他应收款")});
    g_ind_cost_of_sales = one(kYearDebit, {QStringLiteral("产品销售成本"), QStringLiteral("商品销售成本"), QStringLiteral("主营成本"), QStringLiteral("主营业务成本")});
    g_ind_other_cost = one(kYearDebit, {QStringLiteral("其他业务成本"), QStringLiteral("其他业务支出")});
    g_ind_production_cost = one(kYearDebit, {QStringLiteral("生产成本")});
    g_ind_materials_used = one(kYearCredit, {QStringLiteral("原材料"), QStringLiteral("材料")});
    // Period expenses add all five expense accounts' rows with total(), while the selling expense
    // below reads the first row of its three names.
    g_ind_period_expenses = trial_balance_figure(
        c, kYearDebit, Take::Sum, {QStringLiteral("财务费用"), QStringLiteral("管理费用"), QStringLiteral("销售费用"), QStringLiteral("营业费用"), QStringLiteral("产品销售费用")});
    g_ind_finance_expense = one(kYearDebit, {QStringLiteral("财务费用")});
    g_ind_admin_expense = one(kYearDebit, {QStringLiteral("管理费用")});
    g_ind_selling_expense = one(kYearDebit, {QStringLiteral("销售费用"), QStringLiteral("营业费用"), QStringLiteral("产品销售费用")});
    g_ind_interest_expense = trial_balance_figure(c, kYearDebit, Take::Sum, {QStringLiteral("财务费用")});
    g_ind_business_tax = one(kYearDebit, {QStringLiteral("营业税金及附加"), QStringLiteral("主营业务税金及附加")});
    g_ind_investment_income = one(kYearCredit, {QStringLiteral("投资收益")});
    g_ind_non_operating_expense = one(kYearDebit, {QStringLiteral("营业外支出")});
    g_ind_non_operating_income = one(kYearCredit, {QStringLiteral("营业外收入")});
    g_ind_production_wages = special_accounts_total(c, g_wage_account_condition, QStringLiteral("生产用工资科目"), notes);
    g_ind_wages_accrued = one(kYearCredit, {QStringLiteral("应付工资"), QStringLiteral("应付职工薪酬")});
    g_ind_electricity = special_accounts_total(c, g_electricity_account_condition, QStringLiteral("生产用电科目"), notes);
    g_ind_income_tax = one(kYearDebit, {QStringLiteral("所得税费用"), QStringLiteral("所得税")});
    // Paid-in capital is the plain closing credit, not the credit less the debit.
    g_ind_paid_in_capital = one(QStringLiteral("本月期末余额贷"), {QStringLiteral("实收资本")});
    g_ind_current_assets_open = trial_balance_figure(c, kOpeningDebit, Take::Sum, current_assets());
    g_ind_current_assets_close = trial_balance_figure(c, kClosingDebit, Take::Sum, current_assets());
    g_ind_current_liabilities = trial_balance_figure(c, kClosingCredit, Take::Sum, current_liabilities());
    g_ind_total_liabilities = class_total(c, kClosingCredit, QStringLiteral("负债类"));
    g_ind_total_assets_open = class_total(c, kOpeningDebit, QStringLiteral("资产类"));
    g_ind_total_assets_close = class_total(c, kClosingDebit, QStringLiteral("资产类"));
    g_ind_inventory_open = trial_balance_figure(c, kOpeningDebit, Take::Sum, inventories());
    g_ind_inventory_close = trial_balance_figure(c, kClosingDebit, Take::Sum, inventories());
    g_ind_equity_open = class_total(c, kOpeningCredit, QStringLiteral("权益类"));
    g_ind_equity_close = class_total(c, kClosingCredit, QStringLiteral("权益类"));

    // The profit figures use the results read above, so these lines come last among them. For
    // example, revenue 1000 − cost 600 − tax 10 − expenses 200 + investment 5 gives 195; adding 3
    // and subtracting 8 non-operating gives 190, and subtracting income tax 25 gives 165.
    g_ind_operating_profit = g_ind_main_revenue + g_ind_other_revenue - g_ind_cost_of_sales - g_ind_other_cost -
                             g_ind_business_tax - g_ind_period_expenses + g_ind_investment_income;
    g_ind_total_profit = g_ind_operating_profit + g_ind_non_operating_income - g_ind_non_operating_expense;
    g_ind_net_profit = g_ind_total_profit - g_ind_income_tax;

    g_ind_loan_balance_sum = loan_balance_sum(c);
    g_ind_fixed_asset_purchases = fixed_asset_purchases(c);
}

// Divides the year's credit-less-debit on 累计折旧 by the mean of the opening and closing fixed-asset
// balances. For example, 20 / ((180+220)/2) × 100 = 10.
double depreciation_rate_of_year(Connection& c) {
    const double depreciation =
        first_value(c, QStringLiteral("SELECT (本年累计贷方-本年累计借方) as v from 试算平衡表 where 科目='累计折旧'"));
    const double mean_cost = first_value(
        c, QStringLiteral("SELECT (年初余额借方-年初余额贷方+本月期末余额借-本月期末余额贷)/2 as v from 试算平衡表 where "
                          "科目='固定资产'"));
    return depreciation / mean_cost * 100;
}

// Divides g_ind_sales_revenue, which must be set before this call, by the mean of the opening and
// closing receivables. If both spellings have rows, only the first returned row is averaged.
double receivables_turnover_of_year(Connection& c) {
    const double mean = first_value(
        c, QStringLiteral("SELECT (年初余额借方-年初余额贷方+本月期末余额借-本月期末余额贷)/2 as v from 试算平衡表 where "
                          "科目 in ('应收账款','应收帐款')"));
    return g_ind_sales_revenue / mean;
}

}  // namespace statements
