#pragma once
// The profit-and-loss carry-forward (结转损益): the month's net movement of
// every profit-and-loss account carried into 本年利润 by vouchers the
// program writes itself, dated the last day of the month, numbered after the
// month's highest voucher number. Expense accounts are closed on the credit
// side and revenue accounts on the debit side, 本年利润 on the other; a
// balance on the unusual side is carried with negative amounts.
#include <QString>
#include <QStringList>

#include <vector>

#include "closing/ledger_rows.h"

namespace closing {

// One row of the work table 结转损益 (and of the list the posting window
// shows): a first-level profit-and-loss account, its counter account
// (always 本年利润) and its normal side ("借" expenses, "贷" revenues).
struct ProfitLossAccount {
    QString account;
    QString counter_account;
    QString side;
};

// Accounts whose names begin with this are never carried forward.
inline const QString kPriorYearPrefix = QStringLiteral("以前年度");
inline const QString kCurrentYearProfit = QStringLiteral("本年利润");

// Rebuilds 结转损益 from the chart (first-level profit-and-loss accounts by
// code, then side) and gives its rows in the order the table returns them.
// `ok` (optional) tells whether every statement ran.
std::vector<ProfitLossAccount> fill_profit_loss_account_list(Connection& c, bool* ok = nullptr);

// Rebuilds 结转损益用余额表: per profit-and-loss account with 明细账 rows in
// the month, the month's sums of both sides (every row of the month counts,
// marker rows included), netted into 方向, 余额 and 数量; accounts with both
// sums 0 are left out. False when a statement failed.
bool fill_profit_loss_balances(Connection& c, int year, int month);

// One voucher line as the carry-forward writes it.
struct CarryLine {
    QString account;
    double debit = 0;
    double credit = 0;
    double quantity = 0;
    bool has_debit = false;   // which amount column is written
    bool has_quantity = false;
};
// One generated page: its number within the voucher, the voucher's page
// count, up to seven lines, and (last page only) the voucher's totals.
struct CarryPage {
    int page = 1;
    int pages = 1;
    std::vector<CarryLine> lines;
    bool has_totals = false;
    double debit_total = 0;
    double credit_total = 0;
};

// The four kinds of group: the accounts' normal side and the side of their
// balances.
enum class GroupKind {
    ExpenseDebit,   // leading layout, amounts as they stand
    RevenueDebit,   // trailing layout, negative amounts
    RevenueCredit,  // trailing layout, amounts as they stand
    ExpenseCredit,  // leading layout, negative amounts
};
// A row of a group: 科目, 余额 and 数量 of 结转损益用余额表.
struct GroupRow {
    QString account;
    double balance = 0;
    double quantity = 0;
};
// Lays a group out on pages of seven lines: the 本年利润 line (with
// `counter_account` as its account and the group total `total`) first on
// page 1 for expenses, after the last account for revenues. Empty when the
// group has no rows.
std::vector<CarryPage> lay_out_group(GroupKind kind, const std::vector<GroupRow>& rows, double total,
                                     const QString& counter_account);

struct CarryForwardRun {
    int year = 0;
    int month = 0;
    QString operator_name;         // 编制; with auto_audit also 审核
    bool grouped = true;           // one voucher per kind; else per first-level account
    bool auto_audit = false;       // audit the month's carry-forward vouchers in the same run
    // The per-account mode goes through these, in order.
    std::vector<ProfitLossAccount> accounts;
};
// The run of the login context: g_current_period, g_operator_name and the
// two settings kept in g_carry_forward_two_vouchers and
// g_carry_forward_auto_post.
CarryForwardRun carry_forward_run_of_login(const std::vector<ProfitLossAccount>& accounts);

enum class CarryForwardOutcome {
    Generated,   // committed (possibly without any voucher: every account balanced)
    NoVouchers,  // the month has no voucher at all: nothing done
    Failed,      // a statement failed: rolled back, nothing changed
    YearClosed,  // the year is carried forward: nothing done
    MonthClosed, // the stored books have closed the month: nothing done
};
struct CarryForwardResult {
    CarryForwardOutcome outcome = CarryForwardOutcome::Failed;
    std::vector<int> vouchers;  // 月编号 of the generated vouchers, in order
    int pages = 0;
    QStringList skipped;        // per-account mode: accounts whose side is neither 借 nor 贷
    QString message;            // what to tell the user (failure, skipped accounts); empty otherwise
};

// Refused while the year is carried forward (shell/carried_forward.h).
// Generates the month's carry-forward vouchers and, with auto_audit, audits
// the month's unaudited carry-forward vouchers, all in one transaction.
// Posting them is the caller's next step.
CarryForwardResult generate_profit_loss_vouchers(Connection& c, const CarryForwardRun& run);

inline const QString kYearEndReminder = QStringLiteral(
    "友情提示：当前会计期间是年末，本年利润余额已经生成，别忘了手工编制所得税费用、利润分配等相关的记账凭证！");

}  // namespace closing
