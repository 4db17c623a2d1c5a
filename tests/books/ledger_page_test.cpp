// The three-column detail and general ledgers as page texts: running
// balance, total rows, the fold into the opening row, the empty-month skip,
// the carry-over drop and the title cells.
#include <gtest/gtest.h>

#include "books/ledger_page.h"
#include "closing/posting.h"
#include "books/ledger_test_support.h"
#include "shell/globals.h"

namespace {

using books::BookPage;
using books::ThreeColumnRequest;
using bookstest::LedgerBooks;
using bookstest::date;
using bookstest::page_rows;

class LedgerPageTest : public LedgerBooks {};

ThreeColumnRequest request(const QString& account, const char* start, const char* end, bool hide = true,
                           bool general = false) {
    ThreeColumnRequest r;
    r.account = account;
    r.general = general;
    r.year_first_day = date("2015-1-1");
    r.start = date(start);
    r.end = date(end);
    r.period = date("2015-4-1");
    r.decimals = 2;
    r.hide_empty_months = hide;
    return r;
}

TEST_F(LedgerPageTest, DetailLedgerOfCashFromJanuary) {
    open_books(1, 2, january_openings());
    put("2015-1-10", 2, "购办公用品", "库存现金", 0, 1000);
    put_totals("库存现金", 1, 0, 1000, 0, 1000);
    const BookPage page = build_three_column_page(c_, request("库存现金", "2015-1-1", "2015-1-31"));
    EXPECT_EQ(page_rows(page), (QStringList{
                                   "1|1|||年初余额|||借|2,000.00",
                                   "1|10|记|2|购办公用品||1,000.00|借|1,000.00",
                                   "1|31|||本月合计|0.00|1,000.00|借|1,000.00",
                                   "1|31|||本年累计|0.00|1,000.00|借|1,000.00",
                               }));
    std::vector<bool> markers;
    for (const auto& r : page.rows) markers.push_back(r.marker);
    EXPECT_EQ(markers, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(page.title, "库存现金明细分类账");
    EXPECT_EQ(page.sub_account_line, "");
    EXPECT_EQ(page.year_line, "2015 年");
    EXPECT_EQ(page.period_line, "月份:2015.1-2015.1");
}

// Rows as posting writes them: the opening row first, the voucher lines by
// date and number.
TEST_F(LedgerPageTest, PostedVouchersOfJanuary) {
    open_books(1, 1, january_openings());
    g_start_year_first_day = date("2015-1-1");
    add_january_vouchers();
    ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
              closing::PostingOutcome::Posted);
    EXPECT_EQ(page_rows(build_three_column_page(c_, request("库存现金", "2015-1-1", "2015-1-31"))),
              (QStringList{"1|1|||年初余额|||借|2,000.00", "1|10|记|2|购办公用品||1,000.00|借|1,000.00"}));
    EXPECT_EQ(page_rows(build_three_column_page(c_, request("应收账款", "2015-1-1", "2015-1-31"))),
              (QStringList{"1|1|||年初余额|||平|0.00", "1|5|记|1|销售商品|23,400.00||借|23,400.00",
                           "1|15|记|3|收回货款||10,000.00|借|13,400.00"}));
}

TEST_F(LedgerPageTest, TitlesOfASubAccount) {
    BookPage page;
    books::fill_three_column_titles(page, "应收账款\\甲公司", false, date("2015-3-1"));
    EXPECT_EQ(page.title, "应收账款明细分类账");
    EXPECT_EQ(page.sub_account_line, "明细科目：甲公司");
    EXPECT_EQ(page.year_line, "2015 年");
    EXPECT_EQ(books::period_line(date("2015-1-1"), date("2015-3-31")), "月份:2015.1-2015.3");
    books::fill_three_column_titles(page, "应收账款\\甲公司", true, date("2015-3-1"));
    EXPECT_EQ(page.title, "应收账款\\甲公司总分类账");
    EXPECT_EQ(page.sub_account_line, "");
}

// The general ledger moves its balance by the opening row and every month
// total; year-to-date rows are shown and do not move it, except one before
// the first month total (the turnover before the start).
TEST_F(LedgerPageTest, GeneralLedgerBalanceFollowsMonthTotals) {
    open_books(1, 4);
    for (const auto& [d, s, debit, credit] : std::vector<std::tuple<const char*, const char*, double, double>>{
             {"2015-1-1", "年初余额", 500, 0},
             {"2015-1-31", "本年累计", 200, 50},  // before any month total: moves the balance
             {"2015-2-28", "本月合计", 100, 30},
             {"2015-2-28", "本年累计", 300, 80},
             {"2015-3-31", "本月合计", 0, 50},
             {"2015-3-31", "本年累计", 300, 130}})
        put_general(d, s, "应收账款", debit, credit);
    const BookPage page = build_three_column_page(c_, request("应收账款", "2015-1-1", "2015-3-31", false, true));
    EXPECT_EQ(page_rows(page), (QStringList{
                                   "1|1|||年初余额|||借|500.00",
                                   "1|31|||本年累计|200.00|50.00|借|650.00",
                                   "2|28|||本月合计|100.00|30.00|借|720.00",
                                   "2|28|||本年累计|300.00|80.00|借|720.00",
                                   "3|31|||本月合计|0.00|50.00|借|670.00",
                                   "3|31|||本年累计|300.00|130.00|借|670.00",
                               }));
    for (const auto& r : page.rows) EXPECT_TRUE(r.marker);
    EXPECT_EQ(page.title, "应收账款总分类账");
}

// Cash: opening 2,000; January a debit of 500; February without movement;
// March a credit of 200; April a debit of 100 (no April totals yet).
void january_to_april(LedgerBooks& b, bool empty_march = false) {
    b.put("2015-1-5", 1, "收款", "库存现金", 500, 0);
    b.put_totals("库存现金", 1, 500, 0, 500, 0);
    b.put_totals("库存现金", 2, 0, 0, 500, 0);
    if (empty_march) {
        b.put_totals("库存现金", 3, 0, 0, 500, 0);
    } else {
        b.put("2015-3-8", 4, "付款", "库存现金", 0, 200);
        b.put_totals("库存现金", 3, 0, 200, 500, 200);
    }
    b.put("2015-4-2", 1, "收款", "库存现金", 100, 0);
}

TEST_F(LedgerPageTest, FoldIntoTheOpeningRow) {
    struct Case {
        const char* what;
        bool empty_march;
        bool hide;
        const char* start;
        QStringList rows;
    };
    const QStringList april{"4|1|||期初余额|||借|2,300.00", "4|2|记|1|收款|100.00||借|2,400.00"};
    const std::vector<Case> cases{
        {"from 1 April", false, true, "2015-4-1", april},
        {"from 15 April: only the month counts", false, true, "2015-4-15", april},
        {"empty months shown", false, false, "2015-4-1", april},
        {"March empty and hidden: no opening row", true, true, "2015-4-1",
         {"4|2|记|1|收款|100.00||借|2,600.00"}},
        {"March empty and shown", true, false, "2015-4-1",
         {"4|1|||期初余额|||借|2,500.00", "4|2|记|1|收款|100.00||借|2,600.00"}},
        {"from March, February hidden", false, true, "2015-3-1",
         {"3|8|记|4|付款||200.00|借|2,300.00", "3|31|||本月合计|0.00|200.00|借|2,300.00",
          "3|31|||本年累计|500.00|200.00|借|2,300.00", "4|2|记|1|收款|100.00||借|2,400.00"}},
        {"from March, February shown", false, false, "2015-3-1",
         {"3|1|||期初余额|||借|2,500.00", "3|8|记|4|付款||200.00|借|2,300.00",
          "3|31|||本月合计|0.00|200.00|借|2,300.00", "3|31|||本年累计|500.00|200.00|借|2,300.00",
          "4|2|记|1|收款|100.00||借|2,400.00"}},
    };
    open_books(1, 4, january_openings());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("delete from 明细账 where 科目='库存现金' and 摘要<>'年初余额'");
        january_to_april(*this, k.empty_march);
        EXPECT_EQ(page_rows(build_three_column_page(c_, request("库存现金", k.start, "2015-4-30", k.hide))), k.rows);
    }
}

