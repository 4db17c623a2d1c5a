// Month-end closing: the month rows it writes (January, a later start, an
// empty month, lagging accounts, December's carry-over), the general ledger
// and the balance table it rebuilds, its guards, and a closing that fails.
#include <sqlite3.h>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "shell/globals.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"
#include "support/planted_triggers.h"

namespace {

using closing::ClosingOutcome;
using fixturebooks::Line;

// Adds helpers to FixtureBooks. post and carry assert success. close moves the program's period as
// the posting window does. markers reads the 9999 rows that the closing writes.
class MonthClose : public fixturebooks::FixtureBooks {
protected:
    // Fails the calling test unless every audited voucher posts.
    void post() { ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome, closing::PostingOutcome::Posted); }
    // Carries forward in grouped, auto-audited mode, then posts the result. Outcomes other than
    // Failed pass, so a month with nothing to carry does not stop the test.
    void carry() {
        g_carry_forward_two_vouchers = 1;
        g_carry_forward_auto_post = 1;
        ASSERT_NE(closing::generate_profit_loss_vouchers(
                      c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)))
                      .outcome,
                  closing::CarryForwardOutcome::Failed);
        post();
    }
    // Closes the open month and, as the posting window does, moves the
    // program's period on.
    closing::ClosingResult close() {
        const closing::ClosingResult r = closing::close_month(c_, closing::closing_run_of_login());
        if (r.outcome == ClosingOutcome::Closed) g_current_period = r.next_period;
        return r;
    }
    // Month and opening rows are written under 凭证编号 9999. Sorting by date and then 编号 gives
    // opening, month total, year to date, and carry-over in order.
    QStringList markers(const QString& account) {
        return query("select 凭证日期,摘要,数量借,借方,数量贷,贷方 from 明细账 where 科目=? and 凭证编号=9999 "
                     "order by 凭证日期,编号",
                     {account});
    }
    // Column 0 is the account, and the figures fill columns 1 onward in order. Four "0"s are
    // appended first, so {"10","100","借"} puts 10, 100, 借 in columns 1 to 3 and zeros in columns 4
    // to 7. value() gives an empty string past the end.
    static accounts::OpeningRow opening(const char* account, QStringList figures) {
        accounts::OpeningRow r;
        r[accounts::kAccountColumn] = QString::fromUtf8(account);
        figures << "0" << "0" << "0" << "0";
        for (int c = 1; c < accounts::kOpeningColumnCount; ++c) r[c] = figures.value(c - 1);
        return r;
    }
    QStringList stored_period() { return query("select 会计期间 from 基本信息"); }
    // The snapshot that guards compare covers the dump, the stored period, and the 总账过渡 working
    // table.
    QStringList everything() { return dump() + stored_period() + query("select * from 总账过渡"); }
    // Sends the SQL straight to SQLite so that trigger statements reach the database as written.
    void raw(const char* sql) {
        ASSERT_EQ(sqlite3_exec(c_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c_.handle());
    }
};

