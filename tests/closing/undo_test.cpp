// Undoing the open month's posting and the last closing: what each takes
// back, what stays, the refusals, and a closed December taken back and
// closed again.
#include "year_end_support.h"

namespace {

using closing::UndoCloseCheck;

class Undo : public yearend::YearBooks {
protected:
    QStringList balances() { return query("select * from 科目余额表 order by rowid"); }
    QStringList period() { return query("select 会计期间 from 基本信息"); }
    bool undo_close() {
        platform::text::OleDate back = 0;
        if (!closing::undo_period_close_books(c_, g_current_period, back)) return false;
        g_current_period = back;
        return true;
    }
};

TEST_F(Undo, RefusalsComeBeforeAnyChange) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    post();
    const QStringList before = dump() + period();
    platform::text::OleDate start = 0;
    // The start month.
    EXPECT_EQ(closing::check_undo_period_close(c_, g_current_period, start), UndoCloseCheck::StartMonth);
    EXPECT_EQ(start, g_start_date);
    EXPECT_EQ(dump() + period(), before);
    carry();
    ASSERT_EQ(close().outcome, closing::ClosingOutcome::Closed);
    add_page(2, 5, 1, {{"销售", "库存现金", 50, 0, 0}, {"销售", "主营业务收入", 0, 50, 0}});
    post();
    const QStringList february = dump() + period();
    // Posted vouchers in the open month.
    EXPECT_EQ(closing::check_undo_period_close(c_, g_current_period, start), UndoCloseCheck::PostedVouchers);
    EXPECT_EQ(dump() + period(), february);
    // January is never moved back, whatever the start.
    exec("update 基本信息 set 启用日期=#2014-12-1#");
    platform::text::OleDate back = 0, january = 0;
    platform::text::ole_from_ymd(2015, 1, 1, january);
    EXPECT_EQ(closing::check_undo_period_close(c_, january, start), UndoCloseCheck::PostedVouchers);
    EXPECT_FALSE(closing::undo_period_close_books(c_, january, back));
    EXPECT_EQ(dump() + period(), february);
}

TEST_F(Undo, ThirdMonthTakenBackToTheSecond) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    const QStringList january_balances = balances();
    add_page(2, 5, 1, {{"办公", "管理费用\\办公费", 30, 0, 0}, {"办公", "库存现金", 0, 30, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    // March: a posting that writes filler rows for an account first used now.
    add_page(3, 5, 1, {{"存款", "银行存款", 500, 0, 0}, {"存款", "库存现金", 0, 500, 0}});
    post();
    const QStringList fillers = query("select 凭证日期,摘要,科目 from 明细账 where 科目='银行存款' and 凭证日期<#2015-3-1# "
                                      "order by 编号");
    ASSERT_FALSE(fillers.isEmpty());

    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_EQ(query("select count(*) from 明细账 where 凭证日期>=#2015-3-1#"), QStringList{"0"});
    EXPECT_EQ(query("select 登账 from 凭证库 where month(日期)=3"), QStringList{"-"});
    EXPECT_EQ(query("select 凭证日期,摘要,科目 from 明细账 where 科目='银行存款' and 凭证日期<#2015-3-1# order by 编号"),
              fillers);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});

    platform::text::OleDate start = 0;
    ASSERT_EQ(closing::check_undo_period_close(c_, g_current_period, start), UndoCloseCheck::Allowed);
    ASSERT_TRUE(undo_close());
    EXPECT_EQ(period(), QStringList{"2015-2-1"});
    EXPECT_EQ(query("select count(*) from 明细账 where 凭证日期>=#2015-2-1# and 摘要 in ('本月合计','本年累计')"),
              QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 总账库 where 凭证日期>=#2015-2-1# and 摘要 in ('本月合计','本年累计')"),
              QStringList{"0"});
    EXPECT_EQ(balances(), january_balances);
    // February's vouchers stay posted until its posting is undone.
    EXPECT_EQ(query("select distinct 登账 from 凭证库 where month(日期)=2 and 摘要1='办公'"), QStringList{fixturebooks::kOperator});
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_EQ(query("select 摘要1,登账 from 凭证库 where month(日期)=2"), QStringList{"办公|-"});
    EXPECT_EQ(query("select count(*) from 明细账 where month(凭证日期)=2 and 摘要<>'年初余额'"), QStringList{"0"});
    // Closing again gives back what the first closing gave.
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_GT(query("select count(*) from 凭证库 where month(日期)=2 and 摘要1='自动结转凭证'").value(0).toInt(), 0);
}

