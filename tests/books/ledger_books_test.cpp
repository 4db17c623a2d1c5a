// The journal, the quantity ledger, the multi-column ledger and the goods
// in/out report as page texts read from rows written into 明细账.
#include <gtest/gtest.h>

#include <functional>

#include "books/aging.h"
#include "books/ledger_books.h"
#include "books/ledger_query.h"
#include "books/ledger_test_support.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/numbers.h"

namespace {

using books::BookRequest;
using bookstest::date;
using bookstest::LedgerBooks;
using bookstest::page_rows;

// Adds helpers that write 明细账 rows with quantities, and chart accounts, straight into c_'s books.
// Values are placed into the statement text, the date as a #…# literal.
class LedgerBooksTest : public LedgerBooks {
protected:
    // A 明细账 row with quantities.
    void putq(const char* iso, int number, const QString& summary, const QString& account, double qd, double d,
              double qc, double c) {
        exec(QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) "
                            "values(#%1#,%2,'%3','%4',%5,%6,%7,%8)")
                 .arg(QString::fromUtf8(iso))
                 .arg(number)
                 .arg(summary, account)
                 .arg(platform::text::number_to_text(qd), platform::text::number_to_text(d),
                      platform::text::number_to_text(qc), platform::text::number_to_text(c)));
    }
    // Each call inserts one account of class 负债类 with a fresh code taken from code_: '9101',
    // '9102', and so on.
    void account(const QString& name, const QString& parent, const QString& direction, int level) {
        exec(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                            "values('9%1','%2','%3','负债类','%4',%5)")
                 .arg(++code_)
                 .arg(name, parent, direction)
                 .arg(level));
    }
    int code_ = 100;
};

// The year begins on 2015-1-1 and the period is December; empty months are hidden unless hide is
// false.
BookRequest request(const QString& account, const char* start, const char* end, bool hide = true) {
    BookRequest r;
    r.account = account;
    r.year_first_day = date("2015-1-1");
    r.start = date(start);
    r.end = date(end);
    r.period = date("2015-12-1");
    r.hide_empty_months = hide;
    return r;
}

const QString kBank = QStringLiteral("银行存款\\工商银行");

// Worked: the opening of 1000 debit less 2500 paid gives a balance of 1,500.00 on the 贷 side; the
// 1500 received in March brings it to 0, shown as 平.
TEST_F(LedgerBooksTest, JournalOfABankAccount) {
    put("2015-1-1", 9999, "年初余额", kBank, 1000, 0);
    put("2015-1-9", 3, "付货款", kBank, 0, 2500);
    put_totals(kBank, 1, 0, 2500, 0, 2500);
    put_totals(kBank, 2, 0, 0, 0, 2500);  // an empty month
    put("2015-3-4", 7, "收货款", kBank, 1500, 0);
    put_totals(kBank, 3, 1500, 0, 1500, 2500);
    put("2015-12-31", 9999, "结转下年", kBank, 0, 0);
    BookRequest r = request(kBank, "2015-1-1", "2015-12-31");
    // The first row shows the opening in the balance cell only, with its debit and credit cells
    // empty.
    books::BookPage page = build_journal_ledger(c_, r);
    EXPECT_EQ(page.title, "银行存款日记账");
    // The title and the 明细科目 line come from the account's first and last levels.
    EXPECT_EQ(page.sub_account_line, "明细科目：工商银行");
    EXPECT_EQ(page.year_line, "2015");
    EXPECT_EQ(page.period_line, "月份:2015.1-2015.12");
    EXPECT_EQ(page_rows(page), (QStringList{
                                   "1|1|||年初余额||||借|1,000.00",
                                   "1|9|记|3|付货款|||2,500.00|贷|1,500.00",
                                   "1|31|||本月合计||0.00|2,500.00|贷|1,500.00",
                                   "1|31|||本年累计||0.00|2,500.00|贷|1,500.00",
                                   "3|4|记|7|收货款||1,500.00||平|0.00",
                                   "3|31|||本月合计||1,500.00|0.00|平|0.00",
                                   "3|31|||本年累计||1,500.00|2,500.00|平|0.00",
                               }))
        << "the empty February is hidden and a nil year is not carried over";

    // From April: the months before fold into March's year to date.
    r.start = date("2015-4-20");
    // The opening row is dated on the first day of the start's month, not on 4-20.
    EXPECT_EQ(page_rows(build_journal_ledger(c_, r)), (QStringList{"4|1|||期初余额||||平|0.00"}));
    // Shown months, and a year with something left carried over.
    put("2015-12-31", 9999, "结转下年", "库存现金", 0, 0);
    // The carry-over row is inserted first yet listed last, after the movement of 12-2: rows
    // follow their dates.
    put("2015-12-2", 1, "收现", "库存现金", 80, 0);
    EXPECT_EQ(page_rows(build_journal_ledger(c_, request("库存现金", "2015-12-1", "2015-12-31"))),
              (QStringList{"12|2|记|1|收现||80.00||借|80.00", "12|31|||结转下年||||借|80.00"}));
    // The carry-over row as the year end writes it, with the balance carried:
    // shown, and not added to the balance again.
    put("2015-12-2", 1, "收现", "其他货币资金", 80, 0);
    put("2015-12-31", 9999, "结转下年", "其他货币资金", 80, 0);
    const books::BookPage carried = build_journal_ledger(c_, request("其他货币资金", "2015-12-1", "2015-12-31"));
    EXPECT_EQ(page_rows(carried), (QStringList{"12|2|记|1|收现||80.00||借|80.00", "12|31|||结转下年||||借|80.00"}));
    // The balance stays 80, although the carry-over row itself carries 80 on the debit side.
    EXPECT_EQ(carried.balance, 80);
}