// A month without postings yet: the page ends with the previous month's
// year to date, which becomes the opening row all the same.
TEST_F(LedgerPageTest, MonthWithoutPostingsStartsWithItsOpeningRow) {
    open_books(1, 4, january_openings());
    put("2015-3-8", 4, "付款", "库存现金", 0, 200);
    put_totals("库存现金", 1, 0, 0, 0, 0);
    put_totals("库存现金", 2, 0, 0, 0, 0);
    put_totals("库存现金", 3, 0, 200, 0, 200);
    EXPECT_EQ(page_rows(build_three_column_page(c_, request("库存现金", "2015-4-1", "2015-4-30"))),
              (QStringList{"4|1|||期初余额|||借|1,800.00"}));
    // With no row that ends the scan the last row stays as it is.
    std::vector<books::PageRow> rows{{{"1", "1", "", "", "年初余额"}}, {{"2", "28", "", "", "本月合计"}}};
    books::fold_months_before_start(rows, 5, 5, {6, 7});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells.join('|'), "2|28|||本月合计");
}

TEST_F(LedgerPageTest, TinyBalanceIsLevelAndZeroCarryOverIsDropped) {
    open_books(1, 12);
    // A balance of −0.00000005 is level.
    put("2015-1-1", 9999, "年初余额", "库存现金", 0.1, 0);
    put("2015-12-3", 7, "付款", "库存现金", 0, 0.10000005);
    put("2015-12-31", 9999, "结转下年", "库存现金", 0, 0);
    // A non-zero carry-over stays with its balance.
    put("2015-1-1", 9999, "年初余额", "银行存款", 100, 0);
    put("2015-12-31", 9999, "结转下年", "银行存款", 100, 0);
    auto r = request("库存现金", "2015-1-1", "2015-12-31", false);
    r.period = date("2015-12-1");
    EXPECT_EQ(page_rows(build_three_column_page(c_, r)),
              (QStringList{"1|1|||年初余额|||借|0.10", "12|3|记|7|付款||0.10|平|0.00"}));
    r.account = "银行存款";
    EXPECT_EQ(page_rows(build_three_column_page(c_, r)),
              (QStringList{"1|1|||年初余额|||借|100.00", "12|31|||结转下年|||借|100.00"}));
}

