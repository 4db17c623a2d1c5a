#pragma once
// The voucher search of the voucher browser, as a plain function over a
// connection: the conditions in, the rows of the voucher list out.
//
// The selection runs in the database: one INSERT … SELECT DISTINCT puts the
// (月编号, 日期) pair of every voucher that has a page meeting the conditions
// into the file's work table 凭证临时, and one join fetches every page of
// those vouchers in the order 日期, 月编号, 页号. The work table is always
// named through the file's schema (main.凭证临时), so the page buffer that an
// open voucher window keeps in a TEMP table of the same name on its own
// connection is never touched, whatever connection runs the search.
//
// The texts the user typed are bound values; their LIKE wildcards (% _ and
// the escape character !) match themselves, and a quote is just a quote.
#include <QString>
#include <array>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace review {

using platform::db::Connection;
using platform::text::OleDate;

// An account box's text that stands for "no condition".
inline const QString kAnyAccount = QStringLiteral("[任意]");

struct SearchConditions {
    OleDate from = 0, to = 0;          // both days included
    bool posted_only = false;          // 登账选择框
    bool audited_only = false;         // 审核选择框
    QString debit_account = kAnyAccount;   // 借方科目包括编辑框, as it stands
    QString credit_account = kAnyAccount;  // 贷方科目包括编辑框, as it stands
    bool accounts_and = false;         // 单选框2 "且" (else 单选框1 "或")
    QString summary;                   // 摘要编辑框, trimmed here
    bool summary_and = false;          // 单选框4 "且" (else 单选框3 "或")
};

struct ListOptions {
    int amount_decimals = 2;
    int quantity_decimals = 0;
    bool yuan_sign = true;             // 符号选择框: "￥" before the totals
};

// The sixteen columns of the voucher list.
enum BrowseColumn {
    kColDate = 0,
    kColNumber = 1,
    kColSummary = 2,
    kColAccount = 3,
    kColQuantity = 4,
    kColDebit = 5,
    kColCredit = 6,
    kColPosted = 7,
    kColAudited = 8,
    kColPrepared = 9,
    kColPage = 10,
    kColPageCount = 11,
    kColAttachments = 12,
    kColSheetPage = 13,   // running page number, on a page's first row
    kColLinePlace = 14,   // place of the row within its page, from 1
    kColSheetHalf = 15,   // "上" or "下": half of an A4 sheet the page takes
    kBrowseColumnCount = 16
};

using BrowseRow = std::array<QString, kBrowseColumnCount>;

// The account column of a total row.
QString total_label();

enum class SearchOutcome {
    found,
    nothing_found,  // the conditions selected no voucher
    failed,         // a statement failed (the SQL error box says which)
};

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::failed;
    std::vector<BrowseRow> rows;
    std::vector<int> first_rows;  // the rows that start a voucher (to colour)
    int page_count = 0;           // pages listed
};

// The summary text as the search uses it: blanks, half- and full-width,
// cut from both ends.
QString trimmed_summary(const QString& text);

// Runs the search on the connection: refills main.凭证临时 with the selected
// pairs and lists their pages.
SearchResult search_vouchers(Connection& c, const SearchConditions& conditions, const ListOptions& options);

// A list cell of an amount or quantity: empty at a magnitude of at most
// 1e-7, else rounded, padded to `decimals` and with thousands separators.
QString amount_cell(double value, int decimals);
// A total: always written, "￥" in front when asked.
QString total_cell(double value, int decimals, bool yuan_sign);

}  // namespace review