// A set started in June: the year to date before it moves the balance, the
// July opening row shows the end of June.
TEST_F(LedgerBooksTest, JournalAndQuantityLedgerOfASetStartedInJune) {
    // Worked: the balance at July 1 is the opening 1000 + June's year to date 700 − 200 = 1500,
    // with May's year to date replaced by June's; 400 out leaves 1,100.00.
    putq("2015-1-1", 9999, "年初余额", "库存商品", 10, 1000, 0, 0);
    putq("2015-5-31", 9999, "本年累计", "库存商品", 5, 600, 2, 200);
    putq("2015-6-10", 1, "入库", "库存商品", 1, 100, 0, 0);
    putq("2015-6-30", 9999, "本月合计", "库存商品", 1, 100, 0, 0);
    putq("2015-6-30", 9999, "本年累计", "库存商品", 6, 700, 2, 200);
    putq("2015-7-3", 2, "出库", "库存商品", 0, 0, 4, 400);
    EXPECT_EQ(page_rows(build_journal_ledger(c_, request("库存商品", "2015-7-1", "2015-7-31"))),
              (QStringList{"7|1|||期初余额||||借|1,500.00", "7|3|记|2|出库|||400.00|借|1,100.00"}));
    // Quantities: 10 + 6 − 2 = 14 at 1500 / 14 = 107.14, then 4 out at 100.00 leaves 10 at 110.00.
    // The cells after the summary are three groups of quantity, unit and amount: debit, credit and
    // balance.
    const books::BookPage q = build_quantity_ledger(c_, request("库存商品", "2015-7-1", "2015-7-31"));
    EXPECT_EQ(page_rows(q), (QStringList{"7|1|||期初余额|||||||14.00|107.14|1,500.00",
                                         "7|3|记|2|出库||||4.00|100.00|400.00|10.00|110.00|1,100.00"}));
    EXPECT_EQ(q.title, "库存商品数量金额式明细账");
    // A top-level account has no 明细科目 line.
    EXPECT_EQ(q.sub_account_line, "");
}

