#pragma once
// Printing every listed voucher two to an A4 sheet: the voucher list of the
// browser read back into the pages it lists. Each page goes into the upper
// or lower half of a sheet as its 上下 column says; a page without a date
// row (a later page of a voucher) carries the date, number, attachments and
// signatures of the page before it; the totals stand only on the page whose
// total row closes it. Amounts, quantities and totals are kept without ","
// and without "￥", so the placeholders write them afresh.
#include <vector>

#include "review/voucher_search.h"
#include "vouchers/voucher_book.h"

namespace review {

struct ListedPage {
    vouchers::PageTexts texts;
    bool upper = true;    // the upper half of a sheet: a new sheet starts with it
    int first_row = 0;    // the list row the page starts on
    bool last = false;    // the list's last page
};

// The pages of the voucher list in list order; rows before the first page
// start are skipped.
std::vector<ListedPage> listed_pages(const std::vector<BrowseRow>& rows);

}  // namespace review
