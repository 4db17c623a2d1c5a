// The line rules without a window: the edit guard, an account's movement in
// the month, quantity accounts and the moving average cost, the amount rules,
// the quantity dialogs' arithmetic, attachments and moving lines.
#include <gtest/gtest.h>

#include "voucher_fixture.h"
#include "vouchers/voucher_lines.h"

using namespace vouchers;

namespace {

// Helpers below write rows through the fixture's exec, while the functions under test read them
// back through `window`, the fixture's own second connection.
class VoucherLinesTest : public testsupport::VoucherBooksTest {
protected:
    // A stored page whose lines carry quantities: {account, debit, credit, quantity}.
    struct QtyLine {
        QString account;
        double debit = 0, credit = 0, quantity = 0;
    };
    // Mirrors store_page, but fixes page 1 of 1 with unmarked audit and posting and adds a 数量n
    // column per line. Columns and values grow in step, so two lines give 7 + 2×5 = 17 columns for
    // 17 values.
    void store_quantity_page(const QString& iso_day, int number, const std::vector<QtyLine>& lines) {
        QStringList cols{"月编号", "日期", "页号", "总页号", "审核", "登账", "编制"};
        QVariantList values{number, iso_day, 1, 1, "-", "-", "张三"};
        for (size_t i = 0; i < lines.size(); ++i) {
            const QString n = QString::number(i + 1);
            cols << "摘要" + n << "科目" + n << "借方金额" + n << "贷方金额" + n << "数量" + n;
            values << "摘要" << lines[i].account << lines[i].debit << lines[i].credit << lines[i].quantity;
        }
        // One "?" per value keeps the placeholders equal to the bound values. Binding also lets
        // names holding a quote, as in QuantityKinds, go in unchanged.
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) marks << "?";
        exec(QStringLiteral("insert into 凭证库(%1) values(%2)").arg(cols.join(','), marks.join(',')), values);
    }
    // The account gets a debit normal balance; `quantities` sets the 数量 flag that
    // account_quantity_kind reads.
    void add_account(const QString& name, const QString& kind, bool quantities, const QString& parent = {}) {
        exec("insert into 会计科目(科目名称, 上级科目, 科目分类, 余额方向, 数量) values(?, ?, ?, '借', ?)",
             {name, parent, kind, quantities});
    }
    // An opening balance row with direction, amount and quantity, which MovingAverageUnitCost
    // starts its average from.
    void set_balance(const QString& account, const QString& direction, double amount, double quantity) {
        exec("insert into 科目余额表(科目, 方向, 余额, 数量) values(?, ?, ?, ?)", {account, direction, amount, quantity});
    }
};

}  // namespace