TEST_F(LedgerPageTest, NegativeDebitKeepsItsSign) {
    open_books(1, 2);
    put("2015-1-3", 1, "冲销", "库存现金", -30, 0);
    EXPECT_EQ(page_rows(build_three_column_page(c_, request("库存现金", "2015-1-1", "2015-1-31"))),
              (QStringList{"1|3|记|1|冲销|-30.00||贷|30.00"}));
}

// A set started in February: the pre-start turnover of the leaves reaches the
// parent's general ledger through its opening row, and the page agrees with
// the leaves' balances.
TEST_F(LedgerPageTest, GeneralLedgerOfASetStartedInFebruaryAgreesWithTheBalanceTable) {
    add_account("1122001", "应收账款\\甲公司", "应收账款", 1);
    add_account("1122002", "应收账款\\乙公司", "应收账款", 1);
    auto row = [](const char* account, QStringList figures) {
        accounts::OpeningRow r;
        r[accounts::kAccountColumn] = QString::fromUtf8(account);
        for (int c = 1; c < accounts::kOpeningColumnCount; ++c) r[c] = figures.value(c - 1);
        return r;
    };
    open_books(2, 2,
               {row("应收账款\\甲公司", {"0", "1000", "借", "0", "300", "0", "120"}),
                row("应收账款\\乙公司", {"0", "200", "贷", "0", "50", "0", "400"}),
                row("实收资本", {"0", "800", "贷", "0", "0", "0", "0"})});
    auto r = request("应收账款", "2015-2-1", "2015-2-28", true, true);
    r.period = date("2015-2-1");
    const BookPage page = build_three_column_page(c_, r);
    // 1,000 − 200 + (300 + 50) − (120 + 400)
    EXPECT_EQ(page_rows(page), (QStringList{"2|1|||期初余额|||借|630.00"}));
    double expected = 0;
    for (const QString& line : query("select 余额,方向 from 科目余额表 where 科目 in ('应收账款\\甲公司','应收账款\\乙公司')")) {
        const QStringList f = line.split('|');
        expected += (f[1] == "贷" ? -1 : 1) * f[0].toDouble();
    }
    EXPECT_NEAR(expected, 630, 1e-9);
    EXPECT_NEAR(page.balance, expected, 1e-9);
}

}  // namespace
