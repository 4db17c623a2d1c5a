#pragma once
// The figures of one year data set that the financial indicators are worked
// out from: year-to-date turnovers, balances and class totals of the
// analysis build of 试算平衡表, the month totals of the production
// electricity and wage accounts in 明细账, the loan balances of 总账库 and
// the fixed assets bought on voucher pages that carry input VAT. A set
// started after January counts its year to date brought in (the
// "本年累计" row at g_ind_prestart_totals_date) with the month totals.
//
// Every reading starts each figure at 0, so a query that fails shows 0 and
// never the figure of the year read before.
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/db/connection.h"

namespace statements {

// The accounts a special-account condition names. The condition keeps the
// settings file's form "科目='A' or 科目='B'" (a quote inside a name
// doubled); a blank condition names none; any other shape is no condition
// (nullopt), so nothing of it ever reaches a query.
std::optional<QStringList> accounts_of_condition(const QString& condition);
// The condition naming `accounts`, in the same form.
QString condition_of_accounts(const QStringList& accounts);

// Reads [特别科目] 生产用电科目 and 生产用工资科目 of the settings file into
// g_electricity_account_condition and g_wage_account_condition (defaults
// "科目='生产成本'" and "科目='应付职工薪酬'").
void read_special_account_conditions();

// Reads every figure of the year into the g_ind_* values on `c` (the
// revenue figures of the VAT table must be summed already). A special-account
// condition of an unknown shape counts as no account and appends a note to
// `notes` (once per text).
void read_yearly_ledger_figures(platform::db::Connection& c, QStringList* notes = nullptr);

// The year's depreciation in per cent of the mean fixed-asset balance.
double depreciation_rate_of_year(platform::db::Connection& c);
// Sales revenue over the mean receivables balance.
double receivables_turnover_of_year(platform::db::Connection& c);

}  // namespace statements
