/*
 * Works out the financial indicator table over a chain of yearly data sets.
 * compute_financial_indicators reconnects to each year's set in turn, rebuilds its trial balance
 * and VAT return table, and reads the year's ledger figures into g_ind_* globals.
 * indicator_rows_of_year then turns those figures into row-numbered texts. After the loop,
 * comparison_rows sets each year after the first against the year before, working from those texts
 * alone, so every comparison uses the rounded values the table shows. indicator_text and
 * indicator_value convert between numbers and cell texts.
 */
#include "statements/indicators.h"

#include <cmath>

#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/trial_balance.h"
#include "statements/vat_return.h"
#include "statements/yearly_figures.h"

namespace statements {
namespace {

using platform::db::Connection;
using platform::text::OleDate;

// The VAT rate of the fixed-asset and inventory rows.
constexpr double kVatRate = 0.17;

// The last day of the month before the one `start` falls in.
OleDate day_before_start_month(OleDate start) {
    // OleDate counts days, so the first of the month minus one is the last day of the month
    // before: a start of 2023-04-15 gives 2023-03-31.
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(start, y, m, d);
    OleDate first = 0;
    platform::text::ole_from_ymd(y, m, 1, first);
    return first - 1;
}

int month_of(OleDate date) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(date, y, m, d);
    return m;
}

void read_parameters(Connection& c, bool open_period) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 基本信息 "));
    // With no row in 基本信息 the globals keep whatever they held before.
    if (rs.eof()) return;
    if (open_period) rs.read_date(QStringLiteral("会计期间"), g_analysis_open_period);
    rs.read_date(QStringLiteral("启用日期"), g_analysis_start_date);
}

}  // namespace

QString indicator_text(double value, NumberForm form, int decimals) {
    // Scaling comes before the finiteness test, so a zero divisor (an infinite or NaN quotient)
    // becomes the no-value text in every form; 0.1234 as PerCent with 2 decimals gives "12.34%".
    if (form == NumberForm::PerCent) value *= 100;
    if (!std::isfinite(value)) return kNoValue;
    // Days ignore the decimals and are rounded to a whole number with separators.
    if (form == NumberForm::Days) return platform::text::format_number(value, 0, true) + QStringLiteral("天");
    const QString amount = platform::text::format_number(value, decimals, false);
    switch (form) {
        case NumberForm::PerCent:
        // AmountPerCent values arrive already in per cent and are not scaled.
        case NumberForm::AmountPerCent: return amount + u'%';
        case NumberForm::Yuan: return amount + QStringLiteral("元");
        default: return amount;
    }
}

double indicator_value(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    return platform::text::leading_number(plain);
}

