#pragma once
// The other books of the ledger window, as page texts built without a grid:
// the cash and bank journal, the quantity ledger, the multi-column ledger of
// an account with sub-accounts and the goods in/out report of a closed month.
// They share the page, fold and amount texts of books/ledger_page.h; the
// window copies them into its data source (books/windows/ledger_grid.h).
#include <QString>
#include <QStringList>

#include <vector>

#include "books/ledger_page.h"

namespace books {

// What every running book reads: the account, the first day of the set's
// start year (rows are read from there), the query's dates, the open month.
struct BookRequest {
    QString account;
    OleDate year_first_day = 0;
    OleDate start = 0;
    OleDate end = 0;
    OleDate period = 0;
    int decimals = 2;           // amounts
    int quantity_decimals = 2;
    int price_decimals = 2;
    bool hide_empty_months = true;
};

// Journal: 10 columns, summary in 5, column 6 left empty, debit and credit
// in 7 and 8, direction and balance in 9 and 10; the period at (2,7).
inline constexpr int kJournalColumnCount = 10;
// Titles "<base>日记账" with "明细科目：<last name>" below for a sub-account;
// the year line is the year alone.
void write_journal_titles(BookPage& page, const QString& account, OleDate period);
BookPage journal_rows(const std::vector<LedgerRow>& input, const BookRequest& request);
BookPage build_journal_ledger(Connection& c, const BookRequest& request);

// Quantity ledger: 14 columns: quantity, unit price and amount of the debit
// side (6-8), of the credit side (9-11) and on hand (12-14, signed); the
// period at (2,6).
inline constexpr int kQuantityColumnCount = 14;
void write_quantity_ledger_titles(BookPage& page, const QString& account, OleDate period);
BookPage quantity_rows(const std::vector<LedgerRow>& input, const BookRequest& request);
BookPage build_quantity_ledger(Connection& c, const BookRequest& request);

// Multi-column ledger of a parent account: the fixed columns 1-5, one column
// per direct sub-account of direction 借 (the debit group) then 贷 (the
// credit group), each in name order, then direction and balance. A row of
// the parent's descendants goes to the column of the direct sub-account it
// lies under; the balance is debit minus credit over every row under the
// parent. Month and year totals are "total cells": the net amount, or with
// `three_lines` "( <own side>\r\n-<other side> )\r\n<net>" when a side moved.
struct MultiColumnRequest : BookRequest {
    bool three_lines = true;
};
struct MultiColumnPage : BookPage {
    QStringList debit_headings;   // sub-account names below the parent
    QStringList credit_headings;
    std::vector<double> year_opening;  // per sub-account column, signed to its side
    int columns() const { return 7 + int(debit_headings.size() + credit_headings.size()); }
};
// Row 1 "<account>多栏明细分类账", the year line "<year> 年".
void fill_multi_column_titles(BookPage& page, const QString& account, OleDate period);
// The direct sub-accounts of `account` by direction and name: names below
// the parent into the debit and credit groups (other directions get none).
void multi_column_headings(Connection& c, const QString& account, QStringList& debit, QStringList& credit);
// The page from the headings and the rows under the parent (every row whose
// account begins with "<account>\", dated from the year's first day to the
// end of the end month, by date and 编号), before the fold.
MultiColumnPage multi_column_rows(const std::vector<LedgerRow>& input, const QStringList& debit,
                                  const QStringList& credit, const MultiColumnRequest& request);
MultiColumnPage build_multi_column_ledger(Connection& c, const MultiColumnRequest& request);

// Goods in/out report of one closed month: 11 columns per account listed
// (every account whose name begins with the chosen text and that has a
// month total in the month), the total row after them.
struct GoodsRequest {
    QString account;
    int year = 0;
    int month = 0;
    bool hide_idle = false;  // 收发存隐藏无发生额栏选择框
    int decimals = 2;
    int quantity_decimals = 2;
    int price_decimals = 2;
};
struct GoodsReport {
    QString title;             // (1,1)
    QString sub_account_line;  // (2,1) when not empty
    QString month_line;        // (2,11)
    std::vector<QStringList> rows;
    QStringList total;         // "合  计", "---" and the four amount sums
};
void write_goods_report_titles(GoodsReport& report, const QString& account, int year, int month);
// Refills the work table 收发存月报表 for the month and reads it back.
GoodsReport build_goods_monthly_report(Connection& c, const GoodsRequest& request);
inline constexpr int kGoodsColumnCount = 11;

}  // namespace books
