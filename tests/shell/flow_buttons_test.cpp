/*
 * Tests the rules that turn a period's book figures into the five flow buttons, and the reading of
 * those figures from a year's database. decide_flow_buttons takes a FlowBooks summary and the
 * month, and overwrites both the buttons and the carried-forward flag. read_flow_books fills that
 * summary from the voucher pages, the detail ledger and the general ledger, for the period
 * starting at the given first day. The database tests use the BooksTest fixture to make a year
 * folder and add rows before reading.
 */
#include <gtest/gtest.h>

#include "books_fixture.h"
#include "shell/flow_buttons.h"

using namespace shell;

namespace {

struct Case {
    const char* name;
    FlowBooks books;
    int month;
    FlowButtons before;
    FlowButtons after;
    int carried_after;  // g_year_carried_forward, starting from 7
};

// enter, audit, post, carry, close
constexpr FlowButtons kAllOn{true, true, true, true, true};
constexpr FlowButtons kAllOff{};

// A residue of 0.00000005 counts as none, so only close is on, while ±0.01 or ±10 turns on carry
// instead. A December already carried forward turns every button off and sets the flag to 1, and
// every other case sets it to 0.
TEST(FlowButtonRules, FollowTheBooks) {
    const Case cases[] = {
        {"no voucher", {false, 0, 0, 0, 0}, 3, kAllOff, {false, false, false, false, true}, 0},
        {"no voucher, residue", {false, 10, 0, 0, 0}, 3, kAllOn, {true, false, false, false, true}, 0},
        {"unaudited pages", {false, 0, 2, 0, 2}, 3, kAllOn, {true, true, false, false, false}, 0},
        {"one of three posted", {false, 0, 3, 1, 0}, 3, kAllOn, {true, false, true, false, false}, 0},
        {"all posted, residue 0.00000005", {false, 0.00000005, 3, 3, 0}, 3, kAllOff, {false, false, false, false, true}, 0},
        {"all posted, residue 0.01", {false, 0.01, 3, 3, 0}, 3, kAllOff, {false, false, false, true, false}, 0},
        {"all posted, residue -0.01", {false, -0.01, 3, 3, 0}, 3, kAllOn, {true, false, false, true, false}, 0},
        {"all posted, residue 10", {false, 10, 3, 3, 0}, 3, kAllOff, {false, false, false, true, false}, 0},
        {"all posted, residue -10", {false, -10, 3, 3, 0}, 3, kAllOn, {true, false, false, true, false}, 0},
        {"December carried forward", {true, 10, 3, 0, 3}, 12, kAllOn, kAllOff, 1},
        {"December open", {false, 0, 0, 0, 0}, 12, kAllOff, {true, false, false, false, true}, 0},
    };
    for (const Case& c : cases) {
        FlowButtons b = c.before;
        // Seven is a marker: each case shows the call overwrites the flag rather than leaving it.
        int carried = 7;
        decide_flow_buttons(c.books, c.month, b, carried);
        EXPECT_EQ(b, c.after) << c.name;
        EXPECT_EQ(carried, c.carried_after) << c.name;
    }
}

class FlowBooksTest : public testsupport::BooksTest {
protected:
    // Builds the period's first day as an OLE date and reads the summary for that month.
    FlowBooks read(int year, int month) {
        platform::text::OleDate period = 0;
        platform::text::ole_from_ymd(year, month, 1, period);
        return read_flow_books(books, period);
    }
};

TEST_F(FlowBooksTest, CountsPagesOfThePeriodOnly) {
    make_year_folder();
    add_page("2015-03-02", "-", "-");   // one voucher of two pages, unaudited
    add_page("2015-03-02", "-", "-");
    add_page("2015-03-09", "李四", "王五");
    add_page("2015-03-31", "李四", "-");  // the month's last day
    add_page("2015-04-01", "-", "-");    // another month
    add_page("2014-03-05", "-", "-");    // another year
    add_page("2016-01-01", "-", "-");
    // Four March pages count, including the one on the 31st. The two with "-" as audit are
    // unaudited, and only the page with a name in its posting mark counts as posted.
    const FlowBooks b = read(2015, 3);
    EXPECT_EQ(b.all, 4);
    EXPECT_EQ(b.unaudited, 2);
    EXPECT_EQ(b.posted, 1);
    EXPECT_FALSE(b.carried_forward);

    EXPECT_EQ(read(2015, 12).all, 0);  // the next year's first day is not December's
    // A month with no pages gives zero counts rather than failing.
    const FlowBooks empty = read(2015, 6);
    EXPECT_EQ(empty.all, 0);
    EXPECT_EQ(empty.unaudited, 0);
    EXPECT_EQ(empty.posted, 0);
}

TEST_F(FlowBooksTest, ResidueOfProfitAndLossAccountsOnly) {
    make_year_folder();
    exec("insert into 会计科目 (科目名称, 科目分类) values ('测试收入', '损益类')");
    exec("insert into 会计科目 (科目名称, 科目分类) values ('以前年度损益调整测试', '损益类')");
    add_ledger_row("2015-03-10", "测试收入", 30, 20);
    add_ledger_row("2015-03-31", "测试收入", 30, 0, "本月合计");
    add_ledger_row("2015-03-31", "测试收入", 30, 0, "本年累计");
    add_ledger_row("2015-03-10", "以前年度损益调整测试", 500, 0);
    add_ledger_row("2015-03-10", "库存现金", 700, 0);
    add_ledger_row("2015-02-10", "测试收入", 40, 0);
    // Only 测试收入's March 10 row counts: debit 30 minus credit 20 gives 10. The 本月合计 and 本年累计 rows,
    // the February row, the cash account and the 以前年度损益调整 account are left out, the last even
    // though it is classed 损益类.
    EXPECT_DOUBLE_EQ(read(2015, 3).residue, 10);

    // December's range ends in the next year: its residue asks for the
    // carry-forward once its one page is posted, and holds the month end.
    add_ledger_row("2015-12-10", "测试收入", 30, 20);
    add_page("2015-12-10", "李四", "王五");
    const FlowBooks december = read(2015, 12);
    EXPECT_DOUBLE_EQ(december.residue, 10);
    FlowButtons b;
    int carried = 7;
    // With December's one page audited and posted and a residue of 10, carry comes on and close
    // stays off.
    decide_flow_buttons(december, 12, b, carried);
    EXPECT_EQ(b, (FlowButtons{true, false, false, true, false}));
    platform::text::OleDate period = 0;
    platform::text::ole_from_ymd(2015, 12, 1, period);
    // read_flow_residue alone gives the same figure as the full reading.
    EXPECT_DOUBLE_EQ(read_flow_residue(books, period), 10);
}

// A 结转下年 row dated 12-31 in 总账库 marks December as carried forward. The reading then stops, so the
// page of 12-03 is no longer counted.
TEST_F(FlowBooksTest, DecemberCarriedForwardStopsTheReading) {
    make_year_folder();
    add_page("2015-12-03", "-", "-");
    EXPECT_FALSE(read(2015, 12).carried_forward);
    exec("insert into 总账库 (凭证日期, 摘要, 科目) values ('2015-12-31', '结转下年', '库存现金')");
    const FlowBooks b = read(2015, 12);
    EXPECT_TRUE(b.carried_forward);
    EXPECT_EQ(b.all, 0) << "nothing else is read";
}

}  // namespace
