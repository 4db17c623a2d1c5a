#pragma once
// The opening figures of a new account set, as plain functions over the
// list that 账务初始化窗口 shows and over the set's database.
//
// The list is the working copy of the figures: one row per account of the
// chart, eight column texts. The balance test, saving and enabling read the
// texts (a number as the text's leading number, so "-" reads 0), exactly as
// the user sees them.
#include <QString>

#include "accounts/account_names.h"

#include <array>
#include <functional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

// Columns of the list.
enum OpeningColumn {
    kAccountColumn,          // full name of the account
    kOpeningQuantityColumn,  // 数量年初
    kOpeningBalanceColumn,   // 年初余额
    kDirectionColumn,        // 方向年初: "借", "贷" or "平"
    kDebitQuantityColumn,    // 数量借
    kDebitTotalColumn,       // 借方累计
    kCreditQuantityColumn,   // 数量贷
    kCreditTotalColumn,      // 贷方累计
    kOpeningColumnCount
};
using OpeningRow = std::array<QString, kOpeningColumnCount>;
using OpeningRows = std::vector<OpeningRow>;

// What columns 1 to 7 of an account without figures show.
inline const QString kNoFigures = QStringLiteral("-");

// The figures of one row, as numbers.
struct OpeningFigures {
    double opening_quantity = 0;
    double opening_balance = 0;
    QString direction;
    double debit_quantity = 0;
    double debit_total = 0;
    double credit_quantity = 0;
    double credit_total = 0;
};

// The figures a row's texts read as.
OpeningFigures figures_of_row(const OpeningRow& row);
// Writes figures into columns 1 to 7: "-" in each when the opening balance
// and both year-to-date amounts are zero (quantities alone are no figures),
// otherwise the numbers as text, rounded to `decimals` places when that is
// not negative.
void put_figures(OpeningRow& row, const OpeningFigures& figures, int decimals = -1);

// Whether some row of the list names a sub-account of `account`.
bool list_has_sub_accounts(const OpeningRows& rows, const QString& account);
// Empties columns 1 to 7 of every row whose account has sub-accounts in the
// list (figures belong on leaf accounts only); the indexes of those rows.
std::vector<int> drop_parent_figures(OpeningRows& rows);

// The balance test over the list.
struct BalanceTest {
    QString debit_opening;   // 借方年初合计编辑框
    QString credit_opening;  // 贷方年初合计编辑框
    QString debit_total;     // 借方合计框
    QString credit_total;    // 贷方合计框
    bool balanced = false;   // both pairs of texts equal
    QString label;           // 是否平标签
};
// Sums the list. Rows whose opening balance text is "0" get the direction
// "平" and the opening quantity "0"; `changed` (optional) receives their indexes.
BalanceTest test_opening_balance(OpeningRows& rows, std::vector<int>* changed = nullptr);

// Gives every account of the chart a row in 账务初始化 (zeros, direction
// "平") and reads the list: accounts in code order with their figures.
OpeningRows load_opening_rows(Connection& c);

// Replaces the content of 账务初始化 by the rows that carry figures, in one
// transaction. Rows whose balance and totals are all empty texts become "-"
// rows first. `advance` (optional) is called after each row. False when
// anything failed (the failure is in the SQL error box): the table is then
// as it was.
bool save_opening_rows(Connection& c, OpeningRows& rows, const std::function<void()>& advance = {});

// True when the chart holds no sub-account of the account.
bool opening_account_is_leaf(Connection& c, const QString& account);
// 会计科目.数量 of the account: whether it keeps quantities.
bool account_keeps_quantities(Connection& c, const QString& account);

}  // namespace accounts
