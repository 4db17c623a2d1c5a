#pragma once
// Posting (登账): the open month's audited, not yet posted voucher pages of
// 凭证库 copied into the detail ledger 明细账, one row per line with an
// account, each page marked posted with the operator's name; and the counts
// of the month's vouchers that the posting window shows.
#include <QString>

#include <functional>

#include "closing/ledger_rows.h"

namespace closing {

// The month's vouchers, each distinct pair of 月编号 and 日期 counted once
// (a voucher with pages of two dates counts twice): all, posted (登账 not
// "-") and unaudited (审核 "-").
struct VoucherCounts {
    int total = 0;
    int posted = 0;
    int unaudited = 0;
};
VoucherCounts count_vouchers(Connection& c, OleDate period);

// What the counts allow: any unaudited voucher stops everything; vouchers
// left to post allow posting only; with all posted the carry-forward is
// offered. Month-end closing is never enabled by the counts, only disabled.
enum class ButtonState { Disabled, Enabled, Unchanged };
struct OperationButtons {
    ButtonState post = ButtonState::Disabled;
    ButtonState carry_forward = ButtonState::Disabled;
    ButtonState close_month = ButtonState::Disabled;
};
OperationButtons operation_buttons(const VoucherCounts& counts);

// Posted rows of the month with the summary "自动结转凭证" (the carry-forward
// is already posted).
int carry_forward_rows(Connection& c, OleDate period);
// Rows of 总账库 in the month with the summary "结转下年" (December: the year
// has been closed).
int year_closed_rows(Connection& c, OleDate period);

// The guard's message when the month still has unaudited vouchers.
inline const QString kUnauditedMessage = QStringLiteral("本月还有凭证末审核,请全部审核完毕再记账!");

enum class PostingOutcome {
    Posted,         // the run committed (possibly with nothing to post)
    Unaudited,      // unaudited pages in the month: nothing done
    NumberTooLarge, // a voucher numbered 9999 or more: nothing done
    Failed,         // a statement failed: rolled back, nothing changed
    YearClosed,     // the year is carried forward: nothing done
    MonthClosed,    // the stored books have closed the month: nothing done
};
struct PostingResult {
    PostingOutcome outcome = PostingOutcome::Failed;
    int pages = 0;         // pages marked posted
    int rows = 0;          // posted rows inserted into 明细账 (marker rows not counted)
    QString voucher;       // NumberTooLarge: the voucher, as "<date text> <月编号>号"
    QString message;       // what to tell the user; empty after a successful run
};

struct PostingRun {
    LedgerDates dates;        // the open month and the start dates
    QString operator_name;    // written into 登账
    // Called after each page with (pages done, pages to post); never called
    // when there is nothing to post.
    std::function<void(int, int)> progress;
};
// The run of posting with the login context's dates and operator.
PostingRun posting_run_of_login();

// Posts the month in one transaction (refused while the year is carried
// forward, shell/carried_forward.h): every ledger row and every 登账 mark
// commit together, then the accounts with an opening or year-to-date amount
// in 科目余额表 are marked in use (会计科目.是否启用). Pages go by 月编号 and
// 页号, lines 1 to 7; summaries and accounts reach the ledger as typed.
// A failing statement rolls the whole run back (the failure is also in the
// SQL error box).
PostingResult post_audited_vouchers(Connection& c, const PostingRun& run);

}  // namespace closing