// Worked: 1234.5 for 10 gives a unit of 123.45, and 1300 for 12 gives 108.33; the balance of −2 at
// −65.50 shows a unit of 32.75 (−65.5 / −2). In February the return of 2 with no amount shows a
// unit of 0.00, and a balance quantity of 0 leaves its unit empty.
TEST_F(LedgerBooksTest, QuantityLedgerCells) {
    const QString item = QStringLiteral("库存商品\\甲");
    putq("2015-1-5", 1, "购入", item, 10, 1234.5, 0, 0);
    putq("2015-1-8", 2, "领用", item, 0, 0, 12, 1300);   // more than on hand
    putq("2015-1-31", 9999, "本月合计", item, 10, 1234.5, 12, 1300);
    putq("2015-1-31", 9999, "本年累计", item, 10, 1234.5, 12, 1300);
    putq("2015-2-6", 3, "退回", item, 2, 0, 0, 0);          // quantity back, no amount
    putq("2015-2-7", 4, "调价", item, 0, 65.5, 0, 0);
    putq("2015-2-28", 9999, "本月合计", item, 2, 65.5, 0, 0);
    putq("2015-2-28", 9999, "本年累计", item, 12, 1300, 12, 1300);
    putq("2015-12-31", 9999, "结转下年", item, 0, 0, 0, 0);
    BookRequest r = request(item, "2015-1-1", "2015-12-31");
    const books::BookPage page = build_quantity_ledger(c_, r);
    EXPECT_EQ(page.title, "库存商品数量金额式明细账");
    EXPECT_EQ(page.sub_account_line, "明细科目：甲");
    EXPECT_EQ(page_rows(page),
              (QStringList{
                  "1|5|记|1|购入|10.00|123.45|1,234.50||||10.00|123.45|1,234.50",
                  "1|8|记|2|领用||||12.00|108.33|1,300.00|-2.00|32.75|-65.50",
                  "1|31|||本月合计|10.00|123.45|1,234.50|12.00|108.33|1,300.00|-2.00|32.75|-65.50",
                  "1|31|||本年累计|10.00|123.45|1,234.50|12.00|108.33|1,300.00|-2.00|32.75|-65.50",
                  "2|6|记|3|退回|2.00|0.00|||||0.00||-65.50",
                  "2|7|记|4|调价|||65.50||||0.00||0.00",
                  "2|28|||本月合计|2.00|32.75|65.50||||0.00||0.00",
                  "2|28|||本年累计|12.00|108.33|1,300.00|12.00|108.33|1,300.00|0.00||0.00",
              }))
        << "nil quantity leaves the unit cost empty; a nil year drops the carry-over at two decimals";
    // With three decimals the carry-over row is listed, with its balance amount written 0.000 and
    // its quantity still 0.00.
    r.decimals = 3;
    const books::BookPage three = build_quantity_ledger(c_, r);
    ASSERT_FALSE(three.rows.empty());
    EXPECT_EQ(three.rows.back().cells.join('|'), "12|31|||结转下年|||||||0.00||0.000");

    // A month of price adjustment only moves no quantity and is not empty:
    // its totals stay with empty months hidden.
    const QString other = QStringLiteral("库存商品\\乙");
    putq("2015-3-9", 5, "调价", other, 0, 65.5, 0, 0);
    putq("2015-3-31", 9999, "本月合计", other, 0, 65.5, 0, 0);
    putq("2015-3-31", 9999, "本年累计", other, 0, 65.5, 0, 0);
    // The balance is 65.50 with quantity 0: the unit stays empty, and the amount moves by the
    // adjustment alone.
    EXPECT_EQ(page_rows(build_quantity_ledger(c_, request(other, "2015-3-1", "2015-3-31"))),
              (QStringList{
                  "3|9|记|5|调价|||65.50||||0.00||65.50",
                  "3|31|||本月合计|||65.50||||0.00||65.50",
                  "3|31|||本年累计|||65.50||||0.00||65.50",
              }));
}

