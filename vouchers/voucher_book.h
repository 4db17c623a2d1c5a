#pragma once
// The voucher window's work on the books, as plain functions over its
// connection.
//
// The page buffer. The window keeps the pages of the voucher it shows in a
// table 凭证临时 of its own: a TEMP table of its connection, declared as the
// file's 凭证临时 is (same columns, collations, defaults and kinds) plus
// 出库单号. SQLite resolves the name to the temporary table before the
// file's, so the statements read as they would on the file's table, while
// the voucher browser's search, which empties and refills the file's 凭证临时
// on its own connection, never touches the window's pages. The buffer lives
// as long as the connection and never reaches the file.
//
// Pages are exchanged with the window as the texts of its cells (PageTexts).
// Every change to the buffer or to 凭证库 runs in one transaction and is
// bound, never pasted, so a summary with quotes or wildcards is stored as
// typed.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace vouchers {

using platform::db::Connection;
using platform::text::OleDate;

inline constexpr int kLinesPerPage = 7;

// The five cells of a line.
struct LineTexts {
    QString summary, account, debit, credit, quantity;
    bool operator==(const LineTexts&) const = default;
};

// One page as the window's cells show it.
struct PageTexts {
    QString date;            // 日期编辑框, "<Y>年<M>月<D>日"
    QString number;          // 月编号编辑框
    int page = 1;            // 标签4
    int page_count = 1;      // 标签6
    std::array<LineTexts, kLinesPerPage> lines;
    QString debit_total, credit_total;          // 借方金额合计编辑框, 贷方金额合计编辑框
    QString attachments;                        // 附件数编辑框
    QString preparer, auditor, poster;          // 编制编辑框, 审核编辑框, 登账编辑框
    QString print_date;                         // 打印日期编辑框
    bool operator==(const PageTexts&) const = default;
};

// Makes the page buffer on the connection (nothing when it has one). A
// connection opened read-only (another year's books) gets it too: the file
// is opened read-only, so only the temporary table can be written.
bool create_page_buffer(Connection& c);

// Replaces the buffer by the pages of the stored voucher of that exact date
// and number, 出库单号 included.
bool copy_voucher_to_buffer(Connection& c, OleDate date, int number);
// Empties the buffer (a new voucher).
bool clear_page_buffer(Connection& c);

// Fills `out` from the buffer's page `page`; false when there is no such page.
bool load_page_from_temp(Connection& c, int page, PageTexts& out);

// Replaces the buffer's row of the shown page by the cells, then gives every
// page the shown date. A number cell counts as its leading number (0 when it
// has none). Whole or not at all.
bool write_page_to_temp(Connection& c, const PageTexts& shown);

// Adds an empty page after page `page` (the pages behind move up) and
// deletes page `page` (the pages behind move down): the page structure only.
bool insert_page_after(Connection& c, int page);
bool delete_page(Connection& c, int page);

// Pages in the buffer.
int buffer_page_count(Connection& c);

// The debit and credit sums of the buffer's pages before `page` (0 when
// there are none): the earlier pages of the running totals.
bool earlier_pages_totals(Connection& c, int page, double& debit, double& credit);

// The running totals shown on the last page: the earlier pages from the
// buffer plus the leading numbers of the shown page's amount cells.
struct RunningTotals {
    QString debit, credit;
};
RunningTotals running_totals(Connection& c, const PageTexts& shown);

// The month's highest 月编号 plus one (1 for a month without vouchers).
int next_voucher_number(Connection& c, int year, int month);

// A voucher found by a lookup: its date and number, and the first page the
// window shows (the lowest 页号).
struct VoucherKey {
    OleDate date = 0;
    int number = 0;
    int page = 1;
};

// The month's first voucher by 日期, 月编号, 页号; only unaudited ones when
// asked.
bool find_first_voucher(Connection& c, int year, int month, bool unaudited_only, VoucherKey& out);
// The voucher of that date and number; the number given as text must be a
// whole number, else nothing is found.
bool find_requested_voucher(Connection& c, OleDate date, const QString& number_text, VoucherKey& out);
// The voucher of the month of `date` numbered `number` + `step`, at its
// lowest page.
bool find_adjacent_voucher(Connection& c, OleDate date, int number, int step, VoucherKey& out);

// What identifies the stored rows of a voucher (the month of `date`,
// number): their row ids and contents. Empty when there are none. The window
// keeps the signature of what it loaded; the save compares it with the
// stored rows at that moment.
QByteArray stored_voucher_signature(Connection& c, OleDate date, int number);

enum class SaveOutcome {
    saved,
    incomplete,         // a check refused it: nothing changed
    not_in_chart,       // a line's account is no leaf account of the chart: nothing changed
    changed_elsewhere,  // the stored voucher is no longer the one loaded
    failed,             // a statement failed: rolled back, the error box shows why
    not_reloaded,       // stored, but the buffer could not be refilled from what was stored
    year_closed,        // the year is carried forward: nothing changed
    month_closed,       // the voucher's month is closed in the stored books: nothing changed
};

struct SaveRequest {
    PageTexts shown;            // the shown page, already written back
    bool new_voucher = false;   // not yet stored under this number
    QByteArray loaded;          // signature of what the window loaded (a loaded voucher)
    // Tests only: runs inside the transaction, after the old rows are removed
    // and the new ones added, before the commit.
    std::function<void()> before_commit;
};

// A line of the buffer's pages: its page, its line (1 to 7) and its account.
struct LineAccount {
    int page = 0, line = 0;
    QString account;
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::failed;
    int number = 0;             // the number the voucher was stored under
    QByteArray signature;       // of the stored voucher, after a save
    LineAccount refused;        // not_in_chart: the first such line
};

// Refused while the year is carried forward (shell/carried_forward.h), and
// when the voucher's month is closed in the stored books, whatever period the
// window read at login (both looked at again inside the save's transaction).
// Checks the buffer's voucher (balance over every page; a date; an account on
// the shown page; every line of every page with an account and an amount or
// neither; every account a leaf account of 会计科目), puts the totals on the
// last page and replaces the voucher's rows of its month in 凭证库 by the
// buffer's pages, in one transaction. A new voucher whose number another
// writer took meanwhile is stored under the month's highest number plus one.
// After a save the buffer holds the stored pages (not_reloaded: the voucher
// is stored, the buffer could not be refilled).
SaveResult save_voucher(Connection& c, const SaveRequest& request);

// The first line of the buffer's pages, in page and line order, whose
// account the chart does not hold as a leaf account (an account unknown to
// the chart, or a parent account); false when every account is one.
bool first_account_outside_chart(Connection& c, LineAccount& out);

// The message naming such a line.
QString account_outside_chart_message(const LineAccount& line);

// The checks alone (true: the voucher may be stored).
bool voucher_complete(Connection& c, const PageTexts& shown);

}  // namespace vouchers
