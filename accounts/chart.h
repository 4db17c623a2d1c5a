#pragma once
// The chart of accounts as the chart window sees it: plain functions over a
// connection to a year data set, so that every rule can be tested without
// widgets. Accounts are named by their full name ("应收账款\甲公司"); names
// and typed texts reach SQL only as bound parameters or through the data
// layer's quoting helpers.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

inline constexpr int kAccountClassCount = 5;

// The class name of class number 1 to 5 (the tab's caption and the value of
// 会计科目.科目分类); the school and administrative-institution systems (9
// and 10) name classes 3 to 5 净资产类, 收入类 and 支出类.
QString account_class_name(int class_number, int accounting_system_code);

// The deepest 科目级别 a tree loads when it is filled: the setting [科目树]
// 级别 when it is a whole number from 1 to 4, else 1.
int tree_depth_from_text(const QString& text);
// The setting, read now.
int read_tree_depth_setting();
// Stores the depth text as typed (trimmed); the next opening validates it.
void write_tree_depth_setting(const QString& text);

// One account of a class tree: its full name and its parent's full name.
struct TreeRow {
    QString name;
    QString parent;
};

// The accounts of a class down to a depth, in code order (code, name, level).
std::vector<TreeRow> class_tree_rows(Connection& c, const QString& class_name, int depth);

// Where each row goes in a tree filled in row order: the index of the row it
// hangs under, kTopLevel, or kNotShown. A row with no parent is a top-level
// item; any other row hangs under the most recent row at the shallowest
// depth whose name is its parent, so a tree reaches ten levels at most. A row
// whose parent was not placed before it (an orphan, a parent of another
// class or beyond the depth) is not shown.
inline constexpr int kTopLevel = -1;
inline constexpr int kNotShown = -2;
std::vector<int> place_tree_rows(const std::vector<TreeRow>& rows);

// The parent and level (0 = top) of an account; nothing when no account has
// that name.
struct AccountPlace {
    QString parent;
    int level = 0;
};
std::optional<AccountPlace> read_account_place(Connection& c, const QString& name);

// The accounts whose parent is `name`, in name order, whatever their class.
QStringList child_accounts(Connection& c, const QString& name);

// Whether the account has a non-zero opening balance, debit or credit total
// in 科目余额表 (quantities alone do not count).
bool account_has_amounts(Connection& c, const QString& name);
// Whether the account is marked in use (是否启用).
bool account_is_in_use(Connection& c, const QString& name);

// Mnemonic search: the accounts whose 记忆码 holds the trimmed text, in table
// order. The text matches itself only: quotes, "%" and "_" are plain.
struct SearchHit {
    QString name;
    QString mnemonic;
};
std::vector<SearchHit> search_accounts(Connection& c, const QString& text);

// One row of the account list, the whole chart in code order.
struct ChartListRow {
    QString code;
    QString name;
    QString direction;  // 余额方向
    bool quantity = false;
    bool leaf = false;  // no account's name begins with this name and "\"
    QString class_name;
};
std::vector<ChartListRow> chart_list_rows(Connection& c);
// Sets the leaf marks of rows that hold the whole chart.
void mark_leaf_rows(std::vector<ChartListRow>& rows);

// Deleting an account: the guards in order, then the account's row and its
// rows in 科目余额表, 账务初始化, 明细账 and 总账库, all in one transaction.
enum class DeleteOutcome {
    deleted,
    has_children,      // sub-accounts must go first
    has_ledger_rows,   // 明细账: postings, or a non-zero opening row
    has_opening,       // 账务初始化: a non-zero opening balance or total
    on_vouchers,       // named on a line of 凭证库
    check_failed,      // a guard could not be read (the error box tells why)
    not_found,         // no account of that name
    failed,            // the change failed and was rolled back
    year_closed,       // the year is carried forward: its chart stays as the next year took it
};
DeleteOutcome delete_account(Connection& c, const QString& name);
// The message that reports an outcome (for a failure the words of its cause
// follow: platform/db/failure_words.h); empty for an account that is not there.
QString delete_outcome_message(DeleteOutcome outcome, const QString& name);

inline const QString kConfirmFailedMessage = QStringLiteral("科目确认没有完成，请稍后再确认！");
// Records that the chart is complete (基本信息.科目确认 = 1); false when the
// statement failed.
bool confirm_chart(Connection& c);

// Gives every account without a parent value the empty parent, so that the
// queries by parent find the top level.
void repair_missing_parents(Connection& c);

}  // namespace accounts