// 应付职工薪酬 with debit and credit sub-accounts; a grandchild, an account
// whose name begins with another's, a direction that gets no column.
class MultiColumnTest : public LedgerBooksTest {
protected:
    // 工资 and 工资奖金 are on 贷, 福利 on 借 and 其他 on 平, plus 食堂 one level below 福利.
    void SetUp() override {
        LedgerBooksTest::SetUp();
        for (const auto& [name, direction] : std::vector<std::pair<QString, QString>>{
                 {"工资", "贷"}, {"工资奖金", "贷"}, {"福利", "借"}, {"其他", "平"}})
            account(kParent + "\\" + name, kParent, direction, 1);
        account(kParent + "\\福利\\食堂", kParent + "\\福利", "借", 2);
    }
    books::MultiColumnRequest request(const char* start, const char* end, bool three = true) {
        books::MultiColumnRequest r;
        // ::request reaches the free function hidden by this member; the assignment fills the
        // BookRequest part, and three_lines is set after it.
        static_cast<BookRequest&>(r) = ::request(kParent, start, end);
        r.three_lines = three;
        return r;
    }
    const QString kParent = QStringLiteral("应付职工薪酬");
};

// Worked balance: the opening 500 credit less 100 debit gives 贷 400. Then +1200, +80, −300 (食堂,
// counted in 福利), +20, −300 and −7 (其他, no column) give 1,093.00. The row posted on the parent
// itself is not listed and moves nothing.
TEST_F(MultiColumnTest, ColumnsRowsAndTotals) {
    const QString p = kParent + "\\";
    put("2015-1-1", 9999, "年初余额", p + "工资", 0, 500);
    put("2015-1-1", 9999, "年初余额", p + "福利", 100, 0);
    put("2015-1-6", 1, "计提工资", p + "工资", 0, 1200);
    put("2015-1-7", 2, "计提奖金", p + "工资奖金", 0, 80);
    put("2015-1-8", 3, "食堂", p + "福利\\食堂", 300, 0);
    put("2015-1-9", 4, "冲回福利", p + "福利", 0, 20);
    put("2015-1-10", 5, "发工资", p + "工资", 300, 0);
    put("2015-1-11", 6, "其他", p + "其他", 7, 0);
    put("2015-1-12", 7, "父级", kParent, 1000, 0);  // not under the parent
    put("2015-1-31", 9999, "本月合计", p + "工资", 300, 1200);
    put("2015-1-31", 9999, "本月合计", p + "工资奖金", 0, 80);
    put("2015-1-31", 9999, "本月合计", p + "福利", 300, 20);
    put("2015-1-31", 9999, "本年累计", p + "工资", 300, 1200);
    put("2015-1-31", 9999, "本年累计", p + "工资奖金", 0, 80);
    put("2015-1-31", 9999, "本年累计", p + "福利", 300, 20);
    const books::MultiColumnPage page = build_multi_column_ledger(c_, request("2015-1-1", "2015-1-31"));
    // Debit sub-accounts head debit columns and credit ones head credit columns; 其他 on 平 gets
    // none, and 食堂 rolls into 福利.
    EXPECT_EQ(page.debit_headings, QStringList{"福利"});
    EXPECT_EQ(page.credit_headings, (QStringList{"工资", "工资奖金"}));
    // 10 = five leading cells, one debit and two credit columns, direction and balance.
    EXPECT_EQ(page.columns(), 10);
    EXPECT_EQ(page.title, "应付职工薪酬多栏明细分类账");
    EXPECT_EQ(page.year_line, "2015 年");
    // An amount against a column's own side shows as negative: 冲回福利 −20, 发工资 −300. Totals read "(
    // gross, −opposite ) net": 300 − 20 = 280, 1200 − 300 = 900, 80 − 0 = 80.
    EXPECT_EQ(page_rows(page),
              (QStringList{
                  "1|1|||年初余额|100.00|500.00|0.00|贷|400.00",
                  "1|6|记|1|计提工资||1,200.00||贷|1,600.00",
                  "1|7|记|2|计提奖金|||80.00|贷|1,680.00",
                  "1|8|记|3|食堂|300.00|||贷|1,380.00",
                  "1|9|记|4|冲回福利|-20.00|||贷|1,400.00",
                  "1|10|记|5|发工资||-300.00||贷|1,100.00",
                  "1|11|记|6|其他||||贷|1,093.00",
                  "1|31|||本月合计|( 300.00\r\n-20.00 )\r\n280.00|( 1200.00\r\n-300.00 )\r\n900.00|( 80.00\r\n-0.00 )\r\n80.00|贷|1,093.00",
                  "1|31|||本年累计|( 300.00\r\n-20.00 )\r\n280.00|( 1200.00\r\n-300.00 )\r\n900.00|( 80.00\r\n-0.00 )\r\n80.00|贷|1,093.00",
              }));
    // rows[7] is 本月合计 with its three-line cells; rows[1] is a movement.
    EXPECT_TRUE(page.rows[7].tall);
    EXPECT_FALSE(page.rows[1].tall);
    // Without three lines the totals are net amounts without separators.
    put("2015-2-3", 1, "计提工资", p + "工资", 0, 1500);
    put("2015-2-28", 9999, "本月合计", p + "工资", 0, 1500);
    put("2015-2-28", 9999, "本年累计", p + "工资", 300, 2700);
    // February's year to date has a row for 工资 only (300 debit and 2700 credit, giving 2400), so
    // 福利 and 工资奖金 total 0.00; the balance is 1093 + 1500 = 2,593.00.
    const books::MultiColumnPage flat = build_multi_column_ledger(c_, request("2015-2-1", "2015-2-28", false));
    EXPECT_EQ(page_rows(flat).mid(1), (QStringList{"2|3|记|1|计提工资||1,500.00||贷|2,593.00",
                                                   "2|28|||本月合计|0.00|1500.00|0.00|贷|2,593.00",
                                                   "2|28|||本年累计|0.00|2400.00|0.00|贷|2,593.00"}));
    // The opening row of February: year opening plus January's year to date.
    EXPECT_EQ(page_rows(flat).first(), "2|1|||期初余额|380.00|1,400.00|80.00|贷|1,093.00");
    // From March: February folds in, three-line cells read by their last line.
    const books::MultiColumnPage march = build_multi_column_ledger(c_, request("2015-3-1", "2015-3-31"));
    // February's year to date replaces January's: 福利 is 100 + 0, 工资 is 500 + 2400 = 2,900.00, and
    // 工资奖金 is 0.
    EXPECT_EQ(page_rows(march), (QStringList{"3|1|||期初余额|100.00|2,900.00|0.00|贷|2,593.00"}));
}

