// A set through a whole year and into the next: vouchers in several months,
// every month carried forward and closed, the year end, the next year
// reached through the year chain and worked in, then the closed year
// reopened, changed and closed again, which renews the next year. The
// ledger keeps its invariants in both years after every step.
#include "shell/account_sets.h"
#include "shell/login_context.h"
#include "year_end_support.h"

namespace {

class YearEndFlow : public yearend::YearBooks {
protected:
    // The next year's opening balances against the closed year's balances.
    void expect_opening_is_closing() {
        shell::Connection n;
        ASSERT_TRUE(n.open(next_file(), shell::database_password()));
        EXPECT_EQ(fixturebooks::query_rows(n, "select 科目,数量年初,年初余额,方向年初 from 账务初始化 order by 科目"),
                  query("select 科目,数量,余额,方向 from 科目余额表 order by 科目"));
        // The carry-over that opens its ledger is each account's closing
        // balance, also for accounts that moved before December.
        EXPECT_EQ(query("select 科目,借方-贷方 from 明细账 where 摘要='结转下年' order by 科目"),
                  query("select 科目,iif(方向='贷',-余额,余额) from 科目余额表 where 科目 in (select 科目 from 明细账) "
                        "order by 科目"));
        EXPECT_EQ(testsupport::ledger_invariant_violations(n), QStringList{});
    }
    void login(const QString& folder, int year, int month) {
        c_.close();
        ASSERT_TRUE(shell::connect_data_set(c_, folder));
        g_set_folder = folder;
        platform::text::OleDate d = 0;
        ASSERT_TRUE(platform::text::ole_from_ymd(year, month, 1, d));
        g_current_period = d;
        platform::text::OleDate start = 0;
        ASSERT_TRUE(platform::text::ole_from_ymd(year, 1, 1, start));
        shell::set_start_dates(start);
    }
};

TEST_F(YearEndFlow, AYearClosedTheNextWorkedInAndTheYearClosedAgain) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    ASSERT_NO_FATAL_FAILURE(cycle());
    add_page(2, 3, 1, {{"销售商品", "应收账款", 11700, 0, 0}, {"销售商品", "主营业务收入", 0, 10000, 0},
                       {"销售商品", "应交税费\\应交增值税\\销项税额", 0, 1700, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    for (int m = 3; m <= 11; ++m) {
        if (m == 6) add_page(6, 14, 1, {{"付水电费", "管理费用\\办公费", 600, 0, 0}, {"付水电费", "银行存款", 0, 600, 0}});
        ASSERT_NO_FATAL_FAILURE(cycle());
    }
    add_december();
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_NO_FATAL_FAILURE(expect_opening_is_closing());
    const QStringList closed_rows = query("select count(*) from 明细账");

    // The next year, reached through the chain of years, and its January.
    const shell::YearChain chain = shell::year_chain("测试(2016)", shell::year_folder_exists);
    EXPECT_EQ(chain.set_year, 2016);
    EXPECT_EQ(chain.first_year, 2015);
    ASSERT_NO_FATAL_FAILURE(login("测试(2016)", 2016, 1));
    add_page(1, 10, 1, {{"收款", "银行存款", 3000, 0, 0}, {"收款", "应收账款", 0, 3000, 0}});
    add_page(1, 12, 2, {{"销售", "库存现金", 500, 0, 0}, {"销售", "主营业务收入", 0, 500, 0}});
    exec("update 凭证库 set 日期=#2016-1-10# where 月编号=1");
    exec("update 凭证库 set 日期=#2016-1-12# where 月编号=2");
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(query("select 会计期间 from 基本信息"), QStringList{"2016-2-1"});
    EXPECT_EQ(query("select 余额,方向 from 科目余额表 where 科目='应收账款'"), QStringList{"22100|借"});

    // Back in the closed year: December reopened, changed and closed again.
    ASSERT_NO_FATAL_FAILURE(login("测试(2015)", 2015, 12));
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    add_page(12, 28, 3, {{"补记", "库存现金", 400, 0, 0}, {"补记", "主营业务收入", 0, 400, 0}});
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(messages.size(), 1);
    // The added voucher's two rows; the closing rows are replaced, not doubled.
    EXPECT_EQ(query("select count(*) from 明细账").value(0).toInt(), closed_rows.value(0).toInt() + 2);
    ASSERT_NO_FATAL_FAILURE(expect_opening_is_closing());
    EXPECT_EQ(next_query("select 会计期间 from 基本信息"), QStringList{"2016-1-1"});
    EXPECT_EQ(next_query("select 月编号,登账 from 凭证库 order by 月编号"), (QStringList{"1|-", "2|-"}));
    EXPECT_EQ(next_query("select count(*) from 明细账 where 摘要<>'年初余额'"), QStringList{"0"});
}

}  // namespace
