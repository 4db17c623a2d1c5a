/*
 * Turns the rows search_vouchers lists back into voucher pages for printing. listed_pages walks
 * the rows once. A row with a sheet-page number opens a page, and the rows after it fill the
 * page's lines by their place. The page ends at a total row, which gives the page its totals and
 * is consumed, or at the next page's first row. The helpers take off the "," and "￥" that the
 * cells were formatted with.
 */
#include "review/voucher_print_all.h"

namespace review {

namespace {

QString without_commas(QString text) { return text.remove(u','); }

QString total_text(QString text) {
    if (text.startsWith(u'￥')) text.remove(0, 1);
    return without_commas(text);
}

vouchers::LineTexts line_of(const BrowseRow& row) {
    return {row[kColSummary], row[kColAccount], without_commas(row[kColDebit]), without_commas(row[kColCredit]),
            without_commas(row[kColQuantity])};
}

bool is_total_row(const BrowseRow& row) { return row[kColAccount] == total_label(); }

}  // namespace

std::vector<ListedPage> listed_pages(const std::vector<BrowseRow>& rows) {
    std::vector<ListedPage> pages;
    // Kept across pages: only a page whose first row has a date replaces it, so the later pages of
    // a voucher print the heading of its first page.
    vouchers::PageTexts heading;  // date, number and signatures of the voucher's first page
    const int n = int(rows.size());
    int r = 0;
    while (r < n) {
        const BrowseRow& start = rows[size_t(r)];
        if (start[kColSheetPage].isEmpty()) {
            ++r;
            continue;
        }
        if (!start[kColDate].isEmpty()) {
            heading.date = start[kColDate];
            heading.number = start[kColNumber];
            heading.attachments = start[kColAttachments];
            heading.preparer = start[kColPrepared];
            heading.auditor = start[kColAudited];
            heading.poster = start[kColPosted];
        }
        ListedPage page;
        page.first_row = r;
        // Any half other than "下", an empty one included, counts as upper.
        page.upper = start[kColSheetHalf] != QStringLiteral("下");
        vouchers::PageTexts& t = page.texts;
        t.date = heading.date;
        t.number = heading.number;
        t.attachments = heading.attachments;
        t.preparer = heading.preparer;
        t.auditor = heading.auditor;
        t.poster = heading.poster;
        t.page = start[kColPage].toInt();
        t.page_count = start[kColPageCount].toInt();
        t.lines[0] = line_of(start);
        for (++r; r < n; ++r) {
            const BrowseRow& row = rows[size_t(r)];
            // The total row is checked before the place, because it has no place and would
            // otherwise end the page without its totals.
            if (is_total_row(row)) {
                t.debit_total = total_text(row[kColDebit]);
                t.credit_total = total_text(row[kColCredit]);
                ++r;
                break;
            }
            if (row[kColLinePlace].isEmpty() || !row[kColSheetPage].isEmpty()) break;
            const int place = row[kColLinePlace].toInt();
            // Place 1 is the opening row itself; places beyond the page's lines are dropped.
            if (place >= 2 && place <= vouchers::kLinesPerPage) t.lines[size_t(place - 1)] = line_of(row);
        }
        pages.push_back(std::move(page));
    }
    if (!pages.empty()) pages.back().last = true;
    return pages;
}

}  // namespace review
