// The statement of account across the chain: the running balance, the rows
// kept after the last zero balance, suppliers standing on the credit side.
#include "aging_books.h"
#include "books/account_statement.h"
#include "platform/text/numbers.h"

namespace {

using namespace agingbooks;

const QString kCustomer = QStringLiteral("应收账款\\甲公司");

// Builds statements over the chain set up by AgingBooks and reads the work table they leave in
// 账龄分析表.
class AccountStatementTest : public AgingBooks {
protected:
    // "summary|debit|credit|direction|balance" of each row.
    QStringList statement(const QString& account, bool from_last_settled) {
        // from_last_settled chooses between every row of the chain and only the rows after the
        // last zero balance; ok must hold for each call.
        const books::StatementOutcome out = books::build_account_statement(c_, chain(), account, from_last_settled);
        EXPECT_TRUE(out.ok);
        QStringList rows;
        for (const books::LedgerMove& m : out.rows)
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(m.summary)
                        .arg(m.debit)
                        .arg(m.credit)
                        .arg(m.direction)
                        .arg(m.balance);
        return rows;
    }
    // Row count of 账龄分析表, which build_account_statement fills with the rows it lists.
    int work_rows() {
        shell::Recordset rs(c_);
        rs.open("select count(*) as n from 账龄分析表");
        int n = 0;
        rs.read_int("n", n);
        return n;
    }
};

// Worked: 2014 opens at 100 debit, and the receipt of 100 brings it to 0 (平); 2015 adds 300 and
// takes 100, ending at 200. The 本年累计 row and the 2015 opening row never appear. From the last
// settlement only the two 2015 rows remain.
TEST_F(AccountStatementTest, StartsAfterTheLastZeroBalanceOrShowsEveryRow) {
    make_chain(2014, 2015);
    add_account(kCustomer, "借");
    post(2014, "2014-01-01", 0, "年初余额", kCustomer, 100, 0);
    post(2014, "2014-03-01", 1, "收款", kCustomer, 0, 100);
    post(2014, "2014-12-31", 9999, "本年累计", kCustomer, 0, 100);
    post(2015, "2015-01-01", 0, "年初余额", kCustomer, 0, 0);
    post(2015, "2015-02-01", 2, "赊销", kCustomer, 300, 0);
    post(2015, "2015-03-01", 3, "收款", kCustomer, 0, 100);

    EXPECT_EQ(statement(kCustomer, true), (QStringList{"赊销|300|0|借|300", "收款|0|100|借|200"}));
    EXPECT_EQ(work_rows(), 2) << "the work table holds what the list shows";
    EXPECT_EQ(statement(kCustomer, false),
              (QStringList{"年初余额|100|0|借|100", "收款|0|100|平|0", "赊销|300|0|借|300", "收款|0|100|借|200"}));
    EXPECT_EQ(work_rows(), 4);
}

// The customer's 500 never reaches zero, so even from the last settlement the list starts at the
// 2014 opening. The supplier counts on the credit side: 800 credit, then 300 debit, leaves 贷 500.
// An account with no rows gives an empty list.
TEST_F(AccountStatementTest, ABalanceNeverSettledAndASuppliersCreditSide) {
    make_chain(2014, 2015);
    add_account(kCustomer, "借");
    const QString supplier = QStringLiteral("应付账款\\乙公司");
    add_account(supplier, "贷");
    post(2014, "2014-01-01", 0, "年初余额", kCustomer, 500, 0);
    post(2015, "2015-04-01", 5, "赊销", kCustomer, 100, 0);
    post(2015, "2015-04-02", 6, "进货", supplier, 0, 800);
    post(2015, "2015-04-03", 7, "付款", supplier, 300, 0);
    EXPECT_EQ(statement(kCustomer, true), (QStringList{"年初余额|500|0|借|500", "赊销|100|0|借|600"}));
    EXPECT_EQ(statement(supplier, true), (QStringList{"进货|0|800|贷|800", "付款|300|0|贷|500"}));
    EXPECT_TRUE(statement(QStringLiteral("应收账款\\华东\\丙公司"), true).isEmpty());
}

// The customer is appended only to a text without a backslash; a text that already has a level is
// returned as it is.
TEST(StatementAccount, FormedFromTheAnalysedTextAndTheCustomer) {
    EXPECT_EQ(books::statement_account("应收账款", "甲公司"), "应收账款\\甲公司");
    EXPECT_EQ(books::statement_account("应收账款\\甲公司", "甲公司"), "应收账款\\甲公司");
    EXPECT_EQ(books::statement_account("应收账款\\华东", "丙公司"), "应收账款\\华东");
}

}  // namespace
