/*
 * Checks enable_account_set on a set started in March 2015: it writes opening rows and, for a
 * start after January, year-to-date rows into 明细账 and 总账库, fills 科目余额表 with each account's balance
 * at the start, marks the accounts with figures and the set as enabled, and sets g_start_date.
 * Balances that net to nothing in binary fractions come out level, and a failing statement leaves
 * every table unchanged. saved_rows stores the figures through save_opening_rows before enabling.
 */
#include "accounts/enable_set.h"

#include <sqlite3.h>

#include "opening_fixture.h"
#include "platform/text/dates.h"
#include "shell/globals.h"
#include "support/planted_triggers.h"

namespace {

using namespace accounts;
using openingtest::list_row;

class EnableSet : public openingtest::OpeningSetTest {
protected:
    // 银行存款\工行 100 借 and 银行存款\建行 30 贷 under one top-level
    // account, 短期借款 70 贷; year-to-date figures on 工行 only.
    OpeningRows saved_rows() {
        // Figure columns run opening quantity, opening balance, its direction, debit quantity,
        // debit total, credit quantity, credit total; 银行存款 and 库存商品 carry dashes and get no ledger
        // rows.
        OpeningRows rows = {list_row("银行存款"), list_row("银行存款\\工行", {"0", "100", "借", "0", "20", "0", "5"}),
                            list_row("银行存款\\建行", {"0", "30", "贷", "0", "0", "0", "0"}), list_row("库存商品"),
                            list_row("短期借款", {"0", "70", "贷", "0", "0", "0", "0"})};
        EXPECT_TRUE(save_opening_rows(c_, rows));
        return rows;
    }
    QStringList ledger() { return query("select 凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方 from 明细账 order by 编号"); }
    QStringList general_ledger() { return query("select 凭证日期,摘要,科目,借方,贷方 from 总账库 order by 科目,凭证日期"); }
};

TEST_F(EnableSet, MarchStartWritesOpeningAndYearToDateRows) {
    // This ledger row is absent from the expected ledger, which holds only the rows enabling
    // writes.
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目) values(#2015-3-5#,1,'旧行','银行存款\\工行')");
    ASSERT_TRUE(enable_account_set(c_, saved_rows()));

    platform::text::OleDate d = 0;
    ASSERT_TRUE(platform::text::ole_from_ymd(2015, 3, 1, d));
    EXPECT_EQ(g_start_date, d);
    // Opening rows are dated 1 January with number 9999, and year-to-date rows the day before the
    // start, 28 February; each opening balance lands on its direction's side.
    EXPECT_EQ(ledger(), (QStringList{
                            "2015-1-1|9999|年初余额|银行存款\\工行|0|100|0|0",
                            "2015-2-28|9999|本年累计|银行存款\\工行|0|20|0|5",
                            "2015-1-1|9999|年初余额|银行存款\\建行|0|0|0|30",
                            "2015-2-28|9999|本年累计|银行存款\\建行|0|0|0|0",
                            "2015-1-1|9999|年初余额|短期借款|0|0|0|70",
                            "2015-2-28|9999|本年累计|短期借款|0|0|0|0",
                        }));
    // 总账库 sums under the top-level account: 银行存款 nets 100 debit against 30 credit to 70 debit, and
    // its totals 20 and 5 come from 工行.
    EXPECT_EQ(general_ledger(), (QStringList{
                                    "2015-1-1|年初余额|短期借款|0|70",
                                    "2015-2-28|本年累计|短期借款|0|0",
                                    "2015-1-1|年初余额|银行存款|70|0",
                                    "2015-2-28|本年累计|银行存款|20|5",
                                }));
    // Each balance adds the opening figure and the totals: 工行 100 + 20 − 5 = 115 debit.
    EXPECT_EQ(query("select 科目,余额,方向 from 科目余额表 order by 科目"),
              (QStringList{"短期借款|70|贷", "银行存款\\工行|115|借", "银行存款\\建行|30|贷"}));
    EXPECT_EQ(query("select 科目名称 from 会计科目 where 是否启用=true order by 科目名称"),
              (QStringList{"短期借款", "银行存款\\工行", "银行存款\\建行"}));
    EXPECT_EQ(query("select 是否启用 from 基本信息"), QStringList{"true"});
}

TEST_F(EnableSet, JanuaryStartWritesOnlyOpeningRows) {
    set_start(2016, 1);
    ASSERT_TRUE(enable_account_set(c_, saved_rows()));
    EXPECT_EQ(query("select distinct 摘要,凭证日期 from 明细账"), QStringList{"年初余额|2016-1-1"});
    EXPECT_EQ(query("select distinct 摘要 from 总账库"), QStringList{"年初余额"});
    // The year-to-date figures still count in the balance at the start.
    EXPECT_EQ(query("select 余额,方向 from 科目余额表 where 科目='银行存款\\工行'"), QStringList{"115|借"});
}

// Binary fractions leave a remainder of about 1e-17 where the figures net to
// nothing: such a balance is level, not a debit or credit of nothing. One
// cent is a balance on its side.
TEST_F(EnableSet, ABalanceThatNetsToNothingIsLevel) {
    add_account({"1122", "应收账款"});
    OpeningRows rows = {list_row("银行存款\\工行", {"0", "0.1", "借", "0", "0.2", "0", "0.3"}),
                        list_row("银行存款\\建行", {"0", "0.1", "贷", "0", "0.3", "0", "0.2"}),
                        list_row("短期借款", {"0", "0.3", "贷", "0", "0.1", "0", "0.2"}),
                        list_row("库存商品", {"0", "0.01", "贷", "0", "0", "0", "0"}),
                        list_row("应收账款", {"0", "0", "借", "0", "0.01", "0", "0"})};
    ASSERT_TRUE(save_opening_rows(c_, rows));
    ASSERT_TRUE(enable_account_set(c_, rows));
    // 工行 0.1 + 0.2 − 0.3 and 建行 0.1 − 0.3 + 0.2 leave a remainder near 1e-17 and come out 0 平;
    // 短期借款 0.3 + 0.2 − 0.1 is 0.4 credit, and the single cents stay on their sides.
    EXPECT_EQ(query("select 科目,余额,方向 from 科目余额表 order by 科目"),
              (QStringList{"短期借款|0.4|贷", "库存商品|0.01|贷", "银行存款\\工行|0|平", "银行存款\\建行|0|平",
                           "应收账款|0.01|借"}));
}

// One change: when any statement fails nothing is enabled and no table changes.
TEST_F(EnableSet, AFailureEnablesNothing) {
    const OpeningRows rows = saved_rows();
    testsupport::allow_triggers(c_.handle());
    ASSERT_EQ(sqlite3_exec(c_.handle(),
                           "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 基本信息 BEGIN SELECT RAISE(ABORT,'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The trigger aborts the update of 基本信息, and nothing written by the call remains in the
    // ledgers, the balance table or the account flags.
    EXPECT_FALSE(enable_account_set(c_, rows));
    EXPECT_EQ(query("select count(*) from 明细账"), QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 科目余额表"), QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 总账库"), QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 会计科目 where 是否启用=true"), QStringList{"0"});
    EXPECT_EQ(query("select 是否启用 from 基本信息"), QStringList{"false"});
}

}  // namespace