// The opening rows are dated 1 January, inside the month that 反记账 takes
// back in a set started in January: they stay, and posting again gives the
// ledger of the first posting.
TEST_F(Undo, JanuaryPostingTakenBackKeepsTheOpeningRows) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    post();
    const QString openings_sql = "select 凭证日期,科目,借方,贷方 from 明细账 where 摘要='年初余额' order by 科目";
    const QStringList openings = query(openings_sql);
    ASSERT_EQ(openings, (QStringList{"2015-1-1|库存现金|2000|0", "2015-1-1|实收资本|0|2000", "2015-1-1|主营业务收入|0|0"}));
    // Each account's rows in the order its books read them.
    const QString ledger_sql = "select 科目,凭证日期,凭证编号,摘要,借方,贷方 from 明细账 order by 科目,编号";
    const QStringList posted = query(ledger_sql);

    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_EQ(query(openings_sql), openings);
    EXPECT_EQ(query("select count(*) from 明细账 where 摘要<>'年初余额'"), QStringList{"0"});
    EXPECT_EQ(query("select distinct 登账 from 凭证库"), QStringList{"-"});
    post();
    EXPECT_EQ(query(ledger_sql), posted);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

// Undoing a closing tells each step as it begins, in order: the detail
// ledger's total rows, then the general ledger's, then the balance table.
TEST_F(Undo, ProgressTextsComeAsTheirStepsBegin) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    const QString totals = "select count(*) from %1 where 凭证日期<#2015-2-1# and 摘要 in ('本月合计','本年累计')";
    QStringList steps;
    platform::text::OleDate back = 0;
    ASSERT_TRUE(closing::undo_period_close_books(c_, g_current_period, back, [&](const QString& text) {
        const bool detail = query(totals.arg("明细账")) != QStringList{"0"};
        const bool general = query(totals.arg("总账库")) != QStringList{"0"};
        steps << QStringLiteral("%1 明细账%2 总账库%3").arg(text).arg(detail ? "有" : "无").arg(general ? "有" : "无");
    }));
    EXPECT_EQ(steps, (QStringList{"正在删除明细帐中的本月合计、本年累计....... 明细账有 总账库有",
                                  "正在删除总分类帐中的本月合计、本年累计....... 明细账无 总账库有",
                                  "重新生成科目余额表....... 明细账无 总账库无"}));
}

TEST_F(Undo, ClosedDecemberTakenBackAndClosedAgain) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    const QStringList year_end = query("select 科目,借方,贷方 from 明细账 where 摘要='结转下年' order by 科目");
    // 反记账 in the closed December: the balance table as of November.
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_EQ(query("select count(*) from 明细账 where 凭证日期>=#2015-12-1#"), QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 总账库 where 凭证日期>=#2015-12-1#"), QStringList{"0"});
    EXPECT_EQ(query("select 科目,余额,方向 from 科目余额表 where 余额<>0 order by 科目"),
              (QStringList{"库存现金|2000|借", "实收资本|2000|贷"}));
    EXPECT_EQ(query("select count(*) from 凭证库 where 摘要1='自动结转凭证'"), QStringList{"0"});
    // Closing it again: one carry-over row per account, as the first time.
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 摘要='结转下年' order by 科目"), year_end);

    // An empty closed December taken back by 反结账 loses its closing rows.
    exec("delete from 凭证库");
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_GT(query("select count(*) from 明细账 where 摘要='结转下年'").value(0).toInt(), 0);
    ASSERT_TRUE(undo_close());
    EXPECT_EQ(period(), QStringList{"2015-11-1"});
    EXPECT_EQ(query("select count(*) from 明细账 where 凭证日期>=#2015-11-1# and 凭证编号=9999"), QStringList{"0"});
    EXPECT_EQ(query("select count(*) from 总账库 where 凭证日期>=#2015-11-1#"), QStringList{"0"});
    ASSERT_NO_FATAL_FAILURE(cycle());  // November
    ASSERT_NO_FATAL_FAILURE(cycle());  // December and the renewal
    EXPECT_EQ(query("select count(*) from 明细账 where 摘要='结转下年'"),
              query("select count(distinct 科目) from 明细账 where 摘要='结转下年'"));
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 摘要='结转下年' and (借方<>0 or 贷方<>0) order by 科目"),
              (QStringList{"库存现金|2000|0", "实收资本|0|2000"}));
    EXPECT_EQ(next_query("select 科目,借方,贷方 from 明细账 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"库存现金|2000|0", "实收资本|0|2000"}));
}

}  // namespace
