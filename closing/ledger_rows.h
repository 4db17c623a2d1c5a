#pragma once
// The rows posting and closing leave in the detail ledger 明细账: marker
// texts and the marker voucher number, which ledger row a voucher line
// becomes, the marker dates, and the opening rows an account needs before
// its first posted row.
#include <QSet>
#include <QString>

#include <memory>
#include <string_view>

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

// Rows of 明细账 written in the order they are added (so their 编号 follow
// that order), many rows per statement. Values are bound, never placed into
// the SQL text. Statements run on `c` inside the caller's transaction; the
// object lives no longer than that.
class LedgerRowWriter {
public:
    explicit LedgerRowWriter(Connection& c);
    ~LedgerRowWriter();
    LedgerRowWriter(const LedgerRowWriter&) = delete;
    LedgerRowWriter& operator=(const LedgerRowWriter&) = delete;

    // One row: 凭证日期, 凭证编号, 摘要, 科目 (texts as UTF-8), then 数量借,
    // 借方, 数量贷, 贷方. False when a statement failed (here or earlier).
    bool add(OleDate date, int number, std::string_view summary, std::string_view account, double debit_quantity,
             double debit, double credit_quantity, double credit);
    // Writes the rows still held; false when a statement failed.
    bool flush();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The opening rows of the accounts one posting run reaches. ensure() makes
// sure an account has its opening row before its first posted row: when
// 明细账 holds no "年初余额" row of it (opening rows are dated 1 January of
// the start year and sort first, so only rows up to that day count), it
// adds a zero opening row dated 1 January of the start year; from a
// February start on a zero "本年累计" dated the day before the start month
// (the row enabling writes for accounts with figures); then a zero "本月合计"
// and "本年累计" at the end of every month from the start month (January for
// a January start) to the month before the open month. The rows go to
// `rows`, so they take their place among the run's posted rows. The accounts
// that have their opening row are read once when the run starts; accounts
// are matched as 明细账.科目 matches them (the GBK collation).
class OpeningRows {
public:
    OpeningRows(Connection& c, const LedgerDates& dates, LedgerRowWriter& rows);
    ~OpeningRows();
    OpeningRows(const OpeningRows&) = delete;
    OpeningRows& operator=(const OpeningRows&) = delete;

    // False when the accounts could not be read.
    bool ok() const;
    // `account` as UTF-8; false when a statement failed.
    bool ensure(std::string_view account);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace closing
