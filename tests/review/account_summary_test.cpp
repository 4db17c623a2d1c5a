// The account summary over a connection: per account or per top-level
// account, the quantity sides, the marks, the range, and the work table.
#include "platform/db/sql_error_box.h"
#include "review/account_summary.h"
#include "review_books.h"
#include "vouchers/voucher_book.h"

using namespace review;

namespace {

class AccountSummaryTest : public reviewtest::ReviewBooks {
protected:
    // Fills a zero from or to with 1 or 31 January, so a case can never ask for a range bounded by
    // date zero. Each summary row becomes one string: name, debit quantity, credit quantity, debit
    // amount, credit amount, joined by '|'.
    QStringList run(SummaryConditions s, bool yuan = true) {
        if (s.from == 0) s.from = day(1, 1);
        if (s.to == 0) s.to = day(1, 31);
        ListOptions o;
        o.amount_decimals = 2;
        o.quantity_decimals = 2;
        o.yuan_sign = yuan;
        const SummaryResult r = build_account_summary(c_, s, o);
        EXPECT_TRUE(r.ok);
        QStringList rows;
        for (const SummaryRow& row : r.rows) rows << QStringList(row.begin(), row.end()).join(u'|');
        return rows;
    }
};

// Worked totals: 库存现金 is debited 50 by voucher 5 and credited 1,000 + 30 + 10 = 1,040 by vouchers
// 2, 5 and 7. 银行存款 is debited 10,000 + 500 = 10,500. The 3 February voucher falls outside the
// default range.
TEST_F(AccountSummaryTest, SumsPerAccountInCodeOrder) {
    // Lines of accounts the chart does not have (an older file's, the voucher
    // window refuses them) drop out.
    store_raw_page(1, 31, 9, {{"外来", "不存在的科目", 5, 0, 0}, {"外来", "不存在\\明细", 0, 5, 0}});
    EXPECT_EQ(run({}), (QStringList{
                           "库存现金|||￥50.00|￥1,040.00",
                           "银行存款|||￥10,500.00|￥50.00",
                           "应收账款|||￥23,400.00|￥10,500.00",  // a line without amounts adds nothing
                           "原材料|10.00||￥1,234.50|￥0.00",     // a quantity beside a debit amount
                           "库存商品||8.00|￥0.00|￥800.00",       // beside a credit amount
                           "应付账款|||￥0.00|￥1,234.50",
                           "应交税费\\应交增值税\\销项税额|||￥0.00|￥3,400.00",
                           "主营业务收入|||￥0.00|￥20,000.00",
                           "主营业务成本|||￥800.00|￥0.00",
                           "销售费用|||￥10.00|￥0.00",
                           "管理费用\\办公费|||￥1,030.00|￥0.00",
                       }));
}

TEST_F(AccountSummaryTest, Cases) {
    struct Case {
        const char* name;
        SummaryConditions s;
        bool yuan;
        QStringList expected;
    };
    // A from or to left at 0 is replaced by the January range in run.
    auto cond = [](bool top, bool posted, bool audited, platform::text::OleDate from = 0,
                   platform::text::OleDate to = 0) {
        SummaryConditions s;
        s.top_level = top;
        s.posted_only = posted;
        s.audited_only = audited;
        s.from = from;
        s.to = to;
        return s;
    };
    // A full page in February: its seventh line counts like the others.
    std::vector<fixturebooks::Line> full{{"收现", "主营业务收入", 0, 60, 0}};
    // One credit of 60 and six debits of 10 make a page of exactly seven lines.
    for (int n = 2; n <= 7; ++n) full.push_back({"收现", "库存现金", 10, 0, 0});
    // Numbered 2 on 10 February, so a range of that day alone excludes the 3 February voucher 1.
    add_voucher(2, 10, 2, {full});
    // Top level folds 应交税费\应交增值税\销项税额 into 应交税费 and 管理费用\办公费 into 管理费用. Posted only leaves voucher
    // 3, the one with 登账 set, which is also audited. 20 January holds voucher 4 alone. A start
    // after the end gives no rows.
    const std::vector<Case> cases = {
        {"a page of seven lines", cond(false, false, false, day(2, 10), day(2, 10)), true,
         {"库存现金|||￥60.00|￥0.00", "主营业务收入|||￥0.00|￥60.00"}},
        {"top-level names, codes and order", cond(true, false, false), true,
         {"库存现金|||￥50.00|￥1,040.00", "银行存款|||￥10,500.00|￥50.00", "应收账款|||￥23,400.00|￥10,500.00",
          "原材料|10.00||￥1,234.50|￥0.00", "库存商品||8.00|￥0.00|￥800.00", "应付账款|||￥0.00|￥1,234.50",
          "应交税费|||￥0.00|￥3,400.00", "主营业务收入|||￥0.00|￥20,000.00", "主营业务成本|||￥800.00|￥0.00",
          "销售费用|||￥10.00|￥0.00", "管理费用|||￥1,030.00|￥0.00"}},
        {"without the sign", cond(false, true, false), false,
         {"银行存款|||10,000.00|0.00", "应收账款|||0.00|10,000.00"}},
        {"posted pages", cond(false, true, false), true, {"银行存款|||￥10,000.00|￥0.00", "应收账款|||￥0.00|￥10,000.00"}},
        {"posted and audited pages", cond(false, true, true), true,
         {"银行存款|||￥10,000.00|￥0.00", "应收账款|||￥0.00|￥10,000.00"}},
        {"one day", cond(false, false, false, day(1, 20), day(1, 20)), true,
         {"库存商品||8.00|￥0.00|￥800.00", "主营业务成本|||￥800.00|￥0.00"}},
        {"start after end", cond(false, false, false, day(1, 31), day(1, 1)), true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.s, c.yuan), c.expected) << c.name;
    // audited only leaves out the unaudited voucher 4
    const QStringList audited = run(cond(false, false, true));
    EXPECT_EQ(audited.filter("库存商品").size(), 0);
    EXPECT_EQ(audited.size(), 9);

    // A query that fails is a failure, not an empty summary.
    platform::db::clear_sql_error_text();
    // With the column renamed, the summary's query can no longer name 科目7 and must fail.
    exec("alter table 凭证库 rename column 科目7 to 第七科目");
    // Default ListOptions are enough here; only the ok flag is checked.
    EXPECT_FALSE(build_account_summary(c_, cond(false, false, false, day(1, 1), day(1, 31)), {}).ok);
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("科目7"));
}

// Voucher 5's two pages sit in the page buffer of c_. The summary runs on that same connection and
// must leave the page count and page 1's texts as they were.
TEST_F(AccountSummaryTest, KeepsThePagesOfAVoucherBufferedOnTheSameConnection) {
    ASSERT_TRUE(vouchers::create_page_buffer(c_));
    ASSERT_TRUE(vouchers::copy_voucher_to_buffer(c_, day(1, 22), 5));
    vouchers::PageTexts before;
    ASSERT_TRUE(vouchers::load_page_from_temp(c_, 1, before));
    SummaryConditions s;
    s.top_level = true;
    EXPECT_EQ(run(s).size(), 11);
    EXPECT_EQ(vouchers::buffer_page_count(c_), 2);
    vouchers::PageTexts after;
    ASSERT_TRUE(vouchers::load_page_from_temp(c_, 1, after));
    EXPECT_EQ(after, before);
}

}  // namespace