// The cases pin the rules. An empty preparer gives kNoVoucherText whatever the auditor. With a
// preparer, an auditor of "-" or empty gives kEditable, and any other name gives kAuditedText.
TEST(VoucherEditVerdict, ThreeTexts) {
    struct Case {
        const char* preparer;
        const char* auditor;
        // Held by reference, so the table names the shared constants rather than spelling out
        // their texts.
        const QString& verdict;
    } cases[] = {
        {"", "-", kNoVoucherText},     {"", "李四", kNoVoucherText}, {"张三", "李四", kAuditedText},
        {"张三", "-", kEditable},      {"张三", "", kEditable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voucher_edit_verdict(c.preparer, c.auditor), c.verdict) << c.preparer << "/" << c.auditor;
}

// account_period_turnover returns "account|quantity|debit|credit" for the period, with the amounts
// at two decimals. turnover_labels splits that text into four captions and a shown flag for each;
// the table fixes the flags for debit-only, two-sided, credit-only and untouched accounts.
TEST_F(VoucherLinesTest, TurnoverOfTheMonthAndItsLabels) {
    // March: 库存现金 debited 300 and 200 (lines 1 and 7), 银行存款 both sides,
    // 应收账款 credited only; April and February do not count.
    store_page("2015-03-02", 1, 1, 1, {{"库存现金", 300, 0}, {"银行存款", 0, 300}});
    std::vector<testsupport::StoredLine> seven(6, {"管理费用", 0, 0});
    seven.push_back({"库存现金", 200, 0});
    store_page("2015-03-31", 2, 1, 1, seven, "李四", "王五");
    store_page("2015-03-10", 3, 1, 1, {{"银行存款", 50.5, 0}, {"应收账款", 0, 50.5}});
    // These pages reuse voucher number 1 with 999s, and the expected 500.00 and 0.00 show they are
    // left out by date, not by number.
    store_page("2015-04-01", 1, 1, 1, {{"库存现金", 999, 0}, {"应收账款", 999, 0}});
    store_page("2015-02-28", 1, 1, 1, {{"库存现金", 0, 999}});
    struct Case {
        const char* account;
        const char* text;
        std::array<bool, 4> shown;
    } cases[] = {
        {"库存现金", "库存现金|0|500.00|0.00", {true, true, true, false}},
        {"银行存款", "银行存款|0|50.50|300.00", {true, false, true, true}},
        {"应收账款", "应收账款|0|0.00|50.50", {true, true, false, true}},
        {"实收资本", "实收资本|0|0.00|0.00", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        const QString text = account_period_turnover(window, c.account, g_current_period);
        EXPECT_EQ(text, c.text);
        const TurnoverLabels l = turnover_labels(text);
        EXPECT_EQ(l.shown, c.shown) << c.account;
    }
    // The captions put a label before each part. The "|" case below shows the three numbers are
    // split off from the right, so whatever remains, pipes included, is the account name.
    const TurnoverLabels cash = turnover_labels(account_period_turnover(window, "库存现金", g_current_period));
    EXPECT_EQ(cash.captions, (std::array<QString, 4>{"科目:库存现金", "数量:0", "本期借方发生:500.00",
                                                      "本期贷方发生:0.00"}));
    // A name holding "|" keeps it.
    EXPECT_EQ(turnover_labels("甲|乙|3|1.00|0.00").captions[0], "科目:甲|乙");
}

// Quantities of both sides add, 10 + 4 = 14, while the amounts stay per side at 100.00 and 40.00.
TEST_F(VoucherLinesTest, TurnoverSumsQuantitiesOfBothSides) {
    add_account("原材料\\钢板", "资产类", true, "原材料");
    store_quantity_page("2015-03-03", 1, {{"原材料\\钢板", 100, 0, 10}, {"原材料\\钢板", 0, 40, 4}});
    EXPECT_EQ(account_period_turnover(window, "原材料\\钢板", g_current_period), "原材料\\钢板|14|100.00|40.00");
}

// The cases give 1 for a quantity 资产类 account and 2 for a quantity 损益类 one. An account without
// quantities, or one missing from 会计科目, gives 3. The quote in the first name checks that the
// lookup copes with it.
TEST_F(VoucherLinesTest, QuantityKinds) {
    add_account("库存商品\\甲'品", "资产类", true, "库存商品");
    add_account("主营业务收入\\甲品", "损益类", true, "主营业务收入");
    struct Case {
        const char* account;
        int kind;
    } cases[] = {{"库存商品\\甲'品", 1}, {"主营业务收入\\甲品", 2}, {"库存现金", 3}, {"没有的科目", 3}};
    for (const auto& c : cases) EXPECT_EQ(account_quantity_kind(window, c.account), c.kind) << c.account;
}

TEST_F(VoucherLinesTest, MovingAverageUnitCost) {
    const QString stock = "库存商品\\甲品";
    struct Case {
        const char* name;
        const char* direction;
        std::vector<std::pair<int, std::vector<QtyLine>>> vouchers;  // number, lines; all in March
        double cost, on_hand;
    };
    // Each case starts from 1000 for 10 units (100 each) plus March vouchers. For "receipt", (1000
    // + 1200) / (10 + 10) = 110 with 20 on hand; for "issue", 500 / 5 stays 100. Lines with no
    // amount are ignored despite quantity 7. A 贷 balance is negated: (−1000 + 3000) / (−10 + 20) =
    // 200. With nothing left, the result is 0 rather than a division by zero.
    const std::vector<Case> cases = {
        {"receipt", "借", {{1, {{stock, 1200, 0, 10}}}}, 110, 20},
        {"issue", "借", {{1, {{stock, 0, 500, 5}}}}, 100, 5},
        {"zero line ignored", "借", {{1, {{"库存现金", 10, 0, 0}, {stock, 0, 0, 7}}}}, 100, 10},
        {"shown and later vouchers excluded", "借", {{3, {{stock, 1200, 0, 10}}}, {4, {{stock, 0, 500, 5}}}}, 100, 10},
        {"credit balance negated", "贷", {{1, {{stock, 3000, 0, 20}}}}, 200, 10},
        {"nothing on hand", "借", {{1, {{stock, 0, 1000, 10}}}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from 凭证库");
        exec("delete from 科目余额表");
        set_balance(stock, c.direction, 1000, 10);
        for (const auto& [number, lines] : c.vouchers) store_quantity_page("2015-03-05", number, lines);
        // February and April pages use the same number and account, and their 900/9 must not
        // change the result.
        store_quantity_page("2015-02-05", 1, {{stock, 0, 900, 9}});  // another month
        store_quantity_page("2015-04-05", 1, {{stock, 0, 900, 9}});
        // The last argument is the voucher on show. Only lower numbers count, so with 3 here
        // vouchers 3 and 4 are left out, as the "shown and later" case checks.
        const MovingAverage m = moving_average_unit_cost(window, stock, g_current_period, 3);
        EXPECT_DOUBLE_EQ(m.unit_cost, c.cost);
        EXPECT_DOUBLE_EQ(m.on_hand, c.on_hand);
    }
    // No balance row: from zero.
    exec("delete from 科目余额表");
    exec("delete from 凭证库");
    store_quantity_page("2015-03-05", 1, {{stock, 50, 0, 4}});
    // With no balance row, the average starts from zero: 50 / 4 = 12.5 with 4 on hand. Voucher 1
    // counts because 2 is passed.
    const MovingAverage fresh = moving_average_unit_cost(window, stock, g_current_period, 2);
    EXPECT_DOUBLE_EQ(fresh.unit_cost, 12.5);
    EXPECT_DOUBLE_EQ(fresh.on_hand, 4);
}

// Rounding goes to two places with halves up, so "1.005" gives "1.01" where plain printf rounding
// of the double gives 1.00. A leading number is kept ("12a"), text without one becomes "0.00",
// empty stays empty, and exponents are read.
TEST(VoucherAmountRules, LeavingACell) {
    const char* cases[][2] = {{"12", "12.00"},   {"12.5", "12.50"}, {"12.345", "12.35"}, {"1.005", "1.01"},
                              {"-3", "-3.00"},   {"", ""},          {"abc", "0.00"},     {"12a", "12.00"},
                              {"0.1", "0.10"},   {"1e3", "1000.00"}};
    for (const auto& c : cases) EXPECT_EQ(amount_text_on_leaving(c[0]), c[1]) << c[0];
}

TEST(VoucherAmountRules, TypedCharactersAndTheEqualsSign) {
    // Only the last character is judged. A digit, ".", "-" or "=" passes, and so does empty text,
    // so "1a2" passes. A trailing letter, space, full-width digit or comma fails.
    for (const char* ok : {"", "12", "12.", "-", "=", "1a2", " ="}) EXPECT_TRUE(amount_last_character_ok(ok)) << ok;
    for (const char* bad : {"12a", "1 ", "１２", "12,"}) EXPECT_FALSE(amount_last_character_ok(bad)) << bad;
    // "=" with only spaces around it asks for the opposite total; "=1" does not.
    EXPECT_TRUE(asks_opposite_total(" = "));
    EXPECT_FALSE(asks_opposite_total("=1"));
    EXPECT_EQ(costing_label_text(1, true), "本年度你选用了：移动加权平均法");
    EXPECT_EQ(costing_label_text(2, false), "本年度你采用了：月末一次加权平均法");
}

TEST(VoucherQuantityArithmetic, IssuePricesAndMismatch) {
    // Products and quotients drop trailing zeros. 10 / 3 keeps four decimals, and 3 × 3.335 =
    // 10.005 shows as 10.01.
    EXPECT_EQ(issue_amount_text(4, 12.5), "50");
    EXPECT_EQ(issue_quantity_text(60, 12.5), "4.8");
    EXPECT_EQ(issue_quantity_text(10, 3), "3.3333");
    EXPECT_EQ(issue_amount_text(3, 3.335), "10.01");
    // 4 × 12.5 = 50. An amount of 50.8 passes, while 51.5 and 48.5 report product minus amount:
    // −1.5 and 1.5.
    EXPECT_EQ(issue_mismatch_text(4, 12.5, 50.8), "");
    EXPECT_EQ(issue_mismatch_text(4, 12.5, 51.5), "数量×单价≠金额,差额= -1.5");
    EXPECT_EQ(issue_mismatch_text(4, 12.5, 48.5), "数量×单价≠金额,差额= 1.5");
}

// The opening text divides amount by quantity (100 / 3 gives 33.33333333333). It says 不需录单价 when
// the quantity is empty, zero or not a number, and "0" when the amount is zero or empty. The typed
// text rounds to the given decimals, and in every case without a usable quantity or amount it
// returns the old text unchanged.
TEST(VoucherQuantityArithmetic, UnitPriceTexts) {
    struct Case {
        const char *quantity, *amount, *opening, *typed;
    } cases[] = {
        {"3", "100", "33.33333333333", "33.33"}, {"5", "12.5", "2.5", "2.5"},  {"0", "100", "不需录单价", "旧"},
        {"", "100", "不需录单价", "旧"},          {"0.0", "100", "不需录单价", "旧"}, {"abc", "100", "不需录单价", "旧"},
        {"4", "0", "0", "旧"},                    {"4", "", "0", "旧"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opening_unit_price_text(c.quantity, c.amount), c.opening) << c.quantity << " " << c.amount;
        EXPECT_EQ(typed_unit_price_text(c.quantity, c.amount, 2, "旧"), c.typed) << c.quantity << " " << c.amount;
    }
    // Zero paired with a positive counts as the same direction; opposite signs do not.
    EXPECT_TRUE(same_direction(0, 100));
    EXPECT_TRUE(same_direction(-2, -100));
    EXPECT_FALSE(same_direction(-2, 100));
}

TEST(VoucherAttachments, CountFromText) {
    // A leading number is read and its fraction dropped: "2.9" gives 2, "1,234" stops at the comma
    // and gives 1, and empty or non-numeric text gives 0.
    const std::pair<const char*, qint64> cases[] = {{"3", 3}, {"2.9", 2}, {"-1", -1}, {"", 0}, {"1,234", 1}, {"x", 0}};
    for (const auto& [text, count] : cases) EXPECT_EQ(attachment_count_from_text(text), count) << text;
}

namespace {
// Fills the first `filled` lines with 摘要n, 科目n, debit n, an empty credit and quantity "0"; the
// rest stay default.
Lines numbered(int filled) {
    Lines l;
    for (int i = 0; i < filled; ++i) {
        const QString n = QString::number(i + 1);
        l[i] = {"摘要" + n, "科目" + n, n, "", "0"};
    }
    return l;
}
// All seven accounts are joined, blanks included, so five filled lines read "科目1,…,科目5,,".
QString accounts_of(const Lines& l) {
    QStringList out;
    for (const auto& line : l) out << line.account;
    return out.join(',');
}
}  // namespace

// A summary is carried into line k (1-based) from the line above only when k > 1, the line above
// is not blank and line k has none of its own. The text is copied untrimmed.
TEST(VoucherLineMoves, SummaryCarriedDown) {
    Lines l;
    l[0].summary = "收货款";
    l[2].summary = "  ";
    l[3].summary = "已有";
    QString out;
    EXPECT_FALSE(carried_summary(l, 1, out));
    EXPECT_TRUE(carried_summary(l, 2, out));
    EXPECT_EQ(out, "收货款");
    EXPECT_FALSE(carried_summary(l, 3, out)) << "the line above is blank";
    EXPECT_FALSE(carried_summary(l, 4, out)) << "a filled line keeps its own";
    l[0].summary = " 带空格 ";
    EXPECT_TRUE(carried_summary(l, 2, out));
    EXPECT_EQ(out, " 带空格 ") << "untrimmed";
}

TEST(VoucherLineMoves, InsertAndDelete) {
    struct Case {
        const char* name;
        Lines lines;
        int selected;
        InsertOutcome outcome;
        const char* after;
    };
    Lines account_only = numbered(6);
    account_only[6].account = "科目7";
    Lines summary_only = numbered(5);
    summary_only[6].summary = "摘要";
    const std::vector<Case> inserts = {
        {"line 3", numbered(5), 3, InsertOutcome::inserted, "科目1,科目2,,科目3,科目4,科目5,"},
        {"line 1", numbered(6), 1, InsertOutcome::inserted, ",科目1,科目2,科目3,科目4,科目5,科目6"},
        {"none selected", numbered(5), 0, InsertOutcome::nothing, "科目1,科目2,科目3,科目4,科目5,,"},
        {"line 7 selected", numbered(5), 7, InsertOutcome::nothing, "科目1,科目2,科目3,科目4,科目5,,"},
        {"line 7 full", numbered(7), 3, InsertOutcome::last_line_full, "科目1,科目2,科目3,科目4,科目5,科目6,科目7"},
        {"line 7 holds an account", account_only, 3, InsertOutcome::last_line_full,
         "科目1,科目2,科目3,科目4,科目5,科目6,科目7"},
        {"line 7 holds a summary", summary_only, 0, InsertOutcome::last_line_full, "科目1,科目2,科目3,科目4,科目5,,"},
    };
    // Copied, because insert_line_above changes the lines in place.
    for (auto c : inserts) {
        EXPECT_EQ(insert_line_above(c.lines, c.selected), c.outcome) << c.name;
        EXPECT_EQ(accounts_of(c.lines), c.after) << c.name;
    }
    Lines inserted = numbered(5);
    insert_line_above(inserted, 3);
    EXPECT_EQ(inserted[2], LineTexts{});
    EXPECT_EQ(inserted[3], (LineTexts{"摘要3", "科目3", "3", "", "0"})) << "all five cells move";

    const std::pair<int, const char*> deletes[] = {
        {3, "科目1,科目2,科目4,科目5,,,"}, {7, "科目1,科目2,科目3,科目4,科目5,,"}, {0, "科目1,科目2,科目3,科目4,科目5,,"}};
    for (const auto& [k, after] : deletes) {
        Lines l = numbered(5);
        EXPECT_EQ(delete_line(l, k), k != 0);
        EXPECT_EQ(accounts_of(l), after) << k;
    }
    Lines full = numbered(7);
    delete_line(full, 7);
    EXPECT_EQ(full[6], LineTexts{});
}

// The picked day goes into the text's own year and month when the flag is false. When it is true,
// the day goes into the period's month, which also fills an empty text; with false, an empty text
// stays empty.
TEST(VoucherDateCell, DayPicked) {
    OleDate march = 0;
    platform::text::ole_from_ymd(2015, 3, 1, march);
    EXPECT_EQ(date_text_with_day("2014年5月3日", false, march, 20), "2014年5月20日");
    EXPECT_EQ(date_text_with_day("2014年5月3日", true, march, 20), "2015年3月20日");
    EXPECT_EQ(date_text_with_day("", true, march, 7), "2015年3月7日");
    EXPECT_EQ(date_text_with_day("", false, march, 7), "");
}