// A parent with debit sub-accounts only, and a set started in February whose
// turnover before the start moves the balance once and counts in the year's
// sides.
TEST_F(MultiColumnTest, OneGroupAndALateStart) {
    // 测试费用 has a level of 0 and two debit sub-accounts, so there is no credit column.
    account("测试费用", "", "借", 0);
    account("测试费用\\办公费", "测试费用", "借", 1);
    account("测试费用\\差旅费", "测试费用", "借", 1);
    // 办公费's January year to date of 400, before the February start, becomes the opening of 400;
    // 250 for 差旅 brings the balance to 650.
    put("2015-1-31", 9999, "本年累计", "测试费用\\办公费", 400, 0);
    put("2015-2-3", 1, "差旅", "测试费用\\差旅费", 250, 0);
    put("2015-2-28", 9999, "本月合计", "测试费用\\差旅费", 250, 0);
    put("2015-2-28", 9999, "本年累计", "测试费用\\差旅费", 250, 0);
    put("2015-2-28", 9999, "本月合计", "测试费用\\办公费", 0, 0);
    put("2015-2-28", 9999, "本年累计", "测试费用\\办公费", 400, 0);
    books::MultiColumnRequest r = request("2015-2-1", "2015-2-28");
    r.account = "测试费用";
    const books::MultiColumnPage page = build_multi_column_ledger(c_, r);
    EXPECT_EQ(page.credit_headings, QStringList{});
    EXPECT_EQ(page.debit_headings, (QStringList{"办公费", "差旅费"}));
    // A month total of zero shows a plain 0.00, without the three lines.
    EXPECT_EQ(page_rows(page), (QStringList{
                                   "2|1|||期初余额|400.00|0.00|借|400.00",
                                   "2|3|记|1|差旅||250.00|借|650.00",
                                   "2|28|||本月合计|0.00|( 250.00\r\n-0.00 )\r\n250.00|借|650.00",
                                   "2|28|||本年累计|( 400.00\r\n-0.00 )\r\n400.00|( 250.00\r\n-0.00 )\r\n250.00|借|650.00",
                               }));
    // From January the brought-in row shows its own sides.
    r.start = date("2015-1-1");
    // Starting in January, the first row listed is that brought-in 本年累计 row, with its 400 in the
    // 办公费 column.
    EXPECT_EQ(page_rows(build_multi_column_ledger(c_, r)).first(),
              "1|31|||本年累计|( 400.00\r\n-0.00 )\r\n400.00|0.00|借|400.00");
}

