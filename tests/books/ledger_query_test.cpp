// The choice of book per account, the sub-account limit, the cash and bank
// list and the date checks of a ledger query.
#include <gtest/gtest.h>

#include "books/ledger_query.h"
#include "books/ledger_test_support.h"

namespace {

using bookstest::date;

class LedgerQueryTest : public bookstest::LedgerBooks {};

// The fixture keeps quantities for 库存商品, so it gets the quantity book. 应收账款 has three level-1
// children and gets the multi-column book. Leaves, unknown names and 其他应收款, whose only child is
// stored at level 0, get the three-column book.
TEST_F(LedgerQueryTest, BookKindPerAccount) {
    // 库存商品 keeps quantities (fixture); three customers under 应收账款;
    // 其他应收款 has a child whose level does not fit its name.
    for (const char* name : {"甲公司", "乙公司", "丙公司"})
        add_account("1122", QStringLiteral("应收账款\\") + name, "应收账款", 1);
    add_account("1221001", "其他应收款\\张三", "其他应收款", 0);
    // A name with a wildcard: only its own sub-accounts count.
    add_account("1999", "费用%", "", 0);
    // 费用甲 and its child exist so that reading 费用% as a pattern would find a sub-account; the case
    // still expects the three-column book for 费用%.
    add_account("1998", "费用甲", "", 0);
    add_account("199801", "费用甲\\子", "费用甲", 1);
    struct Case {
        const char* account;
        QString kind;
    } cases[] = {
        {"库存现金", books::kThreeColumnBook},    {"库存商品", books::kQuantityBook},
        {"应收账款", books::kMultiColumnBook},    {"应收账款\\甲公司", books::kThreeColumnBook},
        {"其他应收款", books::kThreeColumnBook},  {"没有这个科目", books::kThreeColumnBook},
        {"费用%", books::kThreeColumnBook},
    };
    for (const Case& k : cases)
        EXPECT_EQ(books::decide_ledger_kind_for_account(c_, k.account), k.kind) << k.account;
    EXPECT_FALSE(books::ledger_account_is_leaf(c_, "应收账款"));
    // 应收 is only a prefix of a parent's name, not an account, and it is still reported as a leaf.
    EXPECT_TRUE(books::ledger_account_is_leaf(c_, "应收"));
}

TEST_F(LedgerQueryTest, SubAccountLimit) {
    for (int i = 1; i <= 26; ++i)
        add_account(QString::number(2202000 + i), QStringLiteral("应付账款\\供应商%1").arg(i), "应付账款", 1);
    // With 26 children, a limit of 25 is exceeded, while a limit of 26 is not: a count equal to
    // the limit passes.
    EXPECT_TRUE(books::too_many_multi_column_children(c_, "应付账款", 25));
    EXPECT_FALSE(books::too_many_multi_column_children(c_, "应付账款", 26));
    exec("delete from 会计科目 where 科目名称='应付账款\\供应商26'");
    EXPECT_FALSE(books::too_many_multi_column_children(c_, "应付账款", 25));
    // After one child is deleted, all 25 remaining children are listed, and the first of them is
    // 供应商1.
    EXPECT_EQ(books::sibling_accounts(c_, "应付账款").size(), 25);
    EXPECT_EQ(books::sibling_accounts(c_, "应付账款").first(), "应付账款\\供应商1");
}

TEST_F(LedgerQueryTest, CashAndBankAccounts) {
    add_account("100201", "银行存款\\工商银行", "银行存款", 1);
    add_account("100202", "银行存款\\建设银行", "银行存款", 1);
    add_account("1003", "现金等价物", "", 0);
    // 库存现金 comes from the fixture. The bank parent 银行存款 is absent from the expected list, while
    // its two children are present. Both lists are sorted because the order is not checked.
    QStringList listed = books::cash_bank_accounts(c_);
    listed.sort();
    QStringList expected{"库存现金", "银行存款\\工商银行", "银行存款\\建设银行", "现金等价物"};
    expected.sort();
    EXPECT_EQ(listed, expected);
}

// The period date is 2015-4-1. Both dates must lie in 2015. An end year before the start year
// gives the range message, even though 2014 is also outside the year.
TEST(LedgerDates, Checks) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;
    } cases[] = {
        {"2015-1-1", "2015-3-31", ""},
        {"2015-5-1", "2015-3-31", ""},  // only the years count
        {"2014-12-1", "2015-3-31", "只能查本会计年度数据！"},
        {"2016-1-1", "2016-3-31", "只能查本会计年度数据！"},
        {"2015-1-1", "2014-3-31", "日期范围错误！"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(books::check_ledger_dates(date(k.start), date(k.end), date("2015-4-1")), QString::fromUtf8(k.message))
            << k.start << " " << k.end;
    EXPECT_EQ(books::check_goods_report_dates(date("2015-3-1"), date("2015-3-31")), "");
    EXPECT_EQ(books::check_goods_report_dates(date("2015-3-1"), date("2015-4-1")), "在查阅收发存清单时请选择同一月份!");
    // Same month in a different year is refused as well, so month and year must both match.
    EXPECT_EQ(books::check_goods_report_dates(date("2015-3-1"), date("2016-3-1")), "在查阅收发存清单时请选择同一月份!");
}

}  // namespace
