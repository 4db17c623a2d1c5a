#pragma once
// The columns of an account-set database that hold full account names
// ("应收账款\甲公司"). Renaming carries a new name through those that keep
// it; cleanup, posting and closing read them. A test holds this list against
// the template database, so a table or column added there without a place
// here is noticed.
#include <span>

namespace accounts {

enum class NameColumnRole {
    chart,      // the chart itself (会计科目)
    books,      // stored books and opening figures
    vouchers,   // the lines of voucher pages (科目1 … 科目7)
    documents,  // stock-out notes and asset cards, which make vouchers on the accounts they name
    work,       // work tables, emptied and refilled by the routine that uses them
};

struct NameColumn {
    const char* table;
    const char* column;
    NameColumnRole role;
    bool carried_on_rename;  // a rename rewrites it (the work tables that outlive one routine too)
};

// Every name column, in the order a rename carries them.
std::span<const NameColumn> account_name_columns();

}  // namespace accounts