// Worked for 甲 in February: January closed at 10 for 1000 (unit 100.00); 4 in for 480 and 6 out
// for 600 leave 8 at 880, a unit of 110.00. The total adds amounts only, 1050 + 490 − 600 = 940,
// and shows --- for quantities and units.
TEST_F(LedgerBooksTest, GoodsReport) {
    const QString a = QStringLiteral("库存商品\\甲"), b = QStringLiteral("库存商品\\乙"),
                  idle = QStringLiteral("库存商品\\丙"), odd = QStringLiteral("库存商品_x");
    putq("2015-1-1", 9999, "年初余额", a, 10, 1000, 0, 0);
    putq("2015-1-1", 9999, "年初余额", b, 5, 50, 0, 0);
    for (const QString& acc : {a, b, idle, odd}) {
        putq("2015-1-31", 9999, "本月合计", acc, 0, 0, 0, 0);
        putq("2015-1-31", 9999, "本年累计", acc, 0, 0, 0, 0);
    }
    putq("2015-2-28", 9999, "本月合计", a, 4, 480, 6, 600);
    putq("2015-2-28", 9999, "本年累计", a, 4, 480, 6, 600);
    putq("2015-2-28", 9999, "本月合计", b, 1, 10, 0, 0);
    putq("2014-2-28", 9999, "本年累计", b, 1, 10, 0, 0);  // matched by month alone
    putq("2015-2-28", 9999, "本月合计", idle, 0, 0, 0, 0);
    putq("2015-2-28", 9999, "本年累计", idle, 0, 0, 0, 0);

    books::GoodsRequest r{"库存商品", 2015, 1, false};
    const books::GoodsReport jan = build_goods_monthly_report(c_, r);
    r.month = 2;
    const books::GoodsReport feb = build_goods_monthly_report(c_, r);
    EXPECT_EQ(feb.title, "库存商品收发存月报表");
    EXPECT_EQ(feb.month_line, "2015年2月");
    QStringList rows;
    for (const auto& row : feb.rows) rows << row.join('|');
    // 丙 has no stock and no movement, so every cell after its name is empty.
    EXPECT_EQ(rows, (QStringList{"库存商品\\丙||||||||||",
                                 "库存商品\\甲|10.00|100.00|1,000.00|4.00|480.00|6.00|600.00|8.00|110.00|880.00",
                                 "库存商品\\乙|5.00|10.00|50.00|1.00|10.00|||6.00|10.00|60.00"}));
    EXPECT_EQ(feb.total.join('|'), "合  计|---|---|1,050.00|---|490.00|---|600.00|---|---|940.00");
    // Opening of February is January's closing.
    ASSERT_EQ(jan.rows.size(), 4u);  // 库存商品_x begins with the text too
    // The second January row's closing cells, from field 8 on, equal 甲's February opening.
    EXPECT_EQ(jan.rows[1].mid(8).join('|'), "10.00|100.00|1,000.00");

    r.hide_idle = true;
    const books::GoodsReport hidden = build_goods_monthly_report(c_, r);
    ASSERT_EQ(hidden.rows.size(), 2u) << "an idle item goes, one with stock stays";
    EXPECT_EQ(hidden.rows[0][0], a);
    // An item that sat in the warehouse all month is not idle: its stock
    // stays on the report and in the closing total.
    const QString held = QStringLiteral("库存商品\\丁");
    putq("2015-1-1", 9999, "年初余额", held, 3, 300, 0, 0);
    for (const char* end : {"2015-1-31", "2015-2-28"}) {
        putq(end, 9999, "本月合计", held, 0, 0, 0, 0);
        putq(end, 9999, "本年累计", held, 0, 0, 0, 0);
    }
    r.account = held;
    // 丁 moves nothing all month yet holds 3 at 300, so hide_idle keeps it, and its 300 enters the
    // opening and closing totals.
    const books::GoodsReport still = build_goods_monthly_report(c_, r);
    ASSERT_EQ(still.rows.size(), 1u);
    EXPECT_EQ(still.rows[0].join('|'), "库存商品\\丁|3.00|100.00|300.00|||||3.00|100.00|300.00");
    EXPECT_EQ(still.total.join('|'), "合  计|---|---|300.00|---|0.00|---|0.00|---|---|300.00");
    r.account = "库存商品";

    // Wildcards in the account text match only themselves.
    putq("2015-2-28", 9999, "本月合计", "库存X商品", 1, 1, 0, 0);
    r.account = "库存_商品";
    EXPECT_TRUE(build_goods_monthly_report(c_, r).rows.empty());
    r.account = "库存商品";

    r.month = 3;  // not closed
    // March has no 本月合计 rows, so no row is listed and every total is 0.00.
    const books::GoodsReport march = build_goods_monthly_report(c_, r);
    EXPECT_TRUE(march.rows.empty());
    EXPECT_EQ(march.total.join('|'), "合  计|---|---|0.00|---|0.00|---|0.00|---|---|0.00");
}

