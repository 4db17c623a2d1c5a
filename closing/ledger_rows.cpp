#include "closing/ledger_rows.h"

#include <cmath>

#include "shell/db_access.h"
#include "shell/globals.h"

namespace closing {

namespace {

using platform::text::ole_to_iso;
using platform::text::ymd_from_ole;

int month_of(OleDate date) {
    int y = 0, m = 0, d = 0;
    ymd_from_ole(date, y, m, d);
    return m;
}

}  // namespace

LineRow line_row(double debit, double credit) {
    if (std::fabs(credit) > kAmountTolerance) return std::fabs(debit) > kAmountTolerance ? LineRow::None : LineRow::Credit;
    return LineRow::Debit;
}

OleDate month_end(int year, int month) {
    OleDate first_of_next = 0;
    if (month == 12)
        platform::text::ole_from_ymd(year + 1, 1, 1, first_of_next);
    else
        platform::text::ole_from_ymd(year, month + 1, 1, first_of_next);
    return first_of_next - 1;
}

LedgerDates ledger_dates_of_login() {
    return {g_start_date, g_start_year_first_day, g_day_before_start, g_current_period};
}

bool ensure_opening_rows(Connection& c, const QString& account, const LedgerDates& dates, QSet<QString>* checked) {
    if (checked && checked->contains(account)) return true;
    {
        shell::Recordset rs(c);
        // The opening row is dated 1 January of the start year, and no row
        // of the account comes before it: the date bound keeps the test to
        // the index of 明细账(科目, 凭证日期) instead of every row of the account.
        if (!rs.open(QStringLiteral("SELECT 编号 FROM 明细账 where 科目=? and 凭证日期<=? and 摘要='年初余额'"),
                     {account, ole_to_iso(dates.start_year_first_day)}))
            return false;
        if (!rs.eof()) {
            if (checked) checked->insert(account);
            return true;
        }
    }
    // Marker rows: voucher number 9999, zero amounts and quantities.
    const QString insert = QStringLiteral(
        "insert into 明细账(凭证日期 ,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)  values(?,9999,?,?,0,0,0,0)");
    bool ok = c.execute(insert, {ole_to_iso(dates.start_year_first_day), kOpeningSummary, account});
    const int start_month = month_of(dates.start_date);
    int year = 0, period_month = 0, day = 0;
    ymd_from_ole(dates.period, year, period_month, day);
    // A later start: the year to date before the start month, as enabling
    // writes it for the accounts with figures.
    if (start_month >= 2)
        ok = ok && c.execute(insert, {ole_to_iso(dates.day_before_start), kYearToDateSummary, account});
    // The months already closed get their zero month rows, so every book of
    // the account shows every month.
    for (int k = start_month; ok && k < period_month; ++k) {
        const QString end = ole_to_iso(month_end(year, k));
        ok = c.execute(insert, {end, kMonthTotalSummary, account}) &&
             c.execute(insert, {end, kYearToDateSummary, account});
    }
    if (ok && checked) checked->insert(account);
    return ok;
}

}  // namespace closing