TEST_F(MonthClose, JanuaryWritesMonthRowsAndRebuildsTheLedgers) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    post();
    carry();
    // Rows with a higher 编号 than this are the ones the closing writes.
    const int before = query("select max(编号) from 明细账").value(0).toInt();
    std::vector<int> positions;
    QStringList phases;
    closing::ClosingRun run = closing::closing_run_of_login();
    // The callbacks record every progress position and phase text the closing reports.
    run.progress.position = [&](int p) { positions.push_back(p); };
    run.progress.phase = [&](const QString& t) { phases << t; };
    const closing::ClosingResult r = closing::close_month(c_, run);
    ASSERT_EQ(r.outcome, ClosingOutcome::Closed);
    EXPECT_TRUE(r.message.isEmpty());
    // Ten accounts get month rows, so 20 month rows are expected below.
    EXPECT_EQ(r.accounts, 10);
    EXPECT_EQ(platform::text::ole_to_iso(r.next_period), "2015-02-01");
    // The period is stored without zero padding, as 2015-2-1.
    EXPECT_EQ(stored_period(), QStringList{"2015-2-1"});
    // The phases come in this order, and a blank phase ends the run.
    EXPECT_EQ(phases, (QStringList{closing::kLedgerPhase, closing::kGeneralLedgerPhase, closing::kBalanceTablePhase, " "}));
    ASSERT_FALSE(positions.empty());
    // Progress starts at 5, never goes back, passes 77, and ends at 90.
    EXPECT_EQ(positions.front(), 5);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 90);
    EXPECT_TRUE(std::find(positions.begin(), positions.end(), 77) != positions.end());

    // Twenty month rows: a month total then a year to date per account, both
    // sides summed, January's year to date equal to its month.
    const QStringList rows = query("select 凭证日期,摘要,科目,数量借,借方,数量贷,贷方 from 明细账 where 编号>? order by 编号", {before});
    EXPECT_EQ(rows.size(), 20);
    // mid(1) skips each account's opening row. 库存商品 shows only the 800 credit for 8 units, and
    // January's year to date repeats its month.
    EXPECT_EQ(markers("库存商品").mid(1), (QStringList{"2015-1-31|本月合计|0|0|8|800", "2015-1-31|本年累计|0|0|8|800"}));
    // 本年利润's month rows carry the two carry-forward vouchers: 1800 debit and 20000 credit.
    EXPECT_EQ(markers("本年利润").mid(1),
              (QStringList{"2015-1-31|本月合计|0|1800|0|20000", "2015-1-31|本年累计|0|1800|0|20000"}));
    EXPECT_EQ(markers("主营业务收入").mid(1),
              (QStringList{"2015-1-31|本月合计|0|20000|0|20000", "2015-1-31|本年累计|0|20000|0|20000"}));

    // Ten accounts each have an opening, a month total and a year to date in the general ledger,
    // giving 30 rows. The 3400 is booked to a sub-account and shows up under 应交税费.
    EXPECT_EQ(query("select count(*) from 总账库"), QStringList{"30"});
    EXPECT_EQ(query("select 凭证日期,摘要,借方,贷方 from 总账库 where 科目='应交税费' order by 编号"),
              (QStringList{"2015-1-1|年初余额|0|0", "2015-1-31|本月合计|0|3400", "2015-1-31|本年累计|0|3400"}));
    // 本年利润 nets to 20000 − 1800 = 18200 credit, and the two sides of the balance table agree at
    // 125600.
    EXPECT_EQ(query("select 科目,数量,余额,方向 from 科目余额表 where 方向<>'平' order by 科目"),
              (QStringList{"本年利润|0|18200|贷", "库存商品|12|1200|借", "库存现金|0|1000|借", "实收资本|0|104000|贷",
                           "银行存款|0|110000|借", "应交税费\\应交增值税\\销项税额|0|3400|贷", "应收账款|0|13400|借"}));
    EXPECT_EQ(query("select sum(余额) from 科目余额表 where 方向='借'"), QStringList{"125600"});
    EXPECT_EQ(query("select sum(余额) from 科目余额表 where 方向='贷'"), QStringList{"125600"});
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

// The books start in April with figures from before the start. 库存现金 has an opening balance of 2000
// debit and a year to date of 500 debit and 300 credit, and the market reads that year to date as
// a March row.
TEST_F(MonthClose, ALaterStartCountsThePreStartYearToDate) {
    open_books(4, 4,
               {opening("库存现金", {"0", "2000", "借", "0", "500", "0", "300"}),
                opening("实收资本", {"0", "2000", "贷", "0", "0", "0", "200"})});
    // April's only voucher debits cash 100 against capital.
    add_page(4, 9, 1, {{"投入", "库存现金", 100, 0, 0}, {"投入", "实收资本", 0, 100, 0}});
    post();
    // April's year to date is 500 + 100 = 600 debit and 300 credit.
    ASSERT_EQ(close().outcome, ClosingOutcome::Closed);
    // An empty May repeats the year to date with a zero month.
    ASSERT_EQ(close().outcome, ClosingOutcome::Closed);
    // May has no vouchers, yet it still gets a zero month row and repeats April's year to date.
    EXPECT_EQ(markers("库存现金"), (QStringList{"2015-1-1|年初余额|0|2000|0|0", "2015-3-31|本年累计|0|500|0|300",
                                                "2015-4-30|本月合计|0|100|0|0", "2015-4-30|本年累计|0|600|0|300",
                                                "2015-5-31|本月合计|0|0|0|0", "2015-5-31|本年累计|0|600|0|300"}));
    // mid(3) skips the opening, the March year to date, and the April month.
    EXPECT_EQ(markers("实收资本").mid(3), (QStringList{"2015-4-30|本年累计|0|0|0|300", "2015-5-31|本月合计|0|0|0|0",
                                                       "2015-5-31|本年累计|0|0|0|300"}));
    // The balance is 2000 + 600 − 300 = 2300, on the debit side.
    EXPECT_EQ(query("select 借方累计,贷方累计,余额,方向 from 科目余额表 where 科目='库存现金'"), QStringList{"600|300|2300|借"});
    EXPECT_EQ(stored_period(), QStringList{"2015-6-1"});
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

// The year to date is the year's posted rows, also where the previous
// month's year to date is missing or rows lie after the month.
TEST_F(MonthClose, YearToDateSumsTheYearsPostings) {
    // January moves 300 from cash to the bank, and February moves 50 back.
    open_books(1, 1, january_openings());
    add_page(1, 8, 1, {{"存现", "银行存款", 300, 0, 0}, {"存现", "库存现金", 0, 300, 0}});
    post();
    ASSERT_EQ(close().outcome, ClosingOutcome::Closed);
    add_page(2, 8, 1, {{"取现", "库存现金", 50, 0, 0}, {"取现", "银行存款", 0, 50, 0}});
    post();
    // Removing the bank's January year to date, and planting an April cash row of 7, tests how the
    // year to date is summed.
    exec("delete from 明细账 where 科目='银行存款' and 摘要='本年累计'");
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2015-4-2#,1,'四月','库存现金',7)");
    ASSERT_EQ(close().outcome, ClosingOutcome::Closed);
    // February's cash year to date is 50 + 7 = 57 debit against 300 credit, because the April row
    // is counted. The bank still shows 300 | 50 without its January year to date.
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 摘要='本年累计' and 凭证日期=#2015-2-28# and 科目 in ('库存现金','银行存款') order by 科目"),
              (QStringList{"库存现金|57|300", "银行存款|300|50"}));
}

