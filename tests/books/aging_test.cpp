// The aging analysis over a chain of year folders: ages and buckets, the
// first-in-first-out settlement, the chain's opening rows, typed texts and
// an unreadable year.
#include <QFile>

#include "aging_books.h"
#include "books/account_statement.h"
#include "books/aging.h"
#include "platform/text/dates.h"

namespace {

using namespace agingbooks;
using books::Side;

const QString kCustomer = QStringLiteral("应收账款\\甲公司");
const QString kSupplier = QStringLiteral("应付账款\\乙公司");

class AgingTest : public AgingBooks {
protected:
    // Rebuilds 账龄分析表 for the typed text and side as of the fixed today, then builds its summary;
    // the summary is built only when the rebuild succeeds.
    bool analyse(const QString& typed, Side side) {
        return books::rebuild_aging_table(c_, chain(), typed, side, platform::text::today()).ok &&
               books::build_aging_summary(c_);
    }
};

// make_chain's default today is 2015-12-31, so a debt dated this way is exactly `days` days old.
QString day_before(int days) {  // the date `days` before 2015-12-31
    return QDate(2015, 12, 31).addDays(-days).toString(Qt::ISODate);
}

TEST_F(AgingTest, AgesLandInTheirBucketsAndAddUpToTheTotal) {
    make_chain(2015, 2015);
    add_account(kCustomer, "借");
    // Pairs of ages on each side of 30, 90, 180, 270 and 360 days, plus -2 for a debt dated after
    // today; debt i is posted for 100 × (i + 1).
    const std::vector<int> ages = {30, 31, 90, 91, 180, 181, 270, 271, 360, 361, -2};
    for (size_t i = 0; i < ages.size(); ++i)
        post(2015, day_before(ages[i]), int(i + 1), QStringLiteral("赊销%1").arg(ages[i]), kCustomer, 100.0 * (i + 1), 0);
    ASSERT_TRUE(analyse(QStringLiteral("应收账款"), Side::debit));

    // Oldest first; the future debt last.
    QStringList days;
    for (const QString& row : open_debts()) days << row.section('|', 5);
    EXPECT_EQ(days, (QStringList{"361", "360", "271", "270", "181", "180", "91", "90", "31", "30", "-2"}));

    const auto summary = books::read_aging_summary(c_);
    ASSERT_EQ(summary.size(), 1u);
    // Amount of the debt of age index i is 100 × (i + 1).
    const double expected[6] = {100 + 1100, 200 + 300, 400 + 500, 600 + 700, 800 + 900, 1000};
    double sum = 0;
    for (int b = 0; b < 6; ++b) {
        EXPECT_DOUBLE_EQ(summary[0].buckets[b], expected[b]) << "bucket " << b;
        sum += summary[0].buckets[b];
    }
    // 100 × (1 + 2 + … + 11) = 6600, with every debt still fully open.
    EXPECT_DOUBLE_EQ(summary[0].total, 6600);
    EXPECT_DOUBLE_EQ(sum, summary[0].total);
}

// Each case: rows of one account (date, debit, credit) and the open debts left.
struct SettleCase {
    const char* name;
    // Selects the supplier and the credit side instead of the customer and the debit side.
    bool payable;
    std::vector<std::tuple<const char*, double, double>> rows;
    QStringList open;  // "date|open"
};

TEST_F(AgingTest, RepaymentsSettleTheOldestDebtsFirst) {
    // Worked, fourth case: 100 is owed and 150 repaid, so 50 is paid ahead; the next debt of 80 is
    // cut to 30 and the one of 40 stays whole. Last case: the payable's 130 against 100 leaves 30
    // ahead, which cuts the new 100 to 70.
    const std::vector<SettleCase> cases = {
        {"a small repayment leaves the rest of the oldest debt and every younger one",
         false,
         {{"2015-01-10", 100, 0}, {"2015-02-10", 200, 0}, {"2015-03-10", 300, 0}, {"2015-04-10", 0, 60}},
         {"2015-01-10|40.00", "2015-02-10|200.00", "2015-03-10|300.00"}},
        {"a repayment beyond the oldest debt cuts into the next",
         false,
         {{"2015-01-10", 100, 0}, {"2015-02-10", 200, 0}, {"2015-03-10", 300, 0}, {"2015-04-10", 0, 150}},
         {"2015-02-10|150.00", "2015-03-10|300.00"}},
        {"repayments covering everything leave nothing",
         false,
         {{"2015-01-10", 100, 0}, {"2015-02-10", 200, 0}, {"2015-03-10", 0, 250}, {"2015-04-10", 0, 50}},
         {}},
        {"an overpayment reduces the oldest of the new debts",
         false,
         {{"2015-01-10", 100, 0}, {"2015-02-10", 0, 150}, {"2015-03-10", 80, 0}, {"2015-04-10", 40, 0}},
         {"2015-03-10|30.00", "2015-04-10|40.00"}},
        {"a debt settled to zero and a new one after it",
         false,
         {{"2015-01-10", 100, 0}, {"2015-02-10", 0, 100}, {"2015-05-10", 70, 0}},
         {"2015-05-10|70.00"}},
        {"a payable: credits are debts, debits repayments",
         true,
         {{"2015-01-10", 0, 500}, {"2015-02-10", 200, 0}, {"2015-03-10", 0, 100}},
         {"2015-01-10|300.00", "2015-03-10|100.00"}},
        {"a payable overpaid, then owed again",
         true,
         {{"2015-01-10", 0, 100}, {"2015-02-10", 130, 0}, {"2015-03-10", 0, 100}},
         {"2015-03-10|70.00"}},
    };
    make_chain(2015, 2015);
    add_account(kCustomer, "借");
    add_account(kSupplier, "贷");
    for (const SettleCase& k : cases) {
        // Each case starts from an empty 明细账 on the same chain and accounts.
        ASSERT_TRUE(c_.execute("delete from 明细账"));
        const QString account = k.payable ? kSupplier : kCustomer;
        int number = 0;
        for (const auto& [date, debit, credit] : k.rows) post(2015, date, ++number, "往来", account, debit, credit);
        ASSERT_TRUE(analyse(k.payable ? QStringLiteral("应付账款") : QStringLiteral("应收账款"),
                            k.payable ? Side::credit : Side::debit))
            << k.name;
        QStringList open;
        // Keeps the date and the open amount (fields 0 and 4) and sorts them, so the comparison
        // does not depend on row order.
        for (const QString& row : open_debts()) open << row.section('|', 0, 0) + '|' + row.section('|', 4, 4);
        open.sort();
        EXPECT_EQ(open, k.open) << k.name;
        // There is one summary row while anything stays open, and none once every debt is settled.
        EXPECT_EQ(books::read_aging_summary(c_).size(), k.open.isEmpty() ? 0u : 1u) << k.name;
    }
}

// A debt of the first year is aged from its own date; the first year's
// opening row takes part, the second year's never.
TEST_F(AgingTest, TheChainIsReadFromTheFirstYearsOpeningOn) {
    // Today is 2015-06-30. Worked: the receipt of 300 settles the 2014 opening first, leaving 700
    // of it and all 500 of the sale. The 本月合计 and 结转下年 rows settle nothing. Ages: 2014-01-01 is
    // 365 + 180 = 545 days back, 2014-06-01 is 394 and 2015-03-01 is 121.
    make_chain(2014, 2015, "2015-06-30");
    add_account(kCustomer, "借");
    post(2014, "2014-01-01", 0, "年初余额", kCustomer, 1000, 0);
    post(2014, "2014-06-01", 3, "赊销", kCustomer, 500, 0);
    post(2014, "2014-07-01", 4, "收款", kCustomer, 0, 300);
    post(2014, "2014-07-31", 9999, "本月合计", kCustomer, 500, 300);
    post(2014, "2014-12-31", 9999, "结转下年", kCustomer, 0, 1200);
    post(2015, "2015-01-01", 0, "年初余额", kCustomer, 1200, 0);  // repeats 2014: never read
    post(2015, "2015-03-01", 7, "赊销", kCustomer, 200, 0);
    ASSERT_TRUE(analyse(QStringLiteral("应收账款"), Side::debit));
    EXPECT_EQ(open_debts(), (QStringList{"2014-01-01|9999|年初余额|应收账款\\甲公司|700.00|545",
                                         "2014-06-01|3|赊销|应收账款\\甲公司|500.00|394",
                                         "2015-03-01|7|赊销|应收账款\\甲公司|200.00|121"}));
    // The opening row's age gets the "> " prefix and a sale's age does not; number 9999 is shown
    // as an empty text.
    EXPECT_EQ(books::age_text("年初余额", 545), "> 545 天");
    EXPECT_EQ(books::age_text("赊销", 394), "394 天");
    EXPECT_EQ(books::voucher_number_text(9999), "");
}

// A first year started in November brings January to October in as one
// "本年累计" row before its start: its debts are the oldest after the
// opening, its repayments settle the opening first; the year-to-date rows
// of closed months never count. The same for a supplier on the credit side.
TEST_F(AgingTest, TheYearToDateBroughtInIsAMovementAfterTheOpening) {
    // Worked for either side: the opening of 4000 and the brought-in 30000 owed against 20000
    // repaid. The repayments clear the 4000 first, then 16000 of the 30000, leaving 14000 dated
    // 2014-10-31, 242 days before 2015-06-30. With sales of 6000 and 1000 the open debts add up to
    // 21000. The 2014-11-30 rows and the 2015 opening count for nothing.
    make_chain(2014, 2015, "2015-06-30");
    {
        // The block closes this second connection to 往来(2014) when it ends, before the analysis
        // runs.
        shell::Connection first;
        ASSERT_TRUE(shell::connect_data_set(first, QStringLiteral("往来(2014)")));
        ASSERT_TRUE(first.execute("insert into 基本信息(单位名称,启用日期) values('往来','2014-11-01')"));
    }
    struct Case {
        QString account;
        Side side;
    };
    // Both accounts stay in the same books, so the customer's rows are still there during the
    // supplier's pass.
    for (const Case& k : {Case{kCustomer, Side::debit}, Case{kSupplier, Side::credit}}) {
        SCOPED_TRACE(k.account.toStdString());
        const bool credit_side = k.side == Side::credit;
        add_account(k.account, credit_side ? "贷" : "借");
        // The amounts on the account's own side, then on the other.
        const auto move = [&](int year, const char* date, int number, const char* summary, double own, double other) {
            post(year, QString::fromUtf8(date), number, QString::fromUtf8(summary), k.account,
                 credit_side ? other : own, credit_side ? own : other);
        };
        move(2014, "2014-01-01", 0, "年初余额", 4000, 0);
        move(2014, "2014-10-31", 9999, "本年累计", 30000, 20000);
        move(2014, "2014-11-05", 1, "赊销", 6000, 0);
        move(2014, "2014-11-30", 9999, "本月合计", 6000, 0);
        move(2014, "2014-11-30", 9999, "本年累计", 36000, 20000);
        move(2015, "2015-01-01", 0, "年初余额", 20000, 0);
        move(2015, "2015-02-01", 2, "赊销", 1000, 0);
        // section(…, 0, 0) is the top level, so the whole 应收账款 or 应付账款 group is analysed.
        ASSERT_TRUE(analyse(k.account.section(u'\\', 0, 0), k.side));
        EXPECT_EQ(open_debts(),
                  (QStringList{"2014-10-31|9999|本年累计|" + k.account + "|14000.00|242",
                               "2014-11-05|1|赊销|" + k.account + "|6000.00|237",
                               "2015-02-01|2|赊销|" + k.account + "|1000.00|149"}));
        const auto summary = books::read_aging_summary(c_);
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_DOUBLE_EQ(summary[0].total, 21000) << "the ledger's balance";

        // The full statement keeps the opening, the brought-in 本年累计 as its second row, and both
        // sales: four rows.
        const books::StatementOutcome s = books::build_account_statement(c_, chain(), k.account, false);
        ASSERT_TRUE(s.ok);
        ASSERT_EQ(s.rows.size(), 4u);
        EXPECT_EQ(s.rows[1].summary, "本年累计");
        EXPECT_EQ(s.rows.back().direction, credit_side ? "贷" : "借");
        EXPECT_DOUBLE_EQ(s.rows.back().balance, 21000);
    }
    EXPECT_EQ(books::age_text("本年累计", 242), "> 242 天");
}

// The typed text is a prefix standing for itself: quotes and wildcards
// neither break the statement nor widen it; blanks count.
TEST_F(AgingTest, TypedTextsAreMatchedLiterally) {
    make_chain(2015, 2015);
    // Accounts with a quote, with % and with a prefix shared with that one. % and _ in a typed
    // text match only themselves, and a leading blank keeps the text from matching.
    const QString quoted = QStringLiteral("应收账款\\O'Neil");
    add_account(quoted, "借");
    add_account(QStringLiteral("应收账款\\1%公司"), "借");
    add_account(QStringLiteral("应收账款\\12公司"), "借");
    EXPECT_EQ(books::aging_leaf_accounts(c_, quoted), QStringList{quoted});
    EXPECT_EQ(books::aging_leaf_accounts(c_, QStringLiteral("应收账款\\1%")), QStringList{"应收账款\\1%公司"});
    EXPECT_TRUE(books::aging_leaf_accounts(c_, QStringLiteral("应收_款")).isEmpty());
    EXPECT_TRUE(books::aging_leaf_accounts(c_, QStringLiteral(" 应收账款")).isEmpty());
    // The plain prefix reaches all three leaf accounts.
    EXPECT_EQ(books::aging_leaf_accounts(c_, QStringLiteral("应收账款")).size(), 3);
    EXPECT_EQ(books::account_balance_side(c_, quoted), "借");

    post(2015, "2015-05-01", 1, "O'Neil's order", quoted, 80, 0);
    ASSERT_TRUE(analyse(quoted, Side::debit));
    // The 80 is still open, 244 days from 2015-05-01 to 2015-12-31.
    EXPECT_EQ(open_debts(), QStringList{"2015-05-01|1|O'Neil's order|应收账款\\O'Neil|80.00|244"});
}

// A year whose file cannot be opened is named and the table stays as it was.
TEST_F(AgingTest, AnUnreadableYearStopsTheAnalysis) {
    // A first, good analysis leaves one open debt. After 往来(2014) is overwritten with text, the
    // rebuild fails and names that file, and the earlier row stays in 账龄分析表.
    make_chain(2014, 2015);
    add_account(kCustomer, "借");
    post(2015, "2015-05-01", 1, "赊销", kCustomer, 80, 0);
    ASSERT_TRUE(analyse(QStringLiteral("应收账款"), Side::debit));
    const QStringList before = open_debts();
    ASSERT_EQ(before.size(), 1);
    const QString broken = shell::year_database_path(QStringLiteral("往来(2014)"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    }
    const books::AgingOutcome outcome =
        books::rebuild_aging_table(c_, chain(), QStringLiteral("应收账款"), Side::debit, platform::text::today());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failed_file, broken);
    EXPECT_EQ(open_debts(), before);
}

// The cases put the edge for a threshold of 10 between 99,999.99 and 100,000.00, and for 0.5 at
// 5,000.00. An unreadable threshold colours even 0.00, and 4,999.00 stays below 0.5万.
TEST(AgingTexts, ThresholdAndShownTexts) {
    struct Case {
        const char* amount;
        const char* threshold;
        bool coloured;
    };
    for (const Case& k : std::vector<Case>{{"100,000.00", "10", true},
                                           {"99,999.99", "10", false},
                                           {"150,000.00", "10", true},
                                           {"0.00", "abc", true},
                                           {"5,000.00", "0.5", true},
                                           {"4,999.00", "0.5万", false}})
        EXPECT_EQ(books::reaches_threshold(k.amount, k.threshold), k.coloured) << k.amount << " " << k.threshold;
    // The customer is the last level of the account, or the whole text when it has no levels.
    EXPECT_EQ(books::customer_of("应收账款\\华东\\甲公司"), "甲公司");
    EXPECT_EQ(books::customer_of("甲公司"), "甲公司");
    // Two decimals, with a comma every three digits.
    EXPECT_EQ(books::amount_text(1234567.5, 2), "1,234,567.50");
}

}  // namespace
