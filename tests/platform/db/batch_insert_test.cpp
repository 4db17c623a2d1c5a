// Rows written many to a statement: every row in its order with its kinds of
// value, the rows of a batch left at the end written by flush(), and a
// failing batch stopping everything after it.
#include <sqlite3.h>

#include "db_fixture.h"
#include "platform/db/batch_insert.h"
#include "support/planted_triggers.h"

namespace dbtest {
namespace {

using platform::db::BatchInsert;

class BatchInsertTest : public DbTest {};

TEST_F(BatchInsertTest, WritesEveryRowInOrderAcrossFullAndPartialBatches) {
    BatchInsert rows(c, "insert into 明细账(凭证编号,摘要,借方,贷方)", 4, 3);
    for (int i = 1; i <= 7; ++i) {  // two full batches of three, one row left over
        rows.integer(i);
        rows.text(i == 2 ? std::string_view("O'Neil退款") : std::string_view("摘要"));
        rows.real(i + 0.25);
        if (i == 5) rows.null(); else rows.real(0);
        ASSERT_TRUE(rows.end_row()) << i;
        if (i == 6) {
            EXPECT_EQ(query("select count(*) from 明细账"), QStringList{"6"});  // full batches are written at once
        }
    }
    ASSERT_TRUE(rows.flush());
    EXPECT_TRUE(rows.flush());  // nothing left
    EXPECT_EQ(query("select 凭证编号,摘要,借方,typeof(贷方) from 明细账 order by 编号"),
              (QStringList{"1|摘要|1.25|real", "2|O'Neil退款|2.25|real", "3|摘要|3.25|real", "4|摘要|4.25|real",
                           "5|摘要|5.25|null", "6|摘要|6.25|real", "7|摘要|7.25|real"}));
}

TEST_F(BatchInsertTest, AFailedBatchStopsTheRest) {
    testsupport::allow_triggers(c.handle());
    ASSERT_EQ(sqlite3_exec(c.handle(),
                           "CREATE TRIGGER stop BEFORE INSERT ON 明细账 WHEN NEW.科目='stop' "
                           "BEGIN SELECT RAISE(ABORT, 'stop'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    BatchInsert rows(c, "insert into 明细账(科目)", 1, 2);
    rows.text("a");
    EXPECT_TRUE(rows.end_row());
    rows.text("stop");
    EXPECT_FALSE(rows.end_row());
    rows.text("b");
    EXPECT_FALSE(rows.end_row());
    EXPECT_FALSE(rows.flush());
    EXPECT_FALSE(rows.ok());
    EXPECT_EQ(query("select count(*) from 明细账"), QStringList{"0"});
}

}  // namespace
}  // namespace dbtest
