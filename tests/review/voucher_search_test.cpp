// The voucher search over a connection: which vouchers the conditions
// select, how their pages are listed and numbered, and what it does to the
// work table.
#include "platform/db/sql_error_box.h"
#include "review/voucher_search.h"
#include "review_books.h"
#include "vouchers/voucher_book.h"

using namespace review;

namespace {

class VoucherSearchTest : public reviewtest::ReviewBooks {
protected:
    // Fills a missing range with January, which excludes the February voucher. amount_decimals is
    // always forced to 2, whatever the caller passes.
    SearchResult run(SearchConditions s, ListOptions o = {}) {
        if (s.from == 0) s.from = day(1, 1);
        if (s.to == 0) s.to = day(1, 31);
        o.amount_decimals = 2;
        return search_vouchers(c_, s, o);
    }
    // The 月编号 of the listed vouchers, in list order.
    static QStringList numbers(const SearchResult& r) {
        QStringList out;
        for (int row : r.first_rows) out << r.rows[size_t(row)][kColNumber];
        return out;
    }
    static QString joined(const BrowseRow& row) { return QStringList(row.begin(), row.end()).join(u'|'); }
};

TEST_F(VoucherSearchTest, ConditionsSelectVouchers) {
    struct Case {
        const char* name;
        SearchConditions s;
        QStringList expected;
    };
    // An empty account box and kAnyAccount both place no condition on that side.
    auto cond = [](QString debit, QString credit, bool accounts_and, QString summary, bool summary_and) {
        SearchConditions s;
        s.debit_account = debit;
        s.credit_account = credit;
        s.accounts_and = accounts_and;
        s.summary = summary;
        s.summary_and = summary_and;
        return s;
    };
    const QString any = kAnyAccount;
    SearchConditions posted, audited;
    posted.posted_only = true;
    audited.audited_only = true;
    // Voucher 6's no-amount line names 应收账款 but does not count as a debit, so a debit search finds
    // only 1. accounts_and needs both sides on one voucher's page. summary_and combines the
    // summary with the account test. "购_" and "!" match nothing, though "购办公用品" and "购100件" start
    // with 购, so both characters are taken literally. A summary of half- and full-width blanks is
    // trimmed to no condition.
    const std::vector<Case> cases = {
        {"no condition: the range", {}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"empty boxes are no condition", cond("", "", false, "", false), {"1", "2", "3", "4", "5", "6", "7", "8"}},
        // 6 names 应收账款 on its credit line and on a line without amounts
        {"debit only", cond("应收账款", any, false, "", false), {"1"}},
        {"credit only", cond(any, "应收账款", false, "", false), {"3", "6"}},
        {"part of a name, sub-accounts included", cond("管理费用", any, false, "", false), {"2", "5"}},
        {"debit or credit", cond("应收账款", "库存商品", false, "", false), {"1", "4"}},
        {"debit and credit on one page", cond("应收账款", "主营业务收入", true, "", false), {"1"}},
        {"debit and credit on different vouchers", cond("应收账款", "库存商品", true, "", false), {}},
        {"summary alone, or", cond(any, any, false, "办公", false), {"2"}},
        {"summary alone, and", cond(any, any, false, "办公", true), {"2"}},
        {"summary or debit", cond("银行存款", any, false, "货款", false), {"3", "6"}},
        {"summary and debit", cond("银行存款", any, false, "货款", true), {"3"}},
        {"summary and credit", cond(any, "库存现金", false, "报销", true), {"5"}},
        {"both accounts or summary", cond("应收账款", "应收账款", true, "返利", false), {"7"}},
        {"summary of blanks only", cond(any, any, false, QStringLiteral(" \u3000 "), true),
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"summary trimmed of full-width blanks", cond(any, any, false, QStringLiteral("\u3000办公 "), true), {"2"}},
        {"page 2 alone matches", cond(any, any, false, "张'三", false), {"5"}},
        {"percent sign is literal", cond(any, any, false, "10%", false), {"7"}},
        {"underscore is literal", cond(any, any, false, "购_", false), {}},
        {"escape character is literal", cond(any, any, false, "!", false), {}},
        {"posted only", posted, {"3"}},
        {"audited only", audited, {"1", "2", "3", "5", "6", "7", "8"}},
    };
    // An empty match must report nothing_found, not found with no rows.
    for (const Case& c : cases) {
        const SearchResult r = run(c.s);
        EXPECT_EQ(numbers(r), c.expected) << c.name;
        EXPECT_EQ(r.outcome, c.expected.isEmpty() ? SearchOutcome::nothing_found : SearchOutcome::found) << c.name;
        // the work table holds one (月编号, 日期) pair per voucher found
        EXPECT_EQ(query("select count(*) from 凭证临时").value(0), QString::number(c.expected.size())) << c.name;
    }
}

// Only page 2's summary matches, yet both pages of voucher 5 are listed. A final total row
// follows, with the sign that the line amounts lack. The apostrophe in the summary must survive
// the query.
TEST_F(VoucherSearchTest, ListsEveryPageOfAVoucherWithItsTotal) {
    SearchConditions s;
    s.summary = "张'三";
    ListOptions o;
    o.quantity_decimals = 2;
    const SearchResult r = run(s, o);
    ASSERT_EQ(r.outcome, SearchOutcome::found);
    QStringList rows;
    for (const BrowseRow& row : r.rows) rows << joined(row);
    const QString total = total_label();
    EXPECT_EQ(rows, (QStringList{
                        "2015年1月22日|5|提现|库存现金||50.00||-|李审核|张会计|1|2|0|1|1|上",
                        "||提现|银行存款|||50.00||||1|2|||2|上",
                        "||张'三报销|管理费用\\办公费||30.00|||||2|2||2|1|下",
                        "||张'三报销|库存现金|||30.00||||2|2|||2|下",
                        "|||" + total + "||￥80.00|￥80.00||||2|2||||下",
                    }));
    EXPECT_EQ(r.first_rows, std::vector<int>{0});
    EXPECT_EQ(r.page_count, 2);
}

TEST_F(VoucherSearchTest, LineCellsAndTotals) {
    // 科目3 empty, 科目4 set; 科目1 empty; tiny amounts; no total on a zero debit total
    exec("delete from 凭证库");
    // The empty third line is not listed, so 丁 follows 乙 with line place 3. Quantity 0.00000001
    // and debit 0.00000005 both show as blank cells, while quantity 3 shows as "3".
    add_voucher(1, 6, 1, {{{"甲", "库存现金", 1234.5, 0, 0.00000001},
                           {"乙", "银行存款", 0, 1234.5, 3},
                           {},
                           {"丁", "应收账款", 0.00000005, 0, 0}}});
    // A line with an account and no amounts, which only an older file holds.
    store_raw_page(1, 7, 2, {{"空", "", 0, 0, 0}, {"戊", "库存现金", 0, 0, 0}});
    for (bool sign : {true, false}) {
        ListOptions o;
        o.yuan_sign = sign;
        const SearchResult r = run({}, o);
        ASSERT_EQ(r.rows.size(), 6u);
        QStringList rows;
        for (const BrowseRow& row : r.rows) rows << joined(row);
        const QString yuan = sign ? "￥" : "";
        EXPECT_EQ(rows, (QStringList{
                            "2015年1月6日|1|甲|库存现金||1,234.50||-|李审核|张会计|1|1|0|1|1|上",
                            "||乙|银行存款|3||1,234.50||||1|1|||2|上",
                            "||丁|应收账款|||||||1|1|||3|上",
                            "|||" + total_label() + "||" + yuan + "1,234.50|" + yuan + "1,234.50||||1|1||||上",
                            "2015年1月7日|2|空|||||-|李审核|张会计|1|1|0|2|1|下",
                            "||戊|库存现金|||||||1|1|||2|下",
                        }))
            << sign;
    }
    // A total row shows a zero credit total.
    exec("update 凭证库 set 贷方合计=0 where 月编号=1");
    EXPECT_EQ(run({}).rows[3][kColCredit], "￥0.00");

    // A full page: its seventh line alone names the account searched for,
    // and is listed like the others.
    std::vector<fixturebooks::Line> full{{"收现", "主营业务收入", 0, 60, 0}};
    for (int n = 2; n <= 6; ++n) full.push_back({"收现", "库存现金", 10, 0, 0});
    full.push_back({"第七行", "银行存款", 10, 0, 0});
    // Only the seventh line debits 银行存款, so finding voucher 3 shows that the search reads the
    // seventh slot.
    add_voucher(1, 8, 3, {full});
    SearchConditions bank;
    bank.debit_account = "银行存款";
    const SearchResult r = run(bank);
    EXPECT_EQ(numbers(r), QStringList{"3"});
    // Seven lines plus one total row make 8 rows; row 6 is the seventh line, with line place 7.
    ASSERT_EQ(r.rows.size(), 8u);
    EXPECT_EQ(joined(r.rows[6]), "||第七行|银行存款||10.00|||||1|1|||7|上");
}

TEST_F(VoucherSearchTest, PagesAreNumberedAndTakeAlternateHalves) {
    SearchConditions s;
    s.from = day(1, 20);
    // Vouchers 4, 5 (two pages) and 6 give sheet pages 1–4 on alternate halves. Only a page's
    // first row carries its sheet page.
    s.to = day(1, 25);  // 4 (one page), 5 (two pages), 6 (one page)
    const SearchResult r = run(s);
    QStringList numbered, halves;
    for (const BrowseRow& row : r.rows)
        if (!row[kColSheetPage].isEmpty()) {
            numbered << row[kColSheetPage];
            halves << row[kColSheetHalf];
        }
    EXPECT_EQ(numbered, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(halves, (QStringList{"上", "下", "上", "下"}));
    EXPECT_EQ(r.page_count, 4);
    EXPECT_EQ(numbers(r), (QStringList{"4", "5", "6"}));
}

TEST_F(VoucherSearchTest, FailingStatementIsAFailureNotAnEmptyResult) {
    platform::db::clear_sql_error_text();
    // Without the work table the search statement fails. The result is failed with no rows, and
    // the error text names the table.
    exec("drop table 凭证临时");
    const SearchResult r = run({});
    EXPECT_EQ(r.outcome, SearchOutcome::failed);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("凭证临时"));
}

// The search fills main.凭证临时 with voucher 1 only. The buffered copy of voucher 5 on the same
// connection keeps its two pages and page 2's texts.
TEST_F(VoucherSearchTest, KeepsThePagesOfAVoucherBufferedOnTheSameConnection) {
    // An open voucher's pages live in the TEMP 凭证临时 of its connection.
    ASSERT_TRUE(vouchers::create_page_buffer(c_));
    ASSERT_TRUE(vouchers::copy_voucher_to_buffer(c_, day(1, 22), 5));
    vouchers::PageTexts before;
    ASSERT_TRUE(vouchers::load_page_from_temp(c_, 2, before));

    SearchConditions s;
    s.debit_account = "应收账款";
    EXPECT_EQ(numbers(run(s)), QStringList{"1"});

    EXPECT_EQ(vouchers::buffer_page_count(c_), 2);
    vouchers::PageTexts after;
    ASSERT_TRUE(vouchers::load_page_from_temp(c_, 2, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(query("select 月编号 from main.凭证临时"), QStringList{"1"});
}

}  // namespace