// Rows are planted directly, and fill_missing_month_totals adds each account's month pair from the
// month after its last year to date up to May, for June.
TEST_F(MonthClose, LaggingAccountsGetTheirMissingMonths) {
    open_books(1, 6);
    exec("delete from 明细账");
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) values"
         "(#2015-1-1#,9999,'年初余额','甲',0,0,0,0),(#2015-2-28#,9999,'本年累计','甲',5,50,0,20),"
         "(#2015-1-1#,9999,'年初余额','乙',0,0,0,0),(#2015-2-10#,3,'付款','乙',0,9,0,0),"
         "(#2015-1-1#,9999,'年初余额','丙',0,0,0,0),(#2015-5-31#,9999,'本年累计','丙',0,1,0,0)");
    // 甲's last year to date is February, so March, April and May each get a zero month and 甲's
    // February figures repeated.
    ASSERT_TRUE(closing::fill_missing_month_totals(c_, 2015, 6));
    EXPECT_EQ(markers("甲").mid(2), (QStringList{"2015-3-31|本月合计|0|0|0|0", "2015-3-31|本年累计|5|50|0|20",
                                                 "2015-4-30|本月合计|0|0|0|0", "2015-4-30|本年累计|5|50|0|20",
                                                 "2015-5-31|本月合计|0|0|0|0", "2015-5-31|本年累计|5|50|0|20"}));
    // Not a year to date: its own month gets zero rows too.
    EXPECT_EQ(markers("乙").mid(1), (QStringList{"2015-2-28|本月合计|0|0|0|0", "2015-2-28|本年累计|0|0|0|0",
                                                 "2015-3-31|本月合计|0|0|0|0", "2015-3-31|本年累计|0|0|0|0",
                                                 "2015-4-30|本月合计|0|0|0|0", "2015-4-30|本年累计|0|0|0|0",
                                                 "2015-5-31|本月合计|0|0|0|0", "2015-5-31|本年累计|0|0|0|0"}));
    // 丙 already has May, so it gains nothing beyond its opening and May rows.
    EXPECT_EQ(markers("丙").size(), 2);
}

