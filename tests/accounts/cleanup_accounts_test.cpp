/*
 * Checks the account cleanup: which sub-accounts of 银行存款 count as unused, how deleting them clears
 * each table keyed by account while vouchers keep their lines, that a failing delete leaves every
 * table as it was, and that missing parent accounts are recreated once. CleanupTest seeds the
 * sub-accounts in each way of being used or not, so each expected list of unused_accounts follows
 * from those rows.
 */
#include "accounts/cleanup.h"

#include <utility>
#include <vector>

#include "cleanup_fixture.h"

namespace accounts {
namespace {

TEST_F(CleanupTest, ListsUnusedLeafSubAccountsOnlyAndDeletesThemFromEveryTable) {
    // 工行, 建行 and 交行 have a voucher line, ledger movement or opening balance, and 招行 has a
    // sub-account; 农行 appears with zero amounts only and 中行 only in 科目余额表, so these three names
    // are unused.
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\农行", "银行存款\\招行\\一分行", "银行存款\\中行"}));

    std::vector<QString> told;
    // The callback is told each deleted name in the order given; 中行 is left out, so its row must
    // survive.
    ASSERT_TRUE(delete_accounts(db_, {"银行存款\\农行", "银行存款\\招行\\一分行"},
                                [&](const QString& name) { told.push_back(name); }));
    EXPECT_EQ(told, (std::vector<QString>{"银行存款\\农行", "银行存款\\招行\\一分行"}));
    for (const auto& [table, column] : {std::pair{"会计科目", "科目名称"}, {"账务初始化", "科目"}, {"明细账", "科目"},
                                        {"总账库", "科目"}, {"试算平衡表", "科目"}, {"科目余额表", "科目"}})
        EXPECT_EQ(rows_naming(table, column, "银行存款\\农行"), 0) << table;
    EXPECT_EQ(rows_naming("凭证库", "科目1", "银行存款\\农行"), 1);  // vouchers keep their lines
    EXPECT_EQ(rows_naming("科目余额表", "科目", "银行存款\\中行"), 1);

    // 招行 lost its last sub-account and is unused itself.
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\招行", "银行存款\\中行"}));
}

// An amount and its red-ink reversal sum to nothing, yet the account is
// named in the books; stock-out notes and asset cards name accounts too, and
// so does the last line of a full voucher page.
TEST_F(CleanupTest, AccountsNamedWithReversedAmountsOrByNotesAndCardsAreInUse) {
    const char* names[] = {"冲销凭证", "冲销明细", "存货", "对应", "折旧", "第七行"};
    for (const char* name : names) add_account("1002001", "银行存款\\" + QString::fromUtf8(name), "银行存款", "资产类", 1);
    for (const char* sql : {
             "insert into 凭证库(月编号,科目2,借方金额2) values(3,'银行存款\\冲销凭证',100)",
             "insert into 凭证库(月编号,科目5,借方金额5) values(4,'银行存款\\冲销凭证',-100)",
             "insert into 明细账(科目,贷方) values('银行存款\\冲销明细',80)",
             "insert into 明细账(科目,贷方) values('银行存款\\冲销明细',-80)",
             "insert into 出库单(存货科目,对应科目) values('银行存款\\存货','银行存款\\对应')",
             "insert into 固定资产卡片(折旧科目) values('银行存款\\折旧')",
             "insert into 出库单(存货科目) values(null)",
             "insert into 凭证库(月编号,科目7,借方金额7) values(5,'银行存款\\第七行',30)",
         })
        exec(sql);
    // None of the six added accounts is listed, and the 出库单 row with a null account changes
    // nothing.
    EXPECT_EQ(unused_accounts(db_), QStringList({"银行存款\\农行", "银行存款\\招行\\一分行", "银行存款\\中行"}));
}

TEST_F(CleanupTest, FailedCleanupDeletesNothing) {
    const QStringList before = everything();
    make_fail("delete on 科目余额表");
    // The snapshot covers every table, so deletes made elsewhere must not remain when the one on
    // 科目余额表 fails.
    EXPECT_FALSE(delete_accounts(db_, {"银行存款\\农行", "银行存款\\中行"}));
    EXPECT_EQ(everything(), before);
}

TEST_F(CleanupTest, RepairInsertsMissingParentChainsOnce) {
    add_account("1122001", "应收账款\\甲", "应收账款", "资产类", 1);
    add_account("1122001001", "应收账款\\甲\\一", "应收账款\\甲", "资产类", 2);
    add_account("1122001001001", "应收账款\\甲\\一\\a", "应收账款\\甲\\一", "资产类", 3);
    add_account("1122001001002", "应收账款\\甲\\一\\b", "应收账款\\甲\\一", "资产类", 3);
    add_account("9001001", "无上级\\子", "无上级", "资产类", 1);  // a missing top level is not recreated
    exec("update 会计科目 set 系统预设=true where 科目名称='应收账款\\甲\\一\\a'");
    exec("delete from 会计科目 where 科目名称 in ('应收账款\\甲','应收账款\\甲\\一')");

    // Only 甲 and 甲\一 are inserted, with codes that drop three digits at each step (1122001001001
    // to 1122001001 to 1122001); 无上级, a missing top level, is not counted.
    EXPECT_EQ(add_missing_parents(db_), 2);
    EXPECT_EQ(rows("select 科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,系统预设 from 会计科目"
                   " where 科目名称 like '应收账款\\甲%' order by 科目名称"),
              QStringList({"1122001|应收账款\\甲|应收账款|资产类|借|1|True",
                           "1122001001|应收账款\\甲\\一|应收账款\\甲|资产类|借|2|True",
                           "1122001001001|应收账款\\甲\\一\\a|应收账款\\甲\\一|资产类|借|3|True",
                           "1122001001002|应收账款\\甲\\一\\b|应收账款\\甲\\一|资产类|借|3|False"}));
    // A second run finds nothing missing and inserts nothing.
    EXPECT_EQ(add_missing_parents(db_), 0);
}

}  // namespace
}  // namespace accounts
