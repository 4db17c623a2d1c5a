#pragma once
// The page of a book in the ledger window, as texts: the heading cells the
// book writes and one row of cell texts per data row under the four heading
// rows of its template. The running balance, the marker rows, the empty-month
// skip, the zero carry-over drop and the fold of the months before the start
// month into one "期初余额" row are worked out here, without a grid; the
// window copies the page into its data source (books/windows/ledger_grid.h).
//
// Shared by every book of the window: the fold and the direction and amount
// texts. The three-column detail and general ledgers are built here.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "books/ledger_query.h"

namespace books {

// One data row: its cell texts from column 1 on, and whether it is a total
// or balance row (its summary then takes the totals colour and is centred).
struct PageRow {
    QStringList cells;
    bool marker = false;
    bool tall = false;  // a row of three-line total cells
};

struct BookPage {
    QString title;             // cell (1,1)
    QString sub_account_line;  // cell (2,1), when not empty
    QString year_line;         // cell (3,1)
    QString period_line;       // the book's period cell on row 2
    std::vector<PageRow> rows;
    double balance = 0;           // the running balance after the last row read
    bool month_total_seen = false;
};

// "借" above 1e-7, "贷" below −1e-7, else "平".
QString balance_direction(double balance);
// An amount with `decimals` places and thousands separators.
QString amount_text(double amount, int decimals);
// "月份:<Y>.<M>-<Y>.<M>" of the two dates of a query.
QString period_line(OleDate start, OleDate end);
// "<Y> 年" of the open period.
QString year_line(OleDate period);

// Drops the rows before `start_month`, keeping the balance they carried: the
// rows are scanned from the first; a row of `start_month` or later stops the
// scan and the page starts there; a "本年累计" row of the month before stops
// it too and becomes the opening row (month `start_month`, day "1", summary
// "期初余额", the cells of `cleared_columns` (1-based) emptied, the balance
// kept). When no row stops the scan the last row stays as it is. The month is
// column 1 and the summary `summary_column` (1-based).
void fold_months_before_start(std::vector<PageRow>& rows, int start_month, int summary_column,
                              const std::vector<int>& cleared_columns);
// The same, with the opening row's other cells made by `make_opening`.
void fold_months_before_start(std::vector<PageRow>& rows, int start_month, int summary_column,
                              const std::function<void(QStringList&)>& make_opening);

// The input of the three-column book.
struct ThreeColumnRequest {
    QString account;        // full name
    bool general = false;   // the general ledger of 总账库 instead of 明细账
    OleDate year_first_day = 0;  // rows are read from here (1 January of the start year)
    OleDate start = 0;      // the query's dates
    OleDate end = 0;
    OleDate period = 0;     // the open month (the year line)
    int decimals = 2;
    bool hide_empty_months = true;
};

// Heading texts of the three-column book: the general ledger "<account>总分类账";
// the detail ledger "<account>明细分类账" for a top-level account, else
// "<parent>明细分类账" with "明细科目：<last name>"; the year line.
void fill_three_column_titles(BookPage& page, const QString& account, bool general, OleDate period);

// The three-column book from rows already read (dated from the first day of
// the year to the end date, in ledger order), before the fold.
BookPage three_column_rows(const std::vector<LedgerRow>& input, const ThreeColumnRequest& request);

// The general-ledger rows of a sub-account. 总账库 holds top-level accounts
// only; a sub-account's are the marker rows of 明细账 of it and of every
// account under it, summed per date and summary as the closing sums a
// top-level account's into 总账库 (openings and carry-overs netted to one
// side), by date and then 年初余额, 本月合计, 本年累计, 结转下年.
std::vector<LedgerRow> summed_general_rows(const std::vector<LedgerRow>& detail);

// Reads, builds and folds the three-column book of the request. The general
// ledger of an account with a "\" in its name is built from
// summed_general_rows of its own and its sub-accounts' 明细账 rows.
BookPage build_three_column_page(Connection& c, const ThreeColumnRequest& request);

// Three-column book: 9 columns, summary in 5, debit and credit in 6 and 7.
inline constexpr int kThreeColumnCount = 9;
inline constexpr int kThreeColumnSummary = 5;

}  // namespace books
