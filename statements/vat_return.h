#pragma once
// The VAT return table 增值税申报 of a year data set: an opening row
// ("年初余额"), one row per closed month ("本月合计") and, when the books
// started after January of the chain's first year, a row of the year to
// date brought in ("本年累计"), its revenue with it. The lines of the return
// are worked out month by month with the input credit (留抵) and the unpaid
// tax (未缴) carried on.
#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace statements {

// Whether g_ind_prestart_totals_date asks for a "本年累计" row: any date
// outside 1976 does.
bool prestart_row_wanted(platform::text::OleDate date);
// The date that asks for none (13 January 1976).
platform::text::OleDate no_prestart_date();

// Empties and refills 增值税申报 from 明细账 and 总账库 on `c`, reading
// g_ind_prestart_totals_date; leaves g_ind_vat_credit_at_end at the last
// computed row's 期末留抵 (0 when no month was computed). The table is
// written in one change: a failure leaves it empty.
void build_vat_return_table(platform::db::Connection& c);

// Adds the rows other than the opening row up into g_ind_main_revenue,
// g_ind_other_revenue, g_ind_sales_revenue, g_ind_output_vat,
// g_ind_input_vat, g_ind_vat_payable and g_ind_export_refund (0 when the
// table cannot be read).
void sum_vat_return_table(platform::db::Connection& c);

}  // namespace statements
