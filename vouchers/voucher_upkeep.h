#pragma once
// Deleting a voucher, auditing and undoing the audit, renumbering a month by
// date: plain functions over a connection. Each refuses while the year is
// carried forward (shell/carried_forward.h). Each runs in one transaction, so
// the month is left as before or as after, never in between; every value
// reaches SQL bound.
#include <QString>
#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace vouchers {

using platform::db::Connection;

// Stored totals agree when they differ by no more than this.
inline constexpr double kTotalsTolerance = 1e-7;

// The 出库单号 of the voucher (the month's voucher numbered `number`): the
// stock-out note it was generated from, 0 for none.
int voucher_note_number(Connection& c, int year, int month, int number);

enum class DeleteOutcome {
    deleted,
    not_found,  // no stored voucher under that number: nothing changed
    audited,    // stored as audited or posted: nothing changed
    failed,     // a statement failed: rolled back, the error box shows why
    year_closed,  // the year is carried forward: nothing changed
};

struct DeleteRequest {
    int year = 0, month = 0, number = 0;
    bool remove_note = true;  // delete the stock-out note's rows, else clear their 已生成凭证
    bool renumber = true;     // the month's later vouchers move down by one
    // Tests only: runs inside the transaction before the commit.
    std::function<void()> before_commit;
};

// Removes every page of the voucher, its stock-out note or the note's mark,
// and closes up the later numbers, together or not at all.
DeleteOutcome delete_voucher(Connection& c, const DeleteRequest& request);

enum class AuditOutcome {
    done,
    not_found,   // no stored voucher under that number
    posted,      // posted: its mark stays
    unbalanced,  // the stored totals differ: nothing marked
    failed,
    year_closed,  // the year is carried forward: nothing marked
};

// Marks every page of the voucher with `auditor` when its stored totals
// agree and it is not posted; `auditor` "-" undoes the audit. The window's
// page buffer, when the connection has one holding that voucher, follows.
AuditOutcome set_voucher_audit(Connection& c, int year, int month, int number, const QString& auditor);

struct MonthAuditResult {
    bool ok = false;     // false: a statement failed, rolled back
    int unbalanced = 0;  // vouchers of the month whose stored totals differ
    bool year_closed = false;  // the year is carried forward: nothing marked (ok stays false)
};

// Marks every unposted voucher of the month whose stored totals agree with
// `auditor`; "-" clears the mark of every unposted voucher. The page buffer
// follows the stored marks.
MonthAuditResult set_month_audit(Connection& c, int year, int month, const QString& auditor);

// Vouchers of the month whose stored totals differ.
int unbalanced_voucher_count(Connection& c, int year, int month);

enum class RenumberOutcome {
    done,
    refused,  // a voucher of the month is audited or posted: nothing changed
    failed,   // a statement failed: rolled back
    year_closed,  // the year is carried forward: nothing changed
};

// One stored row's move: its date, the page, its number before and after.
struct RenumberedRow {
    platform::text::OleDate date = 0;
    int page = 0;
    int before = 0, after = 0;
};

struct RenumberResult {
    RenumberOutcome outcome = RenumberOutcome::failed;
    std::vector<RenumberedRow> rows;
    // The number the voucher of that date and former number now carries
    // (its lowest page), 0 when it is not among the rows.
    int new_number(platform::text::OleDate date, int before) const;
};

// Numbers the month's vouchers 1, 2, 3 … in the order 日期, 月编号, 页号,
// advancing after each last page (页号 = 总页号). Refused while any voucher
// of the month is audited or posted.
RenumberResult renumber_month_vouchers(Connection& c, int year, int month,
                                       const std::function<void()>& before_commit = {});

// Told after every renumbering that changed the books, whoever ran it, so
// that an open voucher window can follow its voucher. Returns an id for
// remove_renumber_listener.
int add_renumber_listener(std::function<void(int year, int month, const RenumberResult&)> listener);
void remove_renumber_listener(int id);

}  // namespace vouchers
