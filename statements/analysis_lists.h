#pragma once
// The list tabs of the financial analysis over the current year data set:
// the products sold this year ranked by gross margin rate and by gross
// profit (from the work table 报表临时1), the suppliers prepaid and the
// customers who paid in advance (from the analysis trial balance, the open
// month's lines included), and the accounts that took a quantity on a posted
// line (the unit-price curve's chooser).
//
// Each list comes back as lines of texts, the columns as the window shows
// them: amounts, quantities and unit prices rounded to g_amount_decimals
// places without thousands separators. Account names reach SQL only as bound
// values. Failures go to the SQL error box and the list comes back with what
// could be read.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/db/connection.h"

namespace statements {

using ListLines = std::vector<QStringList>;

// Rebuilds 报表临时1 from the ledger's marker rows and posted lines, as one
// change: one row per revenue sub-account with its year-to-date sales
// (贷方), the year-to-date cost of the cost account of the same name (借方,
// 0 without one), the quantity sold, gross profit, margin rate as a
// fraction, average price, cost price and the highest and lowest unit price
// of its posted sales lines. The year to date is that of the last closed
// month; before any month is closed the table stays empty. Products with no
// sales amount or no quantity are left out. False when a statement failed
// (the table is then left empty).
bool build_margin_table(platform::db::Connection& c);

enum class MarginOrder { Rate, Profit };

// 报表临时1 read with the largest margin rate (or gross profit) first, one
// line per product: number, name after "主营业务收入\", sales, cost, gross
// profit, margin rate in per cent with "%", average price, highest price,
// lowest price, cost price, quantity.
ListLines margin_lines(platform::db::Connection& c, MarginOrder order, int decimals);

// Tabs 2 and 3: the table is built the first time (g_margin_table_built)
// and only read again afterwards; g_amount_decimals places.
ListLines margin_list(platform::db::Connection& c, MarginOrder order);

enum class BalanceSide { Prepayments, Advances };

// Tabs 4 and 5 on the current year data set: the analysis trial balance of
// the month of g_current_period, built again unless the table still holds
// it (g_analysis_trial_balance_built; a statements build clears it), with
// the open month's receivable and payable lines added once; then the
// sub-accounts of 预付账款 and 应付账款 with a debit balance (Prepayments) or
// of 预收账款 and 应收账款 with a credit balance (Advances), the largest
// first: number, name after the top-level account, opening on the list's
// side, year-to-date debit and credit, closing balance, "借" or "贷".
ListLines balance_list(platform::db::Connection& c, BalanceSide side);

// Every account that took a quantity on a posted line of the year (marker
// rows left out), in name order.
QStringList quantity_accounts(platform::db::Connection& c);

}  // namespace statements
