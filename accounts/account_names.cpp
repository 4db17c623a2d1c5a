/*
 * Tests whether one full name lies below another and, over a sorted copy of many names, finds with
 * one binary search whether a name has any sub-account.
 */
#include "accounts/account_names.h"

#include <algorithm>

namespace accounts {

bool is_sub_account_of(const QString& name, const QString& parent) {
    return name.size() > parent.size() && name.startsWith(parent) && name[parent.size()] == u'\\';
}

SubAccountIndex::SubAccountIndex(std::vector<QString> names) : sorted_(std::move(names)) {
    std::sort(sorted_.begin(), sorted_.end());
}

bool SubAccountIndex::has_sub_accounts(const QString& name) const {
    // Any sub-account sorts at or after name + "\", so the first name found there decides.
    const auto next = std::lower_bound(sorted_.begin(), sorted_.end(), name + u'\\');
    return next != sorted_.end() && is_sub_account_of(*next, name);
}

}  // namespace accounts
