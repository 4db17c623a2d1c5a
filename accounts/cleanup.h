#pragma once
// Cleanup of accounts no longer in use, and the repair of missing parents.
// A chart that grew over years holds sub-accounts nothing refers to any more;
// every list, picker and book goes through them, so the supervisor may
// delete them. An account counts as in use when the detail ledger, any
// voucher line or its opening balance carries a non-zero amount for it (the
// magnitudes of each side summed, so equal movement on both sides and an
// amount with its reversal still count), or a stock-out note or an asset
// card names it.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

// The accounts that may be cleaned up, in name order: sub-accounts (never a
// top-level account) that are not predefined, have no sub-accounts and are
// not in use. Refills the work tables 清理临时表 (sums per account and
// source) and 报表临时1 (the accounts in use with their sums).
QStringList unused_accounts(Connection& c);

// Deletes the accounts from the chart and from every table keyed by account
// (账务初始化, 明细账, 总账库, 试算平衡表, 科目余额表), in one transaction;
// voucher pages are not touched. `deleting` is told each name before its
// rows go. False when a statement failed (shown in the SQL error box): then
// nothing was deleted.
bool delete_accounts(Connection& c, const QStringList& names,
                     const std::function<void(const QString&)>& deleting = {});

// Inserts the missing parents of the accounts at levels 3 and 2, deepest
// first, so a missing chain below a top-level account is rebuilt at once
// (missing top-level accounts are not recreated). A parent takes the first
// child's code less its last group, class, direction and predefined flag, one
// level less, and the child's parent's parent as its own parent. The number
// of parents inserted; -1 when one could not be inserted (the error box says
// why; those inserted before it stay, the next repair finds the rest).
int add_missing_parents(Connection& c);

}  // namespace accounts
