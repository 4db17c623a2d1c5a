/*
 * Checks reinitialise_books: the set returns to before enabling, with ledgers and balances
 * emptied, generated vouchers removed and typed ones kept with their audit marks, while opening
 * figures and the 结转损益 list stay unchanged. A year held through shell::SetHold by another holder
 * is refused and left untouched.
 */
#include "accounts/reinitialise.h"

#include "reinit_fixture.h"
#include "shell/set_hold.h"

namespace accounts {
namespace {

TEST_F(ReinitTest, ReturnsTheSetToBeforeEnablingKeepingTypedVouchersAndOpeningFigures) {
    // These snapshots must match row for row after the reset.
    const QStringList opening = rows("select * from 账务初始化");
    const QStringList carry_list = rows("select * from 结转损益");

    ASSERT_TRUE(reinitialise_books(db_));

    EXPECT_EQ(rows("select 会计期间,启用日期,是否启用,科目确认 from 基本信息"),
              QStringList{"2024-01-01|2024-01-01|False|0"});
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 是否启用=true"), 0);
    for (const char* table : {"明细账", "总账库", "科目余额表"})
        EXPECT_EQ(number(QStringLiteral("select count(*) as n from %1").arg(table)), 0) << table;
    // Generated vouchers go whole, the hand-typed ones stay with their audit marks.
    EXPECT_EQ(rows("select month(日期),月编号,页号,摘要1,审核,登账 from 凭证库 order by 日期,月编号,页号"),
              QStringList({"1|1|1|收款|张三|-", "1|1|2|收款|张三|-", "2|2|1|付款|张三|-", "3|1|1|收款|-|-"}));
    EXPECT_EQ(rows("select * from 账务初始化"), opening);
    EXPECT_EQ(rows("select * from 结转损益"), carry_list);
}

// Another program has the year open: nothing is reset under it.
TEST_F(ReinitTest, AYearAnotherProgramHoldsIsLeftAsItIs) {
    shell::SetHold other;
    ASSERT_EQ(other.take(charttest::kFolder), shell::HoldResult::taken);
    const QStringList before = everything();
    // The refusal leaves the set enabled and every table as it was.
    EXPECT_FALSE(reinitialise_books(db_));
    EXPECT_EQ(rows("select 是否启用 from 基本信息"), QStringList{"True"});
    EXPECT_EQ(everything(), before);
}

}  // namespace
}  // namespace accounts
