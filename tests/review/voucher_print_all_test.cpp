// The voucher list read back into the pages it prints two to an A4 sheet,
// and what the sheet's placeholders make of them.
#include "review/voucher_print_all.h"
#include "review/voucher_search.h"
#include "review_books.h"
#include "vouchers/voucher_print_texts.h"

using namespace review;

namespace {

class VoucherPrintAllTest : public reviewtest::ReviewBooks {
protected:
    // Lists vouchers of January from_day to to_day with two amount decimals and, optionally, the
    // "￥" sign. The helper expects the search to find something.
    std::vector<BrowseRow> list(int from_day, int to_day, bool yuan_sign = true) {
        SearchConditions s;
        s.from = day(1, from_day);
        s.to = day(1, to_day);
        ListOptions o;
        o.amount_decimals = 2;
        o.yuan_sign = yuan_sign;
        const SearchResult r = search_vouchers(c_, s, o);
        EXPECT_EQ(r.outcome, SearchOutcome::found);
        return r.rows;
    }
    // Resolves one sheet placeholder for a page under a fixed print context.
    static QString value(const char* name, const vouchers::PageTexts& page) {
        const vouchers::VoucherPrintContext ctx{"某公司", 2, "1", 0};
        return vouchers::voucher_placeholder_text(QString::fromUtf8(name), page, ctx);
    }
};

// 20–22 January lists voucher 4 (one page) and voucher 5 (two pages), 3 pages in all. Halves
// alternate upper, lower, upper, and only the final page is marked last. Page 3's first row is the
// first line of voucher 5's second page.
TEST_F(VoucherPrintAllTest, PagesOfTheListWithHalvesHeadingsAndTotals) {
    // 4 (one page, 8 units on the credit line), then 5 over two pages.
    const std::vector<BrowseRow> rows = list(20, 22);
    const std::vector<ListedPage> pages = listed_pages(rows);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].first_row, 0);
    EXPECT_TRUE(pages[0].upper);
    EXPECT_FALSE(pages[1].upper);
    EXPECT_TRUE(pages[2].upper);
    EXPECT_EQ(std::vector<bool>({pages[0].last, pages[1].last, pages[2].last}), std::vector<bool>({false, false, true}));
    EXPECT_EQ(rows[size_t(pages[2].first_row)][kColSummary], "张'三报销");

    const vouchers::PageTexts& four = pages[0].texts;
    EXPECT_EQ(four.number, "4");
    EXPECT_EQ(four.lines[1].account, "库存商品");
    // The page text keeps the bare amount; the 借方合计 placeholder below adds the sign, and 合计 gives
    // the total in words.
    EXPECT_EQ(four.debit_total, "800.00");  // no "￥", no ","
    // A one-page voucher gets no page number; voucher 5's pages below read "1/2" and "2/2".
    EXPECT_EQ(value("页号", four), "");
    EXPECT_EQ(value("数量1", four), "");
    // The only quantity on voucher 4 is the 8 units of its credit line, printed without decimals.
    EXPECT_EQ(value("数量22", four), "8");
    EXPECT_EQ(value("借方合计", four), "￥800.00");
    EXPECT_EQ(value("合计", four), "捌佰元整");

    // Page 2 of 5 carries the date, number and signatures of page 1; the
    // totals stand on page 2 only.
    const vouchers::PageTexts &p1 = pages[1].texts, &p2 = pages[2].texts;
    EXPECT_EQ(p1.number, "5");
    EXPECT_FALSE(p1.date.isEmpty());
    EXPECT_EQ(p2.date, p1.date);
    EXPECT_EQ(p2.number, "5");
    EXPECT_EQ(p2.preparer, p1.preparer);
    EXPECT_EQ(p2.auditor, p1.auditor);
    EXPECT_EQ(p2.poster, p1.poster);
    EXPECT_EQ(p2.attachments, p1.attachments);
    EXPECT_EQ(value("页号", p1), "1/2");
    EXPECT_EQ(value("页号", p2), "2/2");
    EXPECT_EQ(value("合计", p1), "");
    EXPECT_EQ(value("借方合计", p1), "");
    // The credit total is voucher 5's whole total, 50 + 30 = 80, and it appears only on page 2;
    // page 1's total placeholders are empty.
    EXPECT_EQ(value("贷方合计", p2), "￥80.00");
    EXPECT_EQ(value("合计", p2), "捌拾元整");
    EXPECT_EQ(value("打印日期", p2), "2015.1.31");
    EXPECT_EQ(value("编号", p2), "第 5 号");

    // Without "￥" in the list the pages are the same.
    const std::vector<ListedPage> plain = listed_pages(list(20, 22, false));
    ASSERT_EQ(plain.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(plain[i].texts, pages[i].texts) << i;
}