std::map<int, QString> indicator_rows_of_year(double depreciation_rate, double receivables_turnover, int d) {
    std::map<int, QString> r;
    const auto amount = [&](int row, double v) { r[row] = indicator_text(v, NumberForm::Amount, d); };
    const auto pct = [&](int row, double v) { r[row] = indicator_text(v, NumberForm::PerCent, d); };
    const double sales = g_ind_sales_revenue, main = g_ind_main_revenue;
    const double vat_on_assets = kVatRate * g_ind_fixed_asset_purchases;
    // This is the VAT on fixed-asset purchases that the closing VAT credit does not cover:
    // purchases of 100000 give 17000, a credit of 5000 leaves 12000 uncovered, and a credit of
    // 20000 leaves 0.
    const double uncovered =
        g_ind_vat_credit_at_end - vat_on_assets > platform::text::kAmountTolerance ? 0 : vat_on_assets - g_ind_vat_credit_at_end;

    pct(3, g_ind_vat_payable / sales);
    pct(4, (g_ind_vat_payable + g_ind_export_refund) / sales);
    pct(5, (g_ind_vat_payable + g_ind_export_refund + uncovered) / sales);
    amount(7, sales);
    amount(8, g_ind_output_vat);
    amount(9, g_ind_input_vat);
    amount(10, g_ind_vat_payable);
    amount(11, g_ind_receivables_debits);
    amount(12, g_ind_payables_credits);
    amount(13, g_ind_other_payables);
    amount(14, g_ind_other_receivables);
    amount(15, g_ind_non_operating_expense);
    amount(26, g_ind_vat_credit_at_end);
    amount(27, g_ind_inventory_close);
    amount(28, kVatRate * g_ind_inventory_close);
    amount(29, g_ind_advance_receipts);
    pct(30, g_ind_advance_receipts / sales);
    pct(31, g_ind_inventory_close / sales);

    pct(33, g_ind_income_tax / main);
    pct(34, (main - g_ind_cost_of_sales) / main);
    pct(35, g_ind_cost_of_sales / main);
    pct(36, g_ind_period_expenses / g_ind_cost_of_sales);
    pct(37, g_ind_total_profit / main);
    pct(38, g_ind_total_profit / g_ind_paid_in_capital);
    amount(39, main);
    amount(40, g_ind_cost_of_sales);
    amount(41, g_ind_period_expenses);
    amount(42, g_ind_finance_expense);
    amount(43, g_ind_admin_expense);
    amount(44, g_ind_selling_expense);
    amount(45, g_ind_operating_profit);
    amount(46, g_ind_total_profit);
    pct(47, g_ind_finance_expense / main);
    pct(48, g_ind_admin_expense / main);
    pct(49, g_ind_selling_expense / main);
    r[50] = indicator_text(g_ind_finance_expense / g_ind_loan_balance_sum * 1200, NumberForm::AmountPerCent, d);
    pct(51, g_ind_period_expenses / main);
    r[63] = indicator_text(depreciation_rate, NumberForm::AmountPerCent, d);

    pct(65, g_ind_electricity / g_ind_production_cost);
    pct(66, g_ind_production_wages / g_ind_production_cost);
    pct(67, g_ind_materials_used / g_ind_production_cost);
    amount(68, g_ind_wages_accrued);
    amount(69, g_ind_electricity);
    r[70] = indicator_text(sales / g_ind_wages_accrued, NumberForm::Yuan, d);
    r[71] = indicator_text(sales / g_ind_electricity, NumberForm::Yuan, d);
    pct(72, g_ind_wages_accrued / sales);
    pct(73, g_ind_electricity / sales);

    amount(78, g_ind_current_assets_close / g_ind_current_liabilities);
    amount(79, (g_ind_current_assets_close - g_ind_inventory_close) / g_ind_current_liabilities);
    amount(80, g_ind_total_liabilities / g_ind_total_assets_close);
    amount(81, g_ind_total_liabilities / g_ind_equity_close);
    amount(82, (g_ind_total_profit + g_ind_interest_expense) / g_ind_interest_expense);

    amount(84, g_ind_cost_of_sales / ((g_ind_inventory_open + g_ind_inventory_close) / 2));
    // Rows 85 and 87 read back the rounded text of the turnover rows: a turnover of "4.00" gives
    // 360 / 4 = 90 days. A turnover of "—" reads as 0, so the days are infinite and show "—" as
    // well.
    r[85] = indicator_text(360 / indicator_value(r[84]), NumberForm::Days, d);
    amount(86, receivables_turnover);
    r[87] = indicator_text(360 / indicator_value(r[86]), NumberForm::Days, d);
    // Row 88 adds the two day counts as shown, after their rounding to whole days.
    r[88] = indicator_text(indicator_value(r[85]) + indicator_value(r[87]), NumberForm::Days, d);
    amount(89, main / ((g_ind_current_assets_open + g_ind_current_assets_close) / 2));
    amount(90, main / ((g_ind_total_assets_open + g_ind_total_assets_close) / 2));

    pct(92, g_ind_net_profit / main);
    pct(93, (main - g_ind_cost_of_sales) / main);
    pct(94, g_ind_net_profit / ((g_ind_total_assets_open + g_ind_total_assets_close) / 2));
    pct(95, g_ind_net_profit / ((g_ind_equity_open + g_ind_equity_close) / 2));
    return r;
}

