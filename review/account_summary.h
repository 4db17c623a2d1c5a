#pragma once
// The account summary (科目汇总表) of the voucher browser, as a plain
// function over a connection: the debit and credit quantities and amounts of
// the voucher lines of a date range, per account as entered on the lines or
// per top-level account.
//
// One pass over the pages of the range reads their seven lines; the lines
// with an account are summed per name (the top-level summary cuts each name
// at its first "\"), and the names the chart 会计科目 has are listed in code
// order: a line whose account (or top-level account) the chart does not
// have drops out. No work table is written, so the pages an open voucher
// window buffers stay as they are.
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
