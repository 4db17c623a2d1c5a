#pragma once
// A year whose December is closed and carried forward (总账库 holds December
// "结转下年" rows) is finished: its figures are the next year's opening
// figures, and nothing written into it would ever reach the next year. So
// every command that writes books, vouchers, stock-out notes or asset cards
// asks this first and refuses with the one message below; undoing December's
// posting (反记账) takes the year back and opens it again.
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/text/dates.h"
#include "shell/login_context.h"

namespace platform::db {
class Connection;
}

namespace shell {

inline const QString kYearCarriedForwardMessage =
    QStringLiteral("年度已结账（12月已结转下年），不能再编制、审核、记账或修改凭证、出库单和固定资产卡片！"
                   "如需修改，请先反记账。");

// Whether the year of the data set on `c` is carried forward: 总账库 holds
// December rows with the summary "结转下年". A failing query counts as not
// carried forward (it goes to the SQL error box).
bool year_carried_forward(platform::db::Connection& c);

// The open month as the stored books have it (基本信息.会计期间); false when
// it cannot be read. A program reads the period at login, but the month may
// have been closed since (or the closing undone) by another writer.
bool read_stored_period(platform::db::Connection& c, platform::text::OleDate& period);

// Whether vouchers dated in the month of `date` may still be written, as the
// stored books have it: the month is not before the stored open month (books
// without one close no month). Writers ask it inside their transaction, after
// year_carried_forward (a carried-forward December stays the stored period).
enum class MonthInBooks { open, closed, unreadable };
MonthInBooks month_in_books(platform::db::Connection& c, platform::text::OleDate date);

// %1 year, %2 month.
inline const QString kMonthClosedMessage =
    QStringLiteral("%1年%2月已经结账（可能是在另一个程序中），这个月不能再写入凭证，什么也没有保存。"
                   "请退出后重新登录，在当前的会计期间编制。");
QString month_closed_message(platform::text::OleDate date);

// The next year of the data set on `c` when that year's data set exists
// beside it (the folder "<name>(<yyyy + 1>)" next to the connection's own
// folder), else 0.
int later_year_of(platform::db::Connection& c);
// The same for the year data set `folder` ("<name>(<yyyy>)") under Kvdata/data.
int later_year_of_folder(const QString& folder);

// The four sums of an account's ledger rows (明细账): quantity and amount
// on each side.
struct LedgerSums {
    double qd = 0, d = 0, qc = 0, c = 0;
};
using AccountSums = QHash<QString, LedgerSums>;

// Every account with ledger rows, in the order of 科目: one seek of the
// index on 科目 per account instead of a pass over every row. Rows without
// an account name belong to no account.
bool accounts_with_rows(platform::db::Connection& c, std::vector<QString>& out);

// The sums closing `month` of `year` gives each of `accounts` (closing's
// month rows): `month_sums` its posted rows of the month ("本月合计"),
// `year_sums` its year to date ("本年累计": every posted row of the year,
// rows dated after the month included, and from a later start month on the
// year to date before it). `start` is the set's start. Reads only; what
// December's closing carries into the next year ("结转下年") is each
// account's opening rows and this year to date, netted.
bool month_end_sums(platform::db::Connection& c, int year, int month, const StartDates& start,
                    const std::vector<QString>& accounts, AccountSums& month_sums, AccountSums& year_sums);

// What a year carries into the next, per account: its "结转下年" rows once
// December is closed; before that what closing December would carry, every
// posted voucher of the year counted (its opening rows and December's year
// to date, month_end_sums), which is what the year end gives the next year
// as its opening figures. Compared with the next year's opening figures
// (its "年初余额" rows), per account the net amount and the net quantity.
struct CarriedComparison {
    bool read = false;      // both years could be read
    bool carried = false;   // the year holds carry-over rows
    QStringList differing;  // accounts whose figures differ, in name order
};
CarriedComparison compare_carried_figures(const QString& folder, int later_year);

// The opening figures of the books on `books` (their "年初余额" rows) beside
// the carry-over rows of the year folder `year_before`. `read` is false when
// either could not be read, `carried` false when the year before holds no
// carry-over rows (nothing was carried forward to compare with).
CarriedComparison compare_opening_with_carried(platform::db::Connection& books, const QString& year_before);
// What to tell after a restore whose carried figures and the next year's
// opening figures differ (`comparison` read and not in agreement).
QString carried_figures_message(const QString& folder, int later_year, const CarriedComparison& comparison);

}  // namespace shell
