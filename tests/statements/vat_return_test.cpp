// The VAT return table: rows by date and marker, the sub-account mapping,
// the opening carry, the month computation and the year's sums.
#include <gtest/gtest.h>

#include <vector>

#include "ledger_books.h"
#include "statements/vat_return.h"

namespace stmttest {
namespace {

// One ledger line of a case, inserted into 明细账 or 总账库 by add(); every row gets the same voucher
// number.
struct Row {
    const char* date;
    const char* summary;
    const char* account;
    double debit = 0, credit = 0;
};
// One cell of 增值税申报 to check. The row is found by its date and summary, and the column is named by
// its header text.
struct Expect {
    const char* date;
    const char* summary;
    const char* column;
    double value;
};
struct Sums {
    // Brace lists such as {0, 0, 30, 0, 0, 0} fill these fields in this order. A case written as
    // {} expects every year's sum to be 0.
    double main = 0, other = 0, output = 0, input = 0, payable = 0, refund = 0;
};
struct VatCase {
    const char* name;
    std::vector<Row> detail;   // 明细账
    std::vector<Row> general;  // 总账库
    const char* prestart;      // nullptr: no pre-start row
    // The expected number of rows in 增值税申报. For example, the monthly case has an opening row plus
    // three month rows, making 4, because its 本年累计 line adds none.
    int table_rows;
    std::vector<Expect> expect;
    Sums sums;
    // Compared with g_ind_vat_credit_at_end after the sums have run.
    double credit_at_end;
};

// The escaped backslashes give one backslash between levels. An account one level deeper than
// these, such as 销项税额\内销, fills no column.
const char* const kOut = "应交税费\\应交增值税\\销项税额";
const char* const kIn = "应交税费\\应交增值税\\进项税额";
const char* const kPaid = "应交税费\\应交增值税\\已交税金";
const char* const kUnpaid = "应交税费\\未交增值税";

// The list is built once, on the first call, and returned by reference. In the second case the
// 未交增值税 debit of 100 becomes January's 上期留抵. The deduction total is 100, the actual deduction is
// the output of 30, and 70 is left as 期末留抵.
const std::vector<VatCase>& cases() {
    static const std::vector<VatCase> all = {
        {"only opening rows, carry from the sub-accounts' openings",
         {{"2015-01-01", "年初余额", kIn, 50, 0}, {"2015-01-01", "年初余额", kOut, 0, 80}},
         {},
         nullptr,
         1,
         {{"2015-01-01", "年初余额", "上期留抵", 0}, {"2015-01-01", "年初余额", "期初未缴", 30}},
         {},
         0},
        {"未交增值税 opening debit 100 is a credit carried into January",
         {{"2015-01-01", "年初余额", kUnpaid, 100, 0},
          {"2015-01-01", "年初余额", kOut, 0, 999},  // ignored: 未交增值税 decides
          {"2015-01-31", "本月合计", kOut, 0, 30}},
         {},
         nullptr,
         2,
         {{"2015-01-01", "年初余额", "上期留抵", 100},
          {"2015-01-01", "年初余额", "期初未缴", 0},
          {"2015-01-31", "本月合计", "上期留抵", 100},
          {"2015-01-31", "本月合计", "应抵扣合计", 100},
          {"2015-01-31", "本月合计", "实际抵扣税额", 30},
          {"2015-01-31", "本月合计", "应纳税额", 0},
          {"2015-01-31", "本月合计", "期末留抵", 70}},
         {0, 0, 30, 0, 0, 0},
         70},
        {"未交增值税 opening credit 70 is unpaid tax carried into January",
         {{"2015-01-01", "年初余额", kUnpaid, 0, 70},
          {"2015-01-31", "本月合计", kOut, 0, 100},
          {"2015-01-31", "本月合计", kIn, 60, 0}},
         {},
         nullptr,
         2,
         {{"2015-01-01", "年初余额", "上期留抵", 0},
          {"2015-01-01", "年初余额", "期初未缴", 70},
          {"2015-01-31", "本月合计", "期初未缴", 70},
          {"2015-01-31", "本月合计", "应纳税额", 40},
          {"2015-01-31", "本月合计", "期末未缴", 110}},
         {0, 0, 100, 60, 40, 0},
         0},
        {"months with the credit carried, revenue by date",
         {{"2015-01-01", "年初余额", kOut, 0, 0},
          {"2015-01-31", "本月合计", kOut, 0, 100},
          {"2015-01-31", "本月合计", kIn, 60, 0},
          {"2015-02-28", "本月合计", kOut, 0, 100},
          {"2015-02-28", "本月合计", kIn, 130, 0},
          {"2015-03-31", "本月合计", "管理费用", 5, 0},
          {"2015-03-31", "本年累计", kOut, 0, 200}},  // a year-to-date row maps to no row
         {{"2015-01-31", "本月合计", "主营业务收入", 0, 1000},
          {"2015-02-28", "本月合计", "其他业务收入", 0, 200},
          {"2015-02-28", "本年累计", "主营业务收入", 0, 1000}},
         nullptr,
         4,
         {{"2015-01-31", "本月合计", "应抵扣合计", 60},
          {"2015-01-31", "本月合计", "实际抵扣税额", 60},
          {"2015-01-31", "本月合计", "应纳税额", 40},
          {"2015-01-31", "本月合计", "期末留抵", 0},
          {"2015-01-31", "本月合计", "主营业务收入", 1000},
          {"2015-02-28", "本月合计", "应抵扣合计", 130},
          {"2015-02-28", "本月合计", "实际抵扣税额", 100},
          {"2015-02-28", "本月合计", "应纳税额", 0},
          {"2015-02-28", "本月合计", "期末留抵", 30},
          {"2015-02-28", "本月合计", "其他业务收入", 200},
          {"2015-03-31", "本月合计", "上期留抵", 30},
          {"2015-03-31", "本月合计", "销项税", 0}},
         {1000, 200, 200, 190, 40, 0},
         30},
        {"deduction equal to output within 1e-7",
         {{"2015-01-01", "年初余额", kOut, 0, 0},
          {"2015-01-31", "本月合计", kOut, 0, 100},
          {"2015-01-31", "本月合计", kIn, 100 - 5e-8, 0}},
         {},
         nullptr,
         2,
         {{"2015-01-31", "本月合计", "实际抵扣税额", 100}, {"2015-01-31", "本月合计", "应纳税额", 0}},
         {0, 0, 100, 100 - 5e-8, 0, 0},
         -5e-8},
        {"overpaid tax carries a negative unpaid amount",
         {{"2015-01-01", "年初余额", kOut, 0, 0},
          {"2015-01-31", "本月合计", kOut, 0, 100},
          {"2015-01-31", "本月合计", kIn, 60, 0},
          {"2015-01-31", "本月合计", kPaid, 50, 0},
          {"2015-02-28", "本月合计", kOut, 0, 10}},
         {},
         nullptr,
         3,
         {{"2015-01-31", "本月合计", "本期已缴", 50},
          {"2015-01-31", "本月合计", "期末未缴", -10},
          {"2015-02-28", "本月合计", "期初未缴", -10},
          {"2015-02-28", "本月合计", "期末未缴", 0}},
         {0, 0, 110, 60, 50, 0},
         0},
        {"two reduction accounts in one month: the later account wins; refund and reversal",
         {{"2015-01-01", "年初余额", kOut, 0, 0},
          {"2015-01-31", "本月合计", kOut, 0, 100},
          {"2015-01-31", "本月合计", "应交税费\\应交增值税\\减免税款", 5, 0},
          {"2015-01-31", "本月合计", "应交税费\\应交增值税\\应纳税额减征额", 7, 0},
          {"2015-01-31", "本月合计", "应交税费\\应交增值税\\进项税额转出", 0, 4},
          {"2015-01-31", "本月合计", "应交税费\\应交增值税\\出口退税", 0, 6},
          {"2015-01-31", "本月合计", "应交税费\\应交增值税\\销项税额\\内销", 0, 500}},  // deeper: no column
         {},
         nullptr,
         2,
         {{"2015-01-31", "本月合计", "应纳税额减征额", 7},
          {"2015-01-31", "本月合计", "进项转出", 4},
          {"2015-01-31", "本月合计", "免抵退应退税额", 6},
          {"2015-01-31", "本月合计", "应抵扣合计", -10},
          {"2015-01-31", "本月合计", "应纳税额", 110},
          {"2015-01-31", "本月合计", "应纳税额合计", 103}},
         {0, 0, 100, 0, 110, 6},
         0},
        {"books started in April: the pre-start row carries into April and counts",
         {{"2015-01-01", "年初余额", kOut, 0, 0},
          {"2015-03-31", "本年累计", kOut, 0, 300},
          {"2015-03-31", "本年累计", kIn, 100, 0},
          {"2015-04-30", "本月合计", kOut, 0, 50},
          {"2015-04-30", "本月合计", kIn, 20, 0}},
         {},
         "2015-03-31",
         3,
         {{"2015-03-31", "本年累计", "销项税", 300},
          {"2015-03-31", "本年累计", "应纳税额", 200},
          {"2015-03-31", "本年累计", "期末未缴", 200},
          {"2015-04-30", "本月合计", "期初未缴", 200},
          {"2015-04-30", "本月合计", "期末未缴", 230}},
         {0, 0, 350, 120, 230, 0},
         0},
        {"books started in April: the revenue brought in goes on the pre-start row, a closed month's year to date "
         "on none",
         {{"2015-01-01", "年初余额", kOut, 0, 0}, {"2015-04-30", "本月合计", kOut, 0, 17}},
         {{"2015-03-31", "本年累计", "主营业务收入", 0, 900},
          {"2015-03-31", "本年累计", "其他业务收入", 0, 50},
          {"2015-04-30", "本月合计", "主营业务收入", 0, 100},
          {"2015-04-30", "本年累计", "主营业务收入", 0, 1000}},
         "2015-03-31",
         3,
         {{"2015-03-31", "本年累计", "主营业务收入", 900},
          {"2015-03-31", "本年累计", "其他业务收入", 50},
          {"2015-04-30", "本月合计", "主营业务收入", 100},
          {"2015-04-30", "本月合计", "其他业务收入", 0}},
         {1000, 50, 17, 0, 17, 0},
         0},
    };
    return all;
}

// db_ comes from StatementsBooksTest. The helpers write to and read from that one database, which
// all cases share.
class VatReturnTest : public StatementsBooksTest {
protected:
    // The table name is pasted into the SQL text, while date, summary, account and amounts are
    // bound as values.
    void add(const char* table, const Row& r) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into %1 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,9999,?,?,?,?)")
                                    .arg(QString::fromUtf8(table)),
                                {QString::fromUtf8(r.date), QString::fromUtf8(r.summary), QString::fromUtf8(r.account),
                                 r.debit, r.credit}));
    }
    // The column name is inserted into the query text because a column cannot be a bound
    // parameter. Date and summary are bound.
    double cell(const char* date, const char* summary, const char* column) {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(QStringLiteral("select %1 as v from 增值税申报 where 凭证日期=? and 摘要=?").arg(column),
                            {QString::fromUtf8(date), QString::fromUtf8(summary)}));
        // Streaming the date and summary makes a missing row name itself in the failure.
        EXPECT_FALSE(rs.eof()) << date << summary;
        // -12345 is an amount no case expects, so a value that was never read cannot pass as a
        // match.
        double v = -12345;
        rs.read_double(QStringLiteral("v"), v);
        return v;
    }
    // Reads column v of the first row. It is used for count(*) and for SQLite's total(), which
    // gives 0.0 rather than null on an empty table.
    double scalar(const QString& sql) {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(sql));
        double v = -12345;
        rs.read_double(QStringLiteral("v"), v);
        return v;
    }
};

