#pragma once
// Adding an account to the chart (会计科目), and the mirrored accounts: a
// sub-account added under 主营业务收入 can be added under 主营业务成本 and
// 库存商品 in the same step, so that the revenue, cost and stock accounts of
// one product line stay in step (主营业务收入\甲产品 gives 主营业务成本\甲产品
// and 库存商品\甲产品). The full name is an account's identity: no add ever
// makes a second account of one full name.
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

// The text without half-width and full-width spaces at either end.
QString trim_blanks(const QString& text);

// "\" joins an account's name to its parent's in a full name. Typed into an
// account's own name it would make part of the name look like a parent: adding
// 办公费\x under 管理费用 would store 管理费用\办公费\x, under which the leaf
// 管理费用\办公费 would count as a parent and take no more vouchers. A typed
// name holding one is refused; names stored before keep working as they are.
inline const QString kBackslashInNameRefusal =
    QStringLiteral("科目名称不能含有 \\ 符号（这是上下级科目的连接符），请重新填写！");
bool has_name_separator(const QString& typed_name);
inline const QString kAddFailedMessage = QStringLiteral("科目增加没有完成，账簿中的科目没有任何改变！");

// The checks on what was typed before an account is saved: the name (blanks
// only count as none, no control character, no "\") and the balance
// direction. The message refusing the save, or empty when both pass.
QString name_and_direction_problem(const QString& typed_name, const QString& direction);

// The parent part of a full name: the parent's full name and "\", empty at
// the top level.
QString parent_part(const QString& parent);

// Whether an account with this parent part lies under 主营业务收入, so that
// it can have mirrored accounts under these top-level accounts.
bool has_mirrors(const QString& parent_part);
inline const QString kCostTop = QStringLiteral("主营业务成本");
inline const QString kStockTop = QStringLiteral("库存商品");

// The mirror under `top` of a name under 主营业务收入: 主营业务收入\A\B under
// 主营业务成本 is 主营业务成本\A\B.
QString mirror_name(const QString& top, const QString& revenue_name);
// The mirror's code: the account's code with its first four characters
// replaced by the code of the mirror's top-level account.
QString mirror_code(Connection& c, const QString& top, const QString& code);

// One row of 会计科目 as this window reads and writes it.
struct AccountRow {
    QString code;
    QString name;    // full name
    QString parent;  // parent's full name, empty at the top level
    QString account_class;
    QString direction;  // "借" or "贷"
    int level = 0;      // 0 at the top level
    bool quantity = false;
    QString mnemonic;
};

// The account of that full name (the first row).
std::optional<AccountRow> read_account_row(Connection& c, const QString& full_name);
bool account_exists(Connection& c, const QString& full_name);

struct NewAccount {
    QString code;
    QString parent;  // full name, empty at the top level
    QString name;    // own name as typed; blanks at its ends are dropped
    QString account_class;
    QString direction;
    int level = 0;
    bool quantity = false;
};

// Which mirrors to make; only an account under 主营业务收入 has them.
struct MirrorChoice {
    bool cost = false;   // under 主营业务成本
    bool stock = false;  // under 库存商品
};

struct AddResult {
    enum class Outcome {
        added,
        duplicate,  // an account of the full name exists: nothing written
        separator_in_name,  // the typed name holds a "\" (kBackslashInNameRefusal): nothing written
        year_closed,  // the year is carried forward: its chart stays as the next year took it
        failed,     // a statement failed (shown in the SQL error box): nothing written
    } outcome = Outcome::failed;
    // Full names of the mirrors not made because an account of that name exists.
    QStringList skipped_mirrors;
};

// Adds the account and the chosen mirrors in one transaction; a name with a
// "\" is refused before any statement. The account
// starts not in use, with its mnemonic code; a mirror takes the account's code
// with its first four characters replaced by the code of its top-level
// account, the direction "借", and quantities under 库存商品 only (class
// 资产类 there, the account's class under 主营业务成本).
AddResult add_account(Connection& c, const NewAccount& account, MirrorChoice mirrors);

}  // namespace accounts
