// Prepared statements run many times: values bound per run, rows read with
// the recordset's typed reads, failures joining the transaction scope.
#include <sqlite3.h>

#include "db_fixture.h"
#include "platform/db/statement.h"
#include "support/planted_triggers.h"

namespace dbtest {
namespace {

using platform::db::Statement;
using platform::db::Transaction;

class StatementTest : public DbTest {};

TEST_F(StatementTest, RunsAgainWithNewValuesAndKeepsTheOthers) {
    // The date is fixed in the SQL text; the four ? positions take the number, summary, subject
    // and debit for each run.
    Statement insert(c, "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2015-1-5#,?,?,?,?)");
    ASSERT_TRUE(insert.ok());
    ASSERT_TRUE(insert.bind_int(1, 7) && insert.bind_text(2, QStringLiteral("O'Neil退款")) &&
                insert.bind_text(3, std::string_view("库存现金")) && insert.bind_double(4, 1.5) && insert.execute());
    // Only positions 3 and 4 are rebound. The second row shows the number and summary from the
    // first run kept, and a null debit.
    ASSERT_TRUE(insert.bind_text(3, std::string_view("银行存款")) && insert.bind_null(4) && insert.execute());
    // The statement has four positions, so position 5 is refused.
    EXPECT_FALSE(insert.bind_int(5, 1));  // no such position
    EXPECT_EQ(query("select 凭证日期,凭证编号,摘要,科目,借方 from 明细账 order by 编号"),
              (QStringList{"2015-01-05|7|O'Neil退款|库存现金|1.5", "2015-01-05|7|O'Neil退款|银行存款|"}));

    // A query reads to its end, stays there, and starts over after reset().
    Statement rows(c, "select 科目 from 明细账 where 凭证编号=? order by 编号");
    ASSERT_TRUE(rows.bind_int(1, 7));
    QStringList seen;
    while (rows.next()) seen << QString::fromUtf8(rows.column_text(0).data(), rows.column_text(0).size());
    // Once at the end, next keeps returning false, and failed stays false because reaching the end
    // is not a failure.
    EXPECT_FALSE(rows.next());
    EXPECT_FALSE(rows.failed());
    rows.reset();
    EXPECT_TRUE(rows.next());
    EXPECT_EQ(seen, (QStringList{"库存现金", "银行存款"}));
}

TEST_F(StatementTest, ReadsColumnsAsTheRecordsetDoes) {
    // Rows with awkward values: a date with a time, fractional month numbers, a text month, and
    // numbers or text in columns of another kind.
    ASSERT_TRUE(exec("insert into 凭证库(月编号,日期,摘要1,科目1,借方金额1) values(3,'2015-02-28 10:00:00',NULL,'x',2)"));
    ASSERT_TRUE(exec("insert into 凭证库(月编号,日期,摘要1,科目1,借方金额1) values(2.5,'2015-2-8','y',NULL,NULL)"));
    ASSERT_TRUE(exec("insert into 凭证库(月编号,日期,摘要1,科目1,借方金额1) values(3.5,'二月',12,0.25,'abc')"));
    Statement st(c, "select 月编号,日期,摘要1,科目1,借方金额1 from 凭证库 order by rowid");
    platform::db::Recordset rs(c);
    ASSERT_TRUE(rs.open("select 月编号,日期,摘要1,科目1,借方金额1 from 凭证库 order by rowid"));
    int row = 0;
    // Both cursors advance together; for each column the Statement's result and value must match
    // the Recordset's typed read.
    for (; st.next(); rs.move_next(), ++row) {
        ASSERT_FALSE(rs.eof());
        int n1 = -1, n2 = -1;
        double d1 = -1, d2 = -1, a1 = -1, a2 = -1;
        std::string s1 = "unset", s2 = "unset";
        QString q1 = "unset", q2 = "unset";
        EXPECT_EQ(st.read_int(0, n1), rs.read_int("月编号", n2)) << row;
        EXPECT_EQ(n1, n2) << row;
        EXPECT_EQ(st.read_date(1, d1), rs.read_date("日期", d2)) << row;
        EXPECT_EQ(d1, d2) << row;
        EXPECT_EQ(st.read_text(2, s1), rs.read_text("摘要1", q1)) << row;
        EXPECT_EQ(QString::fromStdString(s1), q1) << row;
        EXPECT_EQ(st.read_text(3, s2), rs.read_text("科目1", q2)) << row;
        EXPECT_EQ(QString::fromStdString(s2), q2) << row;
        EXPECT_EQ(st.read_double(4, a1), rs.read_double("借方金额1", a2)) << row;
        EXPECT_EQ(a1, a2) << row;
    }
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(rs.eof());
}

TEST_F(StatementTest, FailureFailsTheScopeAndNothingRunsAfterTheEngineEndedIt) {
    testsupport::allow_triggers(c.handle());
    // "stop" aborts only its own statement, while "boom" rolls back the whole enclosing
    // transaction.
    ASSERT_EQ(sqlite3_exec(c.handle(),
                           "CREATE TRIGGER boom BEFORE INSERT ON 明细账 WHEN NEW.科目='boom' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'boom'); END; "
                           "CREATE TRIGGER stop BEFORE INSERT ON 明细账 WHEN NEW.科目='stop' "
                           "BEGIN SELECT RAISE(ABORT, 'stop'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Statement insert(c, "insert into 明细账(科目) values(?)");
    {
        Transaction t(c);
        ASSERT_TRUE(insert.bind_text(1, QStringLiteral("a")) && insert.execute());
        platform::db::clear_sql_error_text();
        // The aborted insert fails the transaction scope, so commit is refused and the earlier
        // insert of "a" is not kept.
        EXPECT_FALSE(insert.bind_text(1, QStringLiteral("stop")) && insert.execute());
        EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
        EXPECT_TRUE(t.failed());
        EXPECT_FALSE(t.commit());
    }
    {
        Transaction t(c);
        EXPECT_FALSE(insert.bind_text(1, QStringLiteral("boom")) && insert.execute());
        // After RAISE(ROLLBACK) has ended the transaction, even an ordinary value does not run
        // inside this scope.
        EXPECT_FALSE(insert.bind_text(1, QStringLiteral("b")) && insert.execute());  // the engine ended the scope
        EXPECT_FALSE(t.commit());
    }
    // Neither scope committed, so the ledger stays empty.
    EXPECT_EQ(query("select count(*) as n from 明细账"), QStringList{"0"});

    Statement broken(c, "insert into 明细账(无此列) values(?)");
    // Preparing against an unknown column fails, and binding and executing a statement that failed
    // to prepare both return false.
    EXPECT_FALSE(broken.ok());
    EXPECT_FALSE(broken.bind_int(1, 1) || broken.execute());
}

}  // namespace
}  // namespace dbtest