std::map<int, QString> comparison_rows(const std::map<int, QString>& year, const std::map<int, QString>& before,
                                       int d) {
    std::map<int, QString> r;
    // A row missing from a map counts as 0.
    const auto v = [](const std::map<int, QString>& rows, int row) {
        const auto it = rows.find(row);
        return it == rows.end() ? 0.0 : indicator_value(it->second);
    };
    // Each rule reads the rows written before it, this year's comparison
    // rows among them.
    const auto cur = [&](int row) {
        const auto it = r.find(row);
        return it != r.end() ? indicator_value(it->second) : v(year, row);
    };
    // The change is the difference from the year before, taken over this year's value: 120 against
    // 100 gives 20 / 120, shown as "16.67%" with 2 decimals.
    const auto change = [&](int row, int of) {
        r[row] = indicator_text((cur(of) - v(before, of)) / cur(of), NumberForm::PerCent, d);
    };
    // Quotients of change rows read the change texts written earlier in this call, so the order of
    // the calls below matters.
    const auto quotient = [&](int row, int a, int b) { r[row] = indicator_text(cur(a) / cur(b), NumberForm::PerCent, d); };
    change(6, 3);
    change(16, 7);
    change(17, 8);
    change(18, 11);
    change(19, 10);
    change(20, 9);
    change(21, 12);
    change(52, 39);
    change(53, 40);
    change(54, 41);
    change(55, 34);
    change(56, 45);
    change(57, 46);
    change(58, 33);
    quotient(22, 17, 19);
    quotient(23, 20, 19);
    quotient(24, 18, 17);
    quotient(25, 21, 20);
    quotient(59, 52, 53);
    quotient(60, 58, 55);
    quotient(61, 54, 52);
    quotient(62, 57, 52);
    change(74, 68);
    change(75, 69);
    change(76, 7);
    return r;
}

IndicatorRun compute_financial_indicators(Connection& c) {
    IndicatorRun run;
    // The loop counter is the global g_scratch_loop_year; c is closed before each reconnect so
    // every pass works on one year's set only.
    for (g_scratch_loop_year = g_first_chain_year; g_scratch_loop_year <= g_set_year; ++g_scratch_loop_year) {
        const int year = g_scratch_loop_year;
        c.close();
        shell::connect_data_set(c, shell::year_folder(g_set_base_name, year));

        IndicatorYear column;
        column.year = year;
        const bool first = year == g_first_chain_year;
        // Earlier years are built for December, and only the chain's first year reads 基本信息, and
        // then just its start date. The set year also reads its open period and builds for that
        // month.
        if (year < g_set_year) {
            column.month = 12;
            column.prestart = no_prestart_date();
            if (first) {
                read_parameters(c, false);
                // A chain that starts mid-year gets the day before its start month: a start of
                // 2022-04-10 gives 2022-03-31. A January start keeps no_prestart_date().
                if (month_of(g_analysis_start_date) != 1) column.prestart = day_before_start_month(g_analysis_start_date);
            }
        } else {
            read_parameters(c, true);
            column.month = month_of(g_analysis_open_period);
            column.prestart = first && month_of(g_analysis_start_date) != 1 ? day_before_start_month(g_analysis_start_date)
                                                                           : no_prestart_date();
        }
        // Set before the year's builds run, which follow in this order: the trial balance, the VAT
        // return table and its totals, then the ledger figures that indicator_rows_of_year reads.
        g_ind_prestart_totals_date = column.prestart;

        build_analysis_trial_balance(c, year, column.month);
        build_vat_return_table(c);
        sum_vat_return_table(c);
        read_yearly_ledger_figures(c, &run.notes);
        column.rows = indicator_rows_of_year(depreciation_rate_of_year(c), receivables_turnover_of_year(c), g_amount_decimals);
        run.years.push_back(std::move(column));
        c.close();
    }
    for (size_t k = 1; k < run.years.size(); ++k) {
        const std::map<int, QString> compared = comparison_rows(run.years[k].rows, run.years[k - 1].rows, g_amount_decimals);
        // Comparison row numbers never coincide with the year's own rows, so insert adds each of
        // them.
        run.years[k].rows.insert(compared.begin(), compared.end());
    }
    return run;
}

}  // namespace statements