TEST_F(MonthClose, DecemberNetsTheCarryOverAndKeepsThePeriod) {
    open_books(12, 12,
               {opening("库存商品", {"10", "100", "借"}), opening("应付账款", {"4", "100", "贷"}),
                opening("原材料", {"5", "50", "借"}), opening("实收资本", {"0", "50", "贷"})});
    // The goods line adds 5 units and 50 and takes out 2 units and 30. Materials lose 50 and 2
    // units, payables are reduced by 20 and 1 unit, and cash gains 10.
    add_page(12, 3, 1,
             {{"进货", "库存商品", 50, 0, 5},
              {"退货", "库存商品", 0, 30, 2},
              {"付款", "应付账款", 20, 0, 1},
              {"领料", "原材料", 0, 50, 2},
              {"收款", "库存现金", 10, 0, 0}});
    post();
    // December's closing does not move into a new year. The period stays at 2015-12-1, and
    // next_period equals the current one.
    const closing::ClosingResult r = close();
    // Goods carry over 100 + 50 − 30 = 120 on the debit side and 10 + 5 − 2 = 13 units. Materials
    // net to 0 yet keep 5 − 2 = 3 units on the debit side.
    ASSERT_EQ(r.outcome, ClosingOutcome::Closed);
    EXPECT_EQ(r.next_period, g_current_period);
    EXPECT_EQ(stored_period(), QStringList{"2015-12-1"});
    // Opening plus December's year to date, netted to one side; the
    // quantities follow the amounts' side, also for a balanced account.
    EXPECT_EQ(query("select 凭证日期,凭证编号,科目,数量借,借方,数量贷,贷方 from 明细账 where 摘要='结转下年' order by 科目"),
              (QStringList{"2015-12-31|9999|库存商品|13|120|0|0", "2015-12-31|9999|库存现金|0|10|0|0",
                           "2015-12-31|9999|实收资本|0|0|0|50", "2015-12-31|9999|应付账款|0|0|3|80",
                           "2015-12-31|9999|原材料|3|0|0|0"}));
    // Each account's carry-over follows its year to date.
    EXPECT_EQ(markers("库存商品").mid(2), (QStringList{"2015-12-31|本月合计|5|50|2|30", "2015-12-31|本年累计|5|50|2|30",
                                                       "2015-12-31|结转下年|13|120|0|0"}));
    // Payables carry over 100 − 20 = 80 on the credit side, in the general ledger as well.
    EXPECT_EQ(query("select 借方,贷方 from 总账库 where 摘要='结转下年' and 科目='应付账款'"), QStringList{"0|80"});
    // After December's closing, year_closed_rows reports rows for the current period.
    EXPECT_GT(closing::year_closed_rows(c_, g_current_period), 0);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

// The cases run in order on the same books, each building on the one before. Every time, the
// closing must refuse with the given message and leave everything, including the period,
// unchanged.
TEST_F(MonthClose, GuardsRefuseAndChangeNothing) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        ClosingOutcome outcome;
        QString message;
    };
    const Case cases[] = {
        {"a voucher not posted", [] {}, ClosingOutcome::Unposted, "还有凭证未记账,不能结账!"},
        {"every page posted but one single-page voucher",
         [this] {
             post();
             // Voucher 9 is added after everything else was posted, so exactly one single-page
             // voucher is left unposted.
             add_page(1, 25, 9, {{"存现", "银行存款", 300, 0, 0}, {"存现", "库存现金", 0, 300, 0}});
         },
         ClosingOutcome::Unposted, "还有凭证未记账,不能结账!"},
        {"profit and loss not carried forward", [this] { post(); }, ClosingOutcome::NotCarriedForward,
         "结转损益还没有做,不能结账!"},
        {"a profit-and-loss voucher posted after the carry-forward",
         [this] {
             // The late 120 expense is posted after the carry-forward, so the carried balances are
             // stale again.
             carry();
             add_page(1, 31, 7, {{"补记", "管理费用\\办公费", 120, 0, 0}, {"补记", "库存现金", 0, 120, 0}});
             post();
         },
         ClosingOutcome::NotCarriedForward, "结转损益还没有做,不能结账!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // prepare runs before the snapshot, so the comparison covers only what close itself
        // changes.
        k.prepare();
        const QStringList before = everything();
        const platform::text::OleDate period = g_current_period;
        const closing::ClosingResult r = close();
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(g_current_period, period);
    }
    // Carrying the late voucher forward too lets the month close.
    carry();
    EXPECT_EQ(close().outcome, ClosingOutcome::Closed);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

TEST_F(MonthClose, AFailingClosingChangesNothingAndAStaleRunLeavesNoSecondRows) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    post();
    carry();
    const QStringList before = everything();
    testsupport::allow_triggers(c_.handle());
    // The trigger aborts only the general ledger's year-to-date insert, which comes after the
    // ledger rows and month totals have been written.
    raw("CREATE TEMP TRIGGER fail_general BEFORE INSERT ON 总账库 WHEN NEW.摘要='本年累计' "
        "BEGIN SELECT RAISE(ABORT,'injected'); END");
    const closing::ClosingResult r = close();
    EXPECT_EQ(r.outcome, ClosingOutcome::Failed);
    EXPECT_EQ(r.message, closing::kClosingFailedMessage);
    // Everything, including the stored period and 总账过渡, is as before. close() left the global
    // period alone because the outcome was not Closed.
    EXPECT_EQ(everything(), before);
    raw("DROP TRIGGER fail_general");

    // Month rows an interrupted closing left behind are replaced.
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2015-1-31#,9999,'本月合计','库存现金',777),"
         "(#2015-1-31#,9999,'本年累计','库存现金',777),(#2015-1-31#,9999,'本月合计','无人科目',1)");
    ASSERT_EQ(close().outcome, ClosingOutcome::Closed);
    // The planted rows are replaced, not added to. Cash shows its real 1000 credit, and 无人科目 has
    // no rows left.
    EXPECT_EQ(markers("库存现金").mid(1), (QStringList{"2015-1-31|本月合计|0|0|0|1000", "2015-1-31|本年累计|0|0|0|1000"}));
    EXPECT_EQ(query("select count(*) from 明细账 where 科目='无人科目'"), QStringList{"0"});
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

}  // namespace
