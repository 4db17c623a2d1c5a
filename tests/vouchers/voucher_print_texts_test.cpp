// What a printed or exported voucher page shows, without windows.
#include <gtest/gtest.h>

#include "vouchers/voucher_print_texts.h"

using namespace vouchers;

namespace {

// Returns the date as ole_from_ymd left it, starting from 0.
OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

// Voucher 7 of 2024年2月10日, page 3 of 3: a debit line with a quantity, a
// credit line with a quantity, the totals.
PageTexts sample_page() {
    PageTexts p;
    p.date = "2024年2月10日";
    p.number = "7";
    p.page = 3;
    p.page_count = 3;
    p.lines[0] = {"购入材料", "原材料\\甲", "1234.5", "", "3"};
    p.lines[1] = {"付款", "银行存款", "", "1234.50", "2"};
    p.lines[2] = {"零数量", "库存商品", "10", "", "0"};
    p.debit_total = "1234.5";
    p.credit_total = "1234.50";
    p.attachments = "2";
    p.preparer = "张三";
    p.auditor = "李四";
    p.poster = "-";
    return p;
}

}  // namespace

// Only text starting with "[" and ending with "]" gives a name, possibly empty. A leading space or
// a missing bracket gives nullopt.
TEST(VoucherPrintTexts, PlaceholderNames) {
    EXPECT_EQ(placeholder_name("[摘要1]"), QString("摘要1"));
    EXPECT_EQ(placeholder_name("[]"), QString(""));
    EXPECT_EQ(placeholder_name("[摘要1"), std::nullopt);
    EXPECT_EQ(placeholder_name(" [摘要1]"), std::nullopt);
    EXPECT_EQ(placeholder_name("["), std::nullopt);
    EXPECT_EQ(placeholder_name("摘要"), std::nullopt);
}

TEST(VoucherPrintTexts, EachPlaceholderTakesItsText) {
    const PageTexts p = sample_page();
    const VoucherPrintContext ctx{"测试公司", 2, "0", day(2024, 3, 5)};
    // Amounts get thousands separators and the context's 2 decimals, and totals get ￥. A debit
    // line's quantity fills 数量n and a credit line's fills 数量n2. 合计 spells the total in capitals.
    // Unfilled lines and unknown names such as 数量13 give "".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"单位", "核算单位：测试公司"},
        {"日期", " 2024年2月10日"},
        {"编号", "第 7 号"},
        {"附件数", "2"},
        {"编制", "张三"},
        {"审核", "李四"},
        {"登账", "-"},
        {"页号", "3/3"},
        {"摘要1", "购入材料"},
        {"科目1", "原材料\\甲"},
        {"借方金额1", "1,234.50"},
        {"贷方金额1", ""},
        {"贷方金额2", "1,234.50"},
        {"借方金额3", "10.00"},
        {"数量1", "3"},    // a debit line's quantity
        {"数量12", ""},
        {"数量2", ""},     // a credit line's quantity goes to the second column
        {"数量22", "2"},
        {"数量3", ""},     // "0" is no quantity
        {"数量32", ""},
        {"借方合计", "￥1,234.50"},
        {"贷方合计", "￥1,234.50"},
        {"合计", "壹仟贰佰叁拾肆元伍角"},
        {"打印日期", "2024.3.5"},
        {"备注", ""},
        {"摘要8", ""},
        {"数量82", ""},
        {"数量13", ""},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(voucher_placeholder_text(name, p, ctx), QString(text)) << name;
}

TEST(VoucherPrintTexts, PageNumberTotalsAndPrintDateCases) {
    PageTexts p = sample_page();
    VoucherPrintContext ctx{"测试公司", 3, "1", day(2024, 3, 5)};
    // The last day of the voucher's month, a leap February.
    EXPECT_EQ(voucher_placeholder_text("打印日期", p, ctx), "2024.2.29");
    ctx.period_end_date = "真";
    EXPECT_EQ(voucher_placeholder_text("打印日期", p, ctx), "");
    // The set's decimals.
    EXPECT_EQ(voucher_placeholder_text("借方金额1", p, ctx), "1,234.500");

    // One page of one: no page number; the first page of three: no totals.
    p.page = p.page_count = 1;
    // One page of one hides the page number.
    EXPECT_EQ(voucher_placeholder_text("页号", p, ctx), "");
    p.page_count = 3;
    p.debit_total.clear();
    p.credit_total.clear();
    EXPECT_EQ(voucher_placeholder_text("页号", p, ctx), "1/3");
    for (const char* name : {"借方合计", "贷方合计", "合计"}) EXPECT_EQ(voucher_placeholder_text(name, p, ctx), "") << name;
    // Capitals need both totals.
    p.credit_total = "5";
    // Capitals need both totals, so a credit total alone gives "" and both at "5" give 伍元整.
    EXPECT_EQ(voucher_placeholder_text("合计", p, ctx), "");
    p.debit_total = "5";
    EXPECT_EQ(voucher_placeholder_text("合计", p, ctx), "伍元整");
}

