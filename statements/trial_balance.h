#pragma once
// The trial balance of a month, the work table 试算平衡表 of a year data set:
// per account the year opening, the month opening, the month's movement,
// the year to date and the month-end balance, each as a debit and a credit
// figure. Rows: every top-level account and every leaf account below the
// top level; middle levels have none.
//
// Figures come from the ledgers' marker rows ("年初余额", "本月合计",
// "本年累计"), 总账库 first (per top-level account) and 明细账 second (per
// account); the open month's movement comes from the voucher pages, audited
// or not. Account names, years and months reach SQL only as bound values.
//
// Failures go to the SQL error box and the build goes on with its next
// statement, as every build of the books does.
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"
#include "statements/report_formula.h"

namespace statements {

// The account classes in the order the balance filter lists them.
QStringList all_account_classes();

// The balance filter's choice for the trial-balance listing (used while
// g_trial_balance_mode is 1).
struct BalanceFilter {
    QString account = QStringLiteral("[全部]");  // "[全部]" or one account's full name
    bool with_leaf_accounts = false;            // list the leaf accounts below too
    QStringList classes = all_account_classes();  // classes listed under "[全部]"
};

// The classes of a class path such as "/资产类/负债类" (the filter's
// g_balance_query_class_path form).
QStringList classes_from_path(const QString& class_path);

// The statements' build of a month of `year` (1 to 12; the open month is
// the month of g_current_period). Reads g_trial_balance_mode and, in that
// mode, `filter`. Sets g_analysis_trial_balance_built to 0: the table no
// longer holds the analysis build.
void build_statement_trial_balance(platform::db::Connection& c, int year, int month,
                                   const BalanceFilter& filter = {});

// The analysis build of a year data set: month 12 for a past year, the open
// month for the year in progress. Every row gets the year opening, the year
// to date of the last closed month and the balance; the month columns stay
// 0. Sets g_analysis_trial_balance_built to 1, g_analysis_open_month_added
// to 0.
void build_analysis_trial_balance(platform::db::Connection& c, int year, int month);

// After the analysis build of the current year: adds the open month's voucher
// lines on sub-accounts of 预付账款, 应付账款, 预收账款 and 应收账款 to their year
// to date and balance, once (g_analysis_open_month_added), and only while the
// month is open (a December with "结转下年" rows is closed).
void add_open_month_receivable_payable_lines(platform::db::Connection& c, int year, int month);

// The figure lookup of the formulas over 试算平衡表 on `c` (which must
// outlive the lookup).
FigureLookup trial_balance_lookup(platform::db::Connection& c);

}  // namespace statements
