#pragma once
// Month-end closing (结账): once every voucher of the open month is posted
// and its profit and loss carried forward, each account with ledger rows gets
// its month total "本月合计" and year to date "本年累计" (December also its
// carry-over "结转下年"), the stored period moves to the next month, and the
// general ledger 总账库 and the account balance table 科目余额表 are rebuilt
// from the ledger. All of it commits together or not at all.
#include <QString>

#include <functional>

#include "closing/ledger_rows.h"
#include "closing/year_end.h"

namespace closing {

inline const QString kUnpostedMessage = QStringLiteral("还有凭证未记账,不能结账!");
inline const QString kNotCarriedForwardMessage = QStringLiteral("结转损益还没有做,不能结账!");
inline const QString kPeriodMovedMessage =
    QStringLiteral("这个月已经结账（或结账已被撤销），可能是在另一个程序中。请退出后重新登录再结账。");
inline const QString kClosingFailedMessage = QStringLiteral("结账失败，账簿和会计期间都没有改变。");
// %1: the next year's folder name, taken by something that is no data set folder.
inline const QString kNextYearBlockedMessage =
    QStringLiteral("%1 已被一个不是套账文件夹的文件占用，无法建立下一年度的套账。结账失败，账簿和会计期间都没有改变。");

// The phase texts the posting window shows while a month is closed.
inline const QString kLedgerPhase = QStringLiteral("正在结明细账，请稍等............");
inline const QString kGeneralLedgerPhase = QStringLiteral("正在生成总分类账，请稍等............");
inline const QString kBalanceTablePhase = QStringLiteral("正在生成科目余额表，请稍等............");

// Progress positions (0 to 100) and phase texts of a closing; either may be empty.
struct ClosingProgress {
    std::function<void(int)> position;
    std::function<void(const QString&)> phase;
    void at(int p) const {
        if (position) position(p);
    }
    void show(const QString& text) const {
        if (phase) phase(text);
    }
};

struct ClosingRun {
    LedgerDates dates;  // the open month (period) and the start dates
    ClosingProgress progress;
    // December: also make or renew the next year's data set of `set_folder`
    // (closing/year_end.h), in the closing's transaction.
    bool year_end = false;
    QString set_folder;
    YearEndHooks year_end_hooks;
};
ClosingRun closing_run_of_login();

enum class ClosingOutcome {
    Closed,
    Unposted,           // vouchers of the month not posted: nothing done
    NotCarriedForward,  // profit and loss not (or no longer) carried forward: nothing done
    Failed,             // a statement failed: rolled back, nothing changed
    YearClosed,         // the year is already carried forward: nothing done
    PeriodMoved,        // the stored books are no longer at run.dates.period: nothing done
};
struct ClosingResult {
    ClosingOutcome outcome = ClosingOutcome::Failed;
    QString message;           // the refusal or failure; empty after a closing
    int accounts = 0;          // accounts given month rows
    OleDate next_period = 0;   // the first day of the next month (December: the period stays)
    // The year end: the next year's folder, and whether it could not be
    // attached (the program cannot go on) or is not yet in place (a staged
    // copy waits beside it for the next start).
    QString next_year_folder;
    bool next_year_unreachable = false;
    bool next_year_staged = false;
};

// Closes the month of run.dates.period in one transaction. Refuses in a year
// already carried forward (shell/carried_forward.h), while the month has
// unposted vouchers, or profit-and-loss postings without a posted
// carry-forward, or a profit-and-loss residue (debits less credits of the
// month's profit-and-loss rows) beyond 1e-7. Month rows a closing left
// behind in that month (an interrupted or undone one) are removed first, so
// an account never has two. December writes its carry-over rows and keeps
// the period; the next year's data set is not made here.
ClosingResult close_month(Connection& c, const ClosingRun& run);

// Accounts whose last ledger row lies before the month before `period_month`
// get zero month totals and a repeated (or zero) year to date for the months
// in between. False when a statement failed.
bool fill_missing_month_totals(Connection& c, int year, int period_month);

// December: one carry-over row "结转下年" per account, dated 31 December,
// after its year-to-date row: its opening row and that year to date summed
// and netted to one side, quantities with the amounts' side. False when a
// statement failed.
bool write_carry_over_rows(Connection& c, int year);

// Rebuilds 总账过渡 and 总账库 from the marker rows of `year` up to `month`
// (0: none, only the table emptied), positions 78 to 86.
bool rebuild_general_ledger(Connection& c, int year, int month, const ClosingProgress& progress = {});

// Rebuilds 科目余额表 as of `month` (0: the opening balances alone),
// positions 87 to 90.
bool rebuild_account_balance_table(Connection& c, int year, int month, const ClosingProgress& progress = {});

}  // namespace closing