// An account text with a NUL (typed or pasted) would end the statement's
// text inside SQLite and raise the SQL error box: it names no account, so
// the books and searches built from typed account texts find nothing and
// run no statement with it.
TEST_F(LedgerBooksTest, AccountTextsWithANulFindNothingAndRaiseNoError) {
    putq("2015-1-1", 9999, "年初余额", kBank, 0, 1000, 0, 0);
    putq("2015-1-31", 9999, "本月合计", kBank, 0, 0, 0, 0);
    // A NUL inside the account text, between 银行存款 and x.
    const QString nul = QStringLiteral("银行存款") + QChar(0) + QStringLiteral("x");
    // The book kind case counts as finding nothing when it falls back to kThreeColumnBook; the
    // goods case also checks for an all-zero total.
    const struct {
        const char* what;
        std::function<bool()> finds_nothing;
    } cases[] = {
        {"aging search", [&] { return books::aging_leaf_accounts(c_, nul).isEmpty(); }},
        {"rows under an account", [&] { return books::read_rows_under(c_, nul, date("2015-1-1"), date("2015-12-31")).empty(); }},
        {"book kind", [&] { return books::decide_ledger_kind_for_account(c_, nul) == books::kThreeColumnBook; }},
        {"goods report",
         [&] {
             const books::GoodsReport r = books::build_goods_monthly_report(c_, {nul, 2015, 1, false});
             return r.rows.empty() && r.total.join('|') == "合  计|---|---|0.00|---|0.00|---|0.00|---|---|0.00";
         }},
    };
    // The SQL error text is cleared before each search and must still be empty after it.
    for (const auto& c : cases) {
        platform::db::clear_sql_error_text();
        EXPECT_TRUE(c.finds_nothing()) << c.what;
        EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty())
            << c.what << ": " << platform::db::last_sql_error_text().toStdString();
    }
    // The same searches without the NUL find the account.
    EXPECT_FALSE(books::aging_leaf_accounts(c_, QStringLiteral("银行存款")).isEmpty());
    // The opening row and the month total row of 银行存款\工商银行 fall within the year's range.
    EXPECT_EQ(books::read_rows_under(c_, QStringLiteral("银行存款"), date("2015-1-1"), date("2015-12-31")).size(), 2u);
}

}  // namespace
