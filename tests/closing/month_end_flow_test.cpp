// Two whole months of the fixture books, step by step as the main window's
// workflow buttons lead: enter, audit, post, carry profit and loss forward,
// close. After every step the ledger keeps its invariants and the workflow
// buttons offer the next step.
#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "shell/flow_buttons.h"
#include "shell/globals.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"

namespace {

using fixturebooks::Line;

class MonthEndFlow : public fixturebooks::FixtureBooks {
protected:
    // The buttons the workflow offers: audit, post, carry forward, close.
    std::array<bool, 4> offered() {
        int y = 0, m = 0, d = 0;
        platform::text::ymd_from_ole(g_current_period, y, m, d);
        shell::FlowButtons b;
        int carried = 0;
        shell::decide_flow_buttons(shell::read_flow_books(c_, g_current_period), m, b, carried);
        return {b.audit, b.post, b.carry, b.close};
    }
    void step(const char* what, const std::function<void()>& run, std::array<bool, 4> next) {
        SCOPED_TRACE(what);
        run();
        EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
        EXPECT_EQ(offered(), next);
    }
    void month(int m, const std::function<void()>& enter, int first_carry_number) {
        step("enter", enter, {true, false, false, false});
        step("audit", [&] { audit_month(m); }, {false, true, false, false});
        step("post", [&] {
            ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
                      closing::PostingOutcome::Posted);
        }, {false, false, true, false});
        step("carry forward", [&] {
            g_carry_forward_two_vouchers = 1;
            g_carry_forward_auto_post = 1;
            const closing::CarryForwardResult r = closing::generate_profit_loss_vouchers(
                c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)));
            ASSERT_EQ(r.outcome, closing::CarryForwardOutcome::Generated);
            EXPECT_EQ(r.vouchers, (std::vector<int>{first_carry_number, first_carry_number + 1}));
            // Audited by the run; posted as the window's auto-post does.
            EXPECT_EQ(query("select distinct 审核 from 凭证库 where 摘要1='自动结转凭证'"), QStringList{"王记账"});
            ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
                      closing::PostingOutcome::Posted);
        }, {false, false, false, true});
        step("close", [&] {
            const closing::ClosingResult r = closing::close_month(c_, closing::closing_run_of_login());
            ASSERT_EQ(r.outcome, closing::ClosingOutcome::Closed);
            g_current_period = r.next_period;
        }, {false, false, false, true});
    }
    QStringList balances() {
        return query("select 科目,数量,余额,方向 from 科目余额表 where 方向<>'平' order by 科目");
    }
};

TEST_F(MonthEndFlow, TwoMonthsFromEntryToClosing) {
    open_books(1, 1, january_openings());
    EXPECT_EQ(offered(), (std::array{false, false, false, true}));  // an empty month may be closed
    month(1, [&] {
        add_january_vouchers();
        exec("update 凭证库 set 审核='-'");
    }, 5);
    EXPECT_EQ(balances(), (QStringList{"本年利润|0|18200|贷", "库存商品|12|1200|借", "库存现金|0|1000|借",
                                       "实收资本|0|104000|贷", "银行存款|0|110000|借", "应交税费\\应交增值税\\销项税额|0|3400|贷",
                                       "应收账款|0|13400|借"}));
    EXPECT_EQ(query("select count(*) from 总账库"), QStringList{"30"});

    month(2, [&] {
        add_page(2, 3, 1, {{"销售商品", "应收账款", 11700, 0, 0}, {"销售商品", "主营业务收入", 0, 10000, 0},
                           {"销售商品", "应交税费\\应交增值税\\销项税额", 0, 1700, 0}}, 1, 1, false);
        add_page(2, 14, 2, {{"付水电费", "管理费用\\办公费", 600, 0, 0}, {"付水电费", "银行存款", 0, 600, 0}}, 1, 1, false);
        add_page(2, 20, 3, {{"结转成本", "主营业务成本", 400, 0, 0}, {"结转成本", "库存商品", 0, 400, 4}}, 1, 1, false);
    }, 4);
    EXPECT_EQ(balances(), (QStringList{"本年利润|0|27200|贷", "库存商品|8|800|借", "库存现金|0|1000|借",
                                       "实收资本|0|104000|贷", "银行存款|0|109400|借", "应交税费\\应交增值税\\销项税额|0|5100|贷",
                                       "应收账款|0|25100|借"}));
    EXPECT_EQ(query("select 借方累计,贷方累计 from 科目余额表 where 科目='本年利润'"), QStringList{"2800|30000"});
    // Both months' rows in the general ledger: openings, two month totals,
    // two years to date per top-level account.
    EXPECT_EQ(query("select count(*) from 总账库"), QStringList{"50"});
    EXPECT_EQ(query("select 借方,贷方 from 总账库 where 科目='本年利润' and 摘要='本年累计' order by 凭证日期"),
              (QStringList{"1800|20000", "2800|30000"}));
    EXPECT_EQ(query("select 会计期间 from 基本信息"), QStringList{"2015-3-1"});
}

}  // namespace