// The one-page name has spaces around the number; the other two do not.
TEST(VoucherPrintTexts, JobNames) {
    EXPECT_EQ(one_page_job_name("7"), "第 7 号凭证");
    EXPECT_EQ(page_job_name("7", 2, 3), "第7号凭证 第2-3页");
    EXPECT_EQ(a4_job_name("7"), "第7号凭证");
}

// The folder comes from year and month of the voucher's date, not the print date. A base with or
// without a trailing slash gives the same path, and the file is <number>号<page>.xlsx. An empty
// date, or a number such as "../5", gives no path.
TEST(VoucherPrintTexts, ExportPathPerMonthOfTheVouchersOwnDate) {
    PageTexts p = sample_page();
    p.date = "2014年10月7日";
    p.number = "5";
    p.page = 1;
    for (const QString folder : {"/srv/凭证/", "/srv/凭证"}) {
        const auto path = voucher_export_path(folder, p);
        ASSERT_TRUE(path) << folder.toStdString();
        EXPECT_EQ(path->folder, "/srv/凭证/2014年10月");
        EXPECT_EQ(path->file, "/srv/凭证/2014年10月/5号1.xlsx");
    }
    p.date = "";
    EXPECT_FALSE(voucher_export_path("/srv/", p));
    p.date = "2014年10月7日";
    p.number = "../5";
    EXPECT_FALSE(voucher_export_path("/srv/", p));
}

// Each line takes two rows from row 4: summary, account and quantity on the first, amounts in f
// and g on the second. The quantity sits in f for a debit and g for a credit, and a debit of
// "0.00" counts as none. Row 2 is the header, row 18 the totals and row 19 the signatures.
TEST(VoucherPrintTexts, ExportCellsPutTheQuantityBesideItsAmount) {
    PageTexts p = sample_page();
    p.number = "5";
    p.page = 1;
    p.page_count = 2;
    p.lines[1] = {"付款", "银行存款", "0.00", "150.00", "4"};  // debit 0.00: the quantity goes to g
    p.lines[2] = {"无金额", "库存商品", "", "", "9"};          // no amount: no quantity cell
    p.debit_total.clear();
    p.credit_total.clear();
    std::map<QString, QString> cells;
    QStringList order;
    for (const ExportCell& c : voucher_export_cells(p, "单位：测试公司")) {
        // Each address may appear once; a repeat would overwrite an earlier cell.
        EXPECT_FALSE(cells.count(c.cell)) << c.cell.toStdString() << " written twice";
        cells[c.cell] = c.text;
        order << c.cell;
    }
    EXPECT_EQ(cells["b2"], "单位：测试公司");
    EXPECT_EQ(cells["d2"], "2024年2月10日");
    EXPECT_EQ(cells["g2"], "编号：5      1/2页");
    EXPECT_EQ(cells["b4"], "购入材料");
    EXPECT_EQ(cells["c4"], "原材料\\甲");
    EXPECT_EQ(cells["f4"], "3");
    EXPECT_EQ(cells.count("g4"), 0u);
    EXPECT_EQ(cells["g6"], "4");
    EXPECT_EQ(cells.count("f6"), 0u);
    EXPECT_EQ(cells.count("f8") + cells.count("g8"), 0u);
    EXPECT_EQ(cells["f5"], "1234.5");
    EXPECT_EQ(cells["f7"], "0.00");
    EXPECT_EQ(cells["g7"], "150.00");
    EXPECT_EQ(cells["f17"], "");
    EXPECT_EQ(cells["f18"], "");
    EXPECT_EQ(cells["g18"], "");
    EXPECT_EQ(cells["b19"], "制单：张三");
    EXPECT_EQ(cells["c19"], "审核：李四");
    EXPECT_EQ(cells["f19"], "记账：-");
    EXPECT_EQ(cells["g19"], "附件张数：2");
    EXPECT_EQ(order.mid(0, 4), (QStringList{"b2", "d2", "g2", "b4"}));
    EXPECT_EQ(order.back(), "g19");
}
