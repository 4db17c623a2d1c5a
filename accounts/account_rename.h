#pragma once
// Changing an account (the change mode of 科目设置窗口) and carrying a new
// full name through the books. Accounts are known by their full names in
// every table, so a new name must reach every row that names the account or
// one of its descendants: the chart (科目名称, and 上级科目 of the
// sub-accounts), 结转损益 (需要结转的科目, 对应科目), 科目余额表, 明细账,
// 总账库, 账务初始化, the seven voucher lines of 凭证库, the stock-out notes
// (出库单: 存货科目, 对应科目) and the asset cards (固定资产卡片: 折旧科目),
// whose later vouchers name the account. A sub-account under
// 主营业务收入 takes its mirrors under 主营业务成本 and 库存商品 along.
//
// A change is made whole or not at all: one transaction over every table,
// one set-based statement per table column. A descendant is a name that
// begins with the old name and "\", so renaming 应收账款\甲公司 never touches
// 应收账款\甲公司分部.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>


namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

inline const QString kChangeFailedMessage = QStringLiteral("科目修改没有完成，账簿中的科目没有任何改变！");
// The refusal of a new name while the next year's data set exists.
QString later_year_rename_message(int later_year);

// One account's full name before and after a rename.
struct NameChange {
    QString old_name;
    QString new_name;
};

// Reports the carrying's progress: statements done of all.
using RenameProgress = std::function<void(int done, int total)>;

// Sets every account column of the books that holds an old name, or the name
// of one of its descendants, to the new name (a descendant keeps what follows
// the old name). Joins the caller's transaction, or makes one of its own;
// false when a statement failed (shown in the SQL error box), and then, in a
// transaction of its own, nothing changed.
bool carry_account_names(Connection& c, const std::vector<NameChange>& changes,
                         const RenameProgress& progress = {});

// What the change mode of 科目设置窗口 saves.
struct AccountChange {
    QString old_name;     // the account's full name when the window opened
    QString parent_part;  // 标签1: the parent's full name and "\", empty at the top level
    QString typed_name;   // 科目名称编辑框 as typed; blanks at its ends are dropped
    QString code;         // the code boxes joined
    QString direction;    // "借" or "贷"
    bool quantity = false;
};

struct ChangeResult {
    enum class Outcome {
        saved,
        duplicate,  // another account has the new full name: nothing written
        failed,     // a statement failed (shown in the SQL error box): nothing written
        later_year, // a new name while a later year's data set exists: nothing written
        separator_in_name,  // a new name typed with a "\" (kBackslashInNameRefusal): nothing written
    } outcome = Outcome::failed;
    int later_year = 0;  // later_year: that year
    // New full names of mirrors left as they were because another account
    // already has that name.
    QStringList skipped_mirrors;
};

// Saves the account's code, name, direction, quantity flag and mnemonic code,
// the mirrors' codes and names, and carries every changed name through the
// books, in one transaction. A new name typed with a "\" is refused before any
// statement; an account whose stored name holds one keeps it and can still be
// changed otherwise. A mirror takes the account's code with its first
// four characters replaced by its top-level account's code; a mirror that does
// not exist changes no chart row. A new name is refused while the next
// year's data set exists: that year's books know the account by its old name
// and a renewal of its opening figures would take the renamed account for
// another one; the name is changed in the latest year instead.
ChangeResult change_account(Connection& c, const AccountChange& change, const RenameProgress& progress = {});


}  // namespace accounts
