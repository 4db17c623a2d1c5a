#pragma once
// Accounts are known by their full names: the path of names from the
// top-level account down, joined by "\". The sub-accounts of an account are
// the names that begin with its name and "\".
#include <QString>

#include <vector>

namespace accounts {

// Whether `name` is a sub-account (at any depth) of `parent`.
bool is_sub_account_of(const QString& name, const QString& parent);

// Tells which of a set of names have sub-accounts among them. Sorted names
// put an account's sub-accounts right behind "<name>\", so one search per
// question answers it (a chart may hold thousands of accounts).
class SubAccountIndex {
public:
    explicit SubAccountIndex(std::vector<QString> names);
    bool has_sub_accounts(const QString& name) const;

private:
    std::vector<QString> sorted_;
};

}  // namespace accounts