TEST_F(VoucherPrintAllTest, AmountsWithThousandsSeparatorsAreReadWhole) {
    // Voucher 1 of 5 January: its list cells carry commas, such as "23,400.00". Stored text drops
    // the separators, and the amount placeholders put them back.
    const std::vector<ListedPage> pages = listed_pages(list(5, 5));
    ASSERT_EQ(pages.size(), 1u);
    const vouchers::PageTexts& p = pages[0].texts;
    EXPECT_EQ(p.lines[0].debit, "23400.00");
    EXPECT_EQ(value("借方金额1", p), "23,400.00");
    EXPECT_EQ(value("贷方金额2", p), "20,000.00");
    EXPECT_EQ(value("科目3", p), "应交税费\\应交增值税\\销项税额");
    EXPECT_EQ(value("借方合计", p), "￥23,400.00");
    EXPECT_EQ(value("合计", p), "贰万叁仟肆佰元整");
}

// A full page: the seventh line is printed like the others, and the page's
// totals are the sums of its lines.
TEST_F(VoucherPrintAllTest, TheSeventhLineOfAFullPageIsPrinted) {
    // Debits 10 + 20 + 30 + 40 + 50 + 60 = 210 balance the single credit of 210 on the seventh
    // line.
    add_voucher(1, 31, 9, {{{"报销", "管理费用\\办公费", 10, 0, 0},
                            {"报销", "销售费用", 20, 0, 0},
                            {"存款", "银行存款", 30, 0, 0},
                            {"挂账", "应收账款", 40, 0, 0},
                            {"还款", "应付账款", 50, 0, 0},
                            {"结转", "主营业务成本", 60, 0, 0},
                            {"第七行付现", "库存现金", 0, 210, 0}}});
    const std::vector<ListedPage> pages = listed_pages(list(31, 31));
    ASSERT_EQ(pages.size(), 1u);
    const vouchers::PageTexts& p = pages[0].texts;
    EXPECT_EQ(value("摘要7", p), "第七行付现");
    EXPECT_EQ(value("科目7", p), "库存现金");
    EXPECT_EQ(value("贷方金额7", p), "210.00");
    EXPECT_EQ(value("借方金额6", p), "60.00");
    // Summing the stored line texts checks that the printed totals agree with the page's own
    // lines.
    double debit = 0, credit = 0;
    for (const vouchers::LineTexts& line : p.lines) {
        debit += line.debit.toDouble();
        credit += line.credit.toDouble();
    }
    EXPECT_EQ(value("借方合计", p), "￥210.00");
    EXPECT_EQ(value("贷方合计", p), "￥210.00");
    EXPECT_EQ(debit, 210);
    EXPECT_EQ(credit, 210);
}

// A row counts as a page start when it has a sheet page. Rows before the first start are skipped,
// so the first page begins at row 1.
TEST_F(VoucherPrintAllTest, PageOfOneLineBeforeTheNextPageStart) {
    // A hand-made list: a page of one line with no total row, directly
    // followed by the next page; a stray row before the first page start.
    BrowseRow stray{}, a{}, b{}, b2{}, total{};
    stray[kColSummary] = "stray";
    a[kColDate] = "2015年1月9日";
    a[kColNumber] = "9";
    a[kColSummary] = "一行";
    a[kColDebit] = "1,000.00";
    a[kColPage] = "1";
    a[kColPageCount] = "2";
    a[kColSheetPage] = "1";
    a[kColLinePlace] = "1";
    a[kColSheetHalf] = "上";
    // b starts page 2 with empty date and number; the page still reads number "9", carried from
    // page 1.
    b = a;
    b[kColDate] = b[kColNumber] = "";
    b[kColSummary] = "二页";
    b[kColPage] = "2";
    b[kColSheetPage] = "2";
    b[kColSheetHalf] = "下";
    // b2 continues b's page, since it has no sheet page. Its line place 3 puts it in the third
    // slot, leaving the second one empty.
    b2 = b;
    b2[kColSheetPage] = "";
    b2[kColLinePlace] = "3";
    b2[kColSummary] = "第三行";
    // The total row's amounts are read without the sign and separators: "￥2,000.00" becomes
    // "2000.00". They go only on the page it follows, so the one-line page keeps an empty debit
    // total.
    total[kColAccount] = total_label();
    total[kColDebit] = "￥2,000.00";
    total[kColCredit] = "￥2,000.00";
    const std::vector<ListedPage> pages = listed_pages({stray, a, b, b2, total});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].first_row, 1);
    EXPECT_EQ(pages[0].texts.lines[0].summary, "一行");
    EXPECT_EQ(pages[0].texts.debit_total, "");
    EXPECT_EQ(pages[1].first_row, 2);
    EXPECT_FALSE(pages[1].upper);
    EXPECT_EQ(pages[1].texts.number, "9");
    EXPECT_EQ(pages[1].texts.lines[2].summary, "第三行");
    EXPECT_EQ(pages[1].texts.lines[1].summary, "");
    EXPECT_EQ(pages[1].texts.credit_total, "2000.00");
    // An empty list gives no pages.
    EXPECT_TRUE(listed_pages({}).empty());
}

}  // namespace
