#pragma once
// The rows posting and closing leave in the detail ledger 明细账: marker
// texts and the marker voucher number, which ledger row a voucher line
// becomes, the marker dates, and the opening rows an account needs before
// its first posted row.
#include <QSet>
#include <QString>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace closing {

using platform::db::Connection;
using platform::text::OleDate;

// Marker rows carry this voucher number and one of the marker texts.
inline constexpr int kMarkerVoucherNumber = 9999;
inline const QString kOpeningSummary = QStringLiteral("年初余额");
inline const QString kMonthTotalSummary = QStringLiteral("本月合计");
inline const QString kYearToDateSummary = QStringLiteral("本年累计");
inline const QString kCarryOverSummary = QStringLiteral("结转下年");
// Lines of the generated profit-and-loss vouchers, and their posted rows.
inline const QString kCarryForwardSummary = QStringLiteral("自动结转凭证");

// Amounts and quantities are equal within this.
inline constexpr double kAmountTolerance = 1e-7;

// What a voucher line with an account becomes: a credit row when its credit
// amount is not zero, unless its debit amount is not zero too (then no row);
// a debit row otherwise, also with neither amount (a debit of 0 with the
// line's quantity). Amounts keep their sign.
enum class LineRow { None, Debit, Credit };
LineRow line_row(double debit, double credit);

// The last day of a month.
OleDate month_end(int year, int month);

// The dates the opening rows of an account depend on: the set's start date,
// 1 January of its year, the last day of the month before the start month,
// and the open month (its first day).
struct LedgerDates {
    OleDate start_date = 0;
    OleDate start_year_first_day = 0;
    OleDate day_before_start = 0;
    OleDate period = 0;
};
// The dates of the login context (g_start_date, g_start_year_first_day,
// g_day_before_start, g_current_period).
LedgerDates ledger_dates_of_login();

// Makes sure `account` has its opening row before its first posted row: when
// 明细账 holds no "年初余额" row of it (opening rows are dated 1 January of
// the start year and sort first, so only rows up to that day are looked at,
// through the index on 科目 and 凭证日期), inserts a zero opening row dated
// 1 January of the start year; from a February start on a zero "本年累计"
// dated the day before the start month (the row enabling writes for
// accounts with figures); then a zero "本月合计" and "本年累计" at the end
// of every month from the start month (January for a January start) to the
// month before the open month. Every statement runs on `c` (inside the
// caller's transaction). With `checked`, an account found or made there is
// remembered and not queried again. False when a statement failed.
bool ensure_opening_rows(Connection& c, const QString& account, const LedgerDates& dates,
                         QSet<QString>* checked = nullptr);

}  // namespace closing
