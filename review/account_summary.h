#pragma once
// The account summary (科目汇总表) of the voucher browser, as a plain
// function over a connection: the debit and credit quantities and amounts of
// the voucher lines of a date range, per account as entered on the lines or
// per top-level account.
//
// The lines go one row each into the file's work table (main.凭证临时, never
// the TEMP page buffer an open voucher window keeps under the same name on
// its connection), the top-level summary cuts each name at its first "\",
// and one grouped join with 会计科目 sums them in code order: a line whose
// account (or top-level account) the chart does not have drops out.
#include <QString>
#include <array>
#include <vector>

#include "platform/db/connection.h"
#include "review/voucher_search.h"

namespace review {

struct SummaryConditions {
    OleDate from = 0, to = 0;   // both days included
    bool posted_only = false;   // lines of posted pages only
    bool audited_only = false;  // lines of audited pages only
    bool top_level = false;     // per top-level account
};

// 科目, 借方数量, 贷方数量, 借方金额, 贷方金额, as the list shows them.
using SummaryRow = std::array<QString, 5>;

struct SummaryResult {
    bool ok = false;  // false: a statement failed (the SQL error box says which)
    std::vector<SummaryRow> rows;
};

SummaryResult build_account_summary(Connection& c, const SummaryConditions& conditions, const ListOptions& options);

}  // namespace review