TEST_F(VatReturnTest, CasesOfTheReturn) {
    // SCOPED_TRACE attaches the case name to every failure reported inside the loop.
    for (const VatCase& k : cases()) {
        SCOPED_TRACE(k.name);
        // All cases share one database, so both tables are emptied before each case. Without this,
        // one case's lines would leak into the next.
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 明细账")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 总账库")));
        for (const Row& r : k.detail) add("明细账", r);
        for (const Row& r : k.general) add("总账库", r);
        // Reset for every case, so that the pre-start date of the April cases does not carry into
        // the cases after them.
        g_ind_prestart_totals_date = statements::no_prestart_date();
        if (k.prestart) {
            // Converts the ISO date text into the form the global holds. A date that fails to
            // convert stops the test.
            ASSERT_TRUE(platform::text::iso_to_ole(QString::fromUtf8(k.prestart), g_ind_prestart_totals_date));
        }
        g_ind_vat_credit_at_end = 777;  // an earlier year's figure must not stay
        // 777 is no case's expected output, so a sum that fails to overwrite this global shows up
        // as a failure.
        g_ind_output_vat = 777;

        // The global figures are checked only after both calls have run.
        statements::build_vat_return_table(db_);
        statements::sum_vat_return_table(db_);

        EXPECT_EQ(scalar(QStringLiteral("select count(*) as v from 增值税申报")), k.table_rows);
        // The 1e-9 tolerance can tell the expected -5e-8 end credit of the 1e-7 case apart from 0.
        for (const Expect& e : k.expect) EXPECT_NEAR(cell(e.date, e.summary, e.column), e.value, 1e-9) << e.date << e.column;
        // Absolute values are summed so that amounts of opposite sign cannot cancel out to a total
        // of 0.
        EXPECT_EQ(scalar(QStringLiteral("select total(abs(查补增值税)+abs(简易办法计算的应纳税额)+abs(简易办法查补增值税)) "
                                        "as v from 增值税申报")),
                  0);
        EXPECT_NEAR(g_ind_main_revenue, k.sums.main, 1e-9);
        EXPECT_NEAR(g_ind_other_revenue, k.sums.other, 1e-9);
        // Sums holds no sales figure, so the expectation is derived as main plus other. For the
        // April case that is 1000 + 50 = 1050.
        EXPECT_NEAR(g_ind_sales_revenue, k.sums.main + k.sums.other, 1e-9);
        EXPECT_NEAR(g_ind_output_vat, k.sums.output, 1e-9);
        EXPECT_NEAR(g_ind_input_vat, k.sums.input, 1e-9);
        EXPECT_NEAR(g_ind_vat_payable, k.sums.payable, 1e-9);
        EXPECT_NEAR(g_ind_export_refund, k.sums.refund, 1e-9);
        EXPECT_NEAR(g_ind_vat_credit_at_end, k.credit_at_end, 1e-9);
    }
    // Checked once, after every case has run both calls.
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());
}

// Amounts arrive as bound values: a summary or account with a quote in it
// neither breaks a statement nor changes what it does.
TEST_F(VatReturnTest, RebuildStartsFromScratchAndTakesOddTexts) {
    add("明细账", {"2015-01-01", "年初余额", kOut, 0, 0});
    add("明细账", {"2015-01-31", "本月合计", kOut, 0, 100});
    // The quotes reach the table as plain account text. The account maps to no column, so its 3
    // debit and 3 credit change nothing.
    add("明细账", {"2015-01-31", "本月合计", "x' or '1'='1", 3, 3});
    g_ind_prestart_totals_date = statements::no_prestart_date();
    statements::build_vat_return_table(db_);
    // Building a second time must replace the table. Two rows remain, the opening row and
    // January's, not four.
    statements::build_vat_return_table(db_);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) as v from 增值税申报")), 2);
    // January's output of 100 has nothing deducted from it, so all 100 is payable.
    EXPECT_EQ(cell("2015-01-31", "本月合计", "应纳税额"), 100);
    EXPECT_EQ(platform::db::last_sql_error_text(), QString());
}

}  // namespace
}  // namespace stmttest
