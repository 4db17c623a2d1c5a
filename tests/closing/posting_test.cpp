// Posting the open month's audited vouchers into the detail ledger: the rows
// it leaves, the opening and filler rows of accounts posted for the first
// time, the lines it skips, its guards, and a run that fails half-way.
#include <sqlite3.h>


#include <cmath>
#include <map>

#include "closing/posting.h"
#include "support/fixture_books.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "support/ledger_invariants.h"
#include "support/planted_triggers.h"

namespace {

using closing::ButtonState;
using closing::PostingOutcome;
using fixturebooks::kOperator;
using fixturebooks::Line;

// Tests the posting of the open month's audited vouchers on fixture books and on generated books.
// It checks the exact January 明细账 rows, the filler rows for an account first posted in a later
// month, edge lines stored raw, and refusals and a trigger-forced failure that leave dump()
// unchanged. It also covers the counts behind the button states, the invariant checker itself, and
// agreement with balances that hledger computes. post() uses the login's posting run; raw() sends
// SQL straight to the SQLite handle.
class Posting : public fixturebooks::FixtureBooks {
protected:
    closing::PostingResult post() { return closing::post_audited_vouchers(c_, closing::posting_run_of_login()); }
    // Fails the test with SQLite's own error message; used for the temporary trigger statements.
    void raw(const char* sql) {
        ASSERT_EQ(sqlite3_exec(c_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c_.handle());
    }
};

// Fields are date|voucher number|summary|account, then debit quantity, debit, credit quantity and
// credit, as 库存商品's 20|2000 opening and its 8|800 credit show. Opening rows carry voucher number
// 9999.
const QStringList kJanuaryLedger = {
    // enabling
    "2015-1-1|9999|年初余额|库存现金|0|2000|0|0",
    "2015-1-1|9999|年初余额|银行存款|0|100000|0|0",
    "2015-1-1|9999|年初余额|库存商品|20|2000|0|0",
    "2015-1-1|9999|年初余额|实收资本|0|0|0|104000",
    // posting: vouchers by number, lines in order, a zero opening row before
    // an account's first posted row
    "2015-1-1|9999|年初余额|应收账款|0|0|0|0",
    "2015-1-5|1|销售商品|应收账款|0|23400|0|0",
    "2015-1-1|9999|年初余额|主营业务收入|0|0|0|0",
    "2015-1-5|1|销售商品|主营业务收入|0|0|0|20000",
    "2015-1-1|9999|年初余额|应交税费\\应交增值税\\销项税额|0|0|0|0",
    "2015-1-5|1|销售商品|应交税费\\应交增值税\\销项税额|0|0|0|3400",
    "2015-1-1|9999|年初余额|管理费用\\办公费|0|0|0|0",
    "2015-1-10|2|购办公用品|管理费用\\办公费|0|1000|0|0",
    "2015-1-10|2|购办公用品|库存现金|0|0|0|1000",
    "2015-1-15|3|收回货款|银行存款|0|10000|0|0",
    "2015-1-15|3|收回货款|应收账款|0|0|0|10000",
    "2015-1-1|9999|年初余额|主营业务成本|0|0|0|0",
    "2015-1-20|4|结转成本|主营业务成本|0|800|0|0",
    "2015-1-20|4|结转成本|库存商品|0|0|8|800",
};

TEST_F(Posting, JanuaryPostsItsLinesWithTheirOpeningRowsAndMarksEveryPage) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    // Before posting, only the four opening rows written when the books were enabled are present.
    EXPECT_EQ(ledger().size(), 4);
    const closing::VoucherCounts before = closing::count_vouchers(c_, g_current_period);
    EXPECT_EQ((std::array{before.total, before.posted, before.unaudited}), (std::array{4, 0, 0}));

    const closing::PostingResult r = post();
    EXPECT_EQ(r.outcome, PostingOutcome::Posted);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.pages, 4);
    // The nine rows are the voucher lines (3+2+2+2). The five zero opening rows are not counted,
    // which is how kJanuaryLedger reaches 18 rows: 4 + 5 + 9.
    EXPECT_EQ(r.rows, 9);
    EXPECT_EQ(ledger(), kJanuaryLedger);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    EXPECT_EQ(query("select distinct 登账 from 凭证库"), QStringList{kOperator});
    const closing::VoucherCounts after = closing::count_vouchers(c_, g_current_period);
    EXPECT_EQ((std::array{after.total, after.posted, after.unaudited}), (std::array{4, 4, 0}));
    // Accounts with opening figures stay in use.
    EXPECT_EQ(query("select count(*) from 会计科目 where 是否启用=true and 科目名称 in "
                    "('库存现金','银行存款','库存商品','实收资本')"),
              QStringList{"4"});

    // A second run finds nothing to post and changes nothing.
    const QStringList posted = dump();
    // A run with nothing left to post still reports Posted.
    EXPECT_EQ(post().outcome, PostingOutcome::Posted);
    EXPECT_EQ(dump(), posted);
}

TEST_F(Posting, FirstPostingInALaterMonthFillsTheMonthsBefore) {
    struct Case {
        int start_month;
        QStringList rows;  // of 应收账款, before its posted row
    };
    const Case cases[] = {
        {1,
         {"2015-1-1|9999|年初余额", "2015-1-31|9999|本月合计", "2015-1-31|9999|本年累计", "2015-2-28|9999|本月合计",
          "2015-2-28|9999|本年累计", "2015-3-31|9999|本月合计", "2015-3-31|9999|本年累计", "2015-4-30|9999|本月合计",
          "2015-4-30|9999|本年累计"}},
        // Start month 2: only the zero year to date before the start, as
        // enabling writes it; no month total there.
        {2,
         {"2015-1-1|9999|年初余额", "2015-1-31|9999|本年累计", "2015-2-28|9999|本月合计", "2015-2-28|9999|本年累计",
          "2015-3-31|9999|本月合计", "2015-3-31|9999|本年累计", "2015-4-30|9999|本月合计", "2015-4-30|9999|本年累计"}},
        {3,
         {"2015-1-1|9999|年初余额", "2015-2-28|9999|本年累计", "2015-3-31|9999|本月合计", "2015-3-31|9999|本年累计",
          "2015-4-30|9999|本月合计", "2015-4-30|9999|本年累计"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start_month);
        // Clears the previous case's voucher before the books are opened again.
        exec("delete from 凭证库");
        open_books(k.start_month, 5);
        // Line fields are summary, account, debit, credit and quantity; the page balances, 500+20
        // against 520.
        add_page(5, 8, 1, {{"赊销", "应收账款", 500, 0, 0}, {"赊销", "应收账款", 20, 0, 0},
                           {"赊销", "主营业务收入", 0, 520, 0}});
        ASSERT_EQ(post().outcome, PostingOutcome::Posted);
        QStringList expected = k.rows;
        // Both 应收账款 lines post as their own rows after the filler rows.
        expected << "2015-5-8|1|赊销" << "2015-5-8|1|赊销";
        // Two lines on the same new account: the second finds the opening row.
        EXPECT_EQ(query("select 凭证日期,凭证编号,摘要 from 明细账 where 科目='应收账款' order by 编号"), expected);
        // Every filler row is all zero, so the count equals the filler rows listed. For start
        // month 1 that is 1 opening row plus 4 months × 2 = 9; for start month 3 it is 1 + 1 + 2 ×
        // 2 = 6.
        EXPECT_EQ(query("select count(*) from 明细账 where 科目='应收账款' and 借方=0 and 贷方=0 and 数量借=0 and 数量贷=0"),
                  QStringList{QString::number(k.rows.size())});
    }
}

TEST_F(Posting, EdgeLinesArePostedAsTheyStand) {
    open_books(1, 1);
    // Lines the voucher window refuses to save, as an older file may hold them.
    store_raw_page(1, 3, 1,
                   {{"两边都有", "银行存款", 50, 50, 0},            // no row
                    {"只有数量", "库存商品", 0, 0, 3},              // debit row of 0 with its quantity
                    {"红字冲销", "主营业务收入", 0, -200, 0},       // stays a credit, negative
                    {"红字借方", "应收账款", -200, 0, 0},           // stays a debit, negative
                    {"O'Neil退款", "库存现金", 0, 0.01, 0},        // a quote reaches the ledger as typed
                    {"", "", 70, 0, 0}});                           // no account: skipped
    ASSERT_EQ(post().outcome, PostingOutcome::Posted);
    // The both-sided line and the line without an account leave no rows; the others appear in line
    // order.
    EXPECT_EQ(query("select 摘要,科目,数量借,借方,数量贷,贷方 from 明细账 where 凭证编号<>9999 order by 编号"),
              (QStringList{"只有数量|库存商品|3|0|0|0", "红字冲销|主营业务收入|0|0|0|-200", "红字借方|应收账款|0|-200|0|0",
                           "O'Neil退款|库存现金|0|0|0|0.01"}));
    // The line with both amounts still got its opening row, and the page is posted.
    EXPECT_EQ(query("select count(*) from 明细账 where 科目='银行存款' and 摘要='年初余额'"), QStringList{"1"});
    // The single page counts as posted even though one of its lines produced no row.
    EXPECT_EQ(query("select 登账 from 凭证库"), QStringList{kOperator});
}

TEST_F(Posting, RefusalsChangeNothing) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    {
        SCOPED_TRACE("an unaudited page");
        // The last argument leaves this page unaudited.
        add_page(1, 25, 5, {{"未审", "库存现金", 5, 0, 0}, {"未审", "银行存款", 0, 5, 0}}, 1, 1, false);
        const QStringList before = dump();
        const closing::PostingResult r = post();
        EXPECT_EQ(r.outcome, PostingOutcome::Unaudited);
        EXPECT_EQ(r.message, "本月还有凭证末审核,请全部审核完毕再记账!");
        EXPECT_EQ(dump(), before);
        // Removes the unaudited page so the next case meets only the 9999 guard.
        exec("delete from 凭证库 where 月编号=5");
    }
    {
        SCOPED_TRACE("a voucher numbered 9999");
        // 9999 is the number carried by opening rows. A voucher numbered 9999 is refused with
        // NumberTooLarge, and the message names it by date and number.
        add_page(1, 28, 9999, {{"编号太大", "库存现金", 5, 0, 0}, {"编号太大", "银行存款", 0, 5, 0}});
        const QStringList before = dump();
        const closing::PostingResult r = post();
        EXPECT_EQ(r.outcome, PostingOutcome::NumberTooLarge);
        EXPECT_EQ(r.voucher, "2015年1月28日 9999号");
        EXPECT_TRUE(r.message.contains(r.voucher));
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(Posting, AFailingInsertRollsTheWholeRunBack) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    const QStringList before = dump();
    // Aborts the third voucher's first posted row, after two vouchers' rows.
    testsupport::allow_triggers(c_.handle());
    // A TEMP trigger exists only on this connection. It fires after vouchers 1 and 2 have inserted
    // their rows, so the unchanged dump shows the whole run rolling back.
    raw("CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON 明细账 WHEN NEW.凭证编号=3 "
        "BEGIN SELECT RAISE(ABORT,'injected'); END");
    const closing::PostingResult r = post();
    EXPECT_EQ(r.outcome, PostingOutcome::Failed);
    EXPECT_EQ(r.message, "记账失败，账簿没有改变。");
    EXPECT_EQ(dump(), before);

    raw("DROP TRIGGER fail_insert");
    // The failed run left no 登账 marks, so the rerun posts every page and gives the full January
    // ledger.
    EXPECT_EQ(post().outcome, PostingOutcome::Posted);
    EXPECT_EQ(ledger(), kJanuaryLedger);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

TEST_F(Posting, CountsDecideTheOperations) {
    open_books(1, 1, january_openings());
    struct Case {
        const char* what;
        closing::VoucherCounts counts;
        closing::OperationButtons buttons;
    };
    // Each case reads as post, carry forward, close. For example, an empty month disables posting,
    // enables carry forward and leaves the close button unchanged.
    const auto D = ButtonState::Disabled, E = ButtonState::Enabled, U = ButtonState::Unchanged;
    const Case cases[] = {
        {"empty month", {0, 0, 0}, {D, E, U}},
        {"all posted", {4, 4, 0}, {D, E, U}},
        {"some to post", {4, 1, 0}, {E, D, D}},
        {"one unaudited", {4, 4, 1}, {D, D, D}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const closing::OperationButtons b = closing::operation_buttons(k.counts);
        EXPECT_EQ(b.post, k.buttons.post);
        EXPECT_EQ(b.carry_forward, k.buttons.carry_forward);
        EXPECT_EQ(b.close_month, k.buttons.close_month);
    }

    // A voucher whose pages carry two dates counts twice; a page posted or
    // unaudited makes its voucher so. The window stores neither, nor the
    // one-sided page.
    store_raw_page(1, 6, 1, {{"a", "库存现金", 1, 0, 0}}, 1, 2);
    store_raw_page(1, 7, 1, {{"a", "银行存款", 0, 1, 0}}, 2, 2, false);
    store_raw_page(1, 9, 2, {{"b", "库存现金", 1, 0, 0}}, 1, 2);
    store_raw_page(1, 9, 2, {{"b", "银行存款", 0, 1, 0}}, 2, 2, false);
    store_raw_page(2, 1, 1, {{"c", "库存现金", 1, 0, 0}});  // another month
    exec("update 凭证库 set 登账='某人' where 月编号=2 and 页号=1");
    // The total is 3: voucher 1 counts once for each of its two dates, and voucher 2 once. Posted
    // is 1 because voucher 2's page 1 is marked. Unaudited is 2: voucher 1's page dated the 7th
    // and voucher 2's page 2. The month-2 page is not counted.
    const closing::VoucherCounts counts = closing::count_vouchers(c_, g_current_period);
    EXPECT_EQ((std::array{counts.total, counts.posted, counts.unaudited}), (std::array{3, 1, 2}));

    // December after the year end; the carry-forward already posted.
    set_period(12);
    EXPECT_EQ(closing::year_closed_rows(c_, g_current_period), 0);
    exec("insert into 总账库(凭证日期,摘要,科目,借方,贷方) values(#2015-12-31#,'结转下年','库存现金',2000,0)");
    // The 结转下年 row dated 31 December is now counted for December.
    EXPECT_EQ(closing::year_closed_rows(c_, g_current_period), 1);
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2015-12-31#,7,'自动结转凭证','本年利润',5)");
    EXPECT_EQ(closing::carry_forward_rows(c_, g_current_period), 1);
    set_period(11);
    // The same 明细账 row falls outside November's period, so nothing is counted.
    EXPECT_EQ(closing::carry_forward_rows(c_, g_current_period), 0);
}

TEST_F(Posting, GeneratedMonthPostsEveryLineAndBalances) {
    testsupport::BooksSpec spec;
    spec.accounts = 150;
    spec.voucher_pages = 600;
    spec.audited = true;
    spec.seed = 11;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, books.folder));
    g_operator_name = kOperator;
    for (int month : {3, 4}) {
        SCOPED_TRACE(month);
        ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, 1, g_current_period));
        const QString range = QStringLiteral("凭证日期>=#2015-%1-1# and 凭证日期<#2015-%2-1#").arg(month).arg(month + 1);
        int lines = 0;
        // Counts lines over the seven line slots of each page, keeping only those with an account
        // that are not both-sided, as posting does.
        for (int i = 1; i <= 7; ++i)
            lines += fixturebooks::query_rows(c, QStringLiteral("select count(*) from 凭证库 where month(日期)=%1 and 科目%2<>'' "
                                                               "and not (abs(借方金额%2)>0.0000001 and abs(贷方金额%2)>0.0000001)")
                                                    .arg(month).arg(i))
                         .value(0)
                         .toInt();
        const closing::PostingResult r = closing::post_audited_vouchers(c, closing::posting_run_of_login());
        ASSERT_EQ(r.outcome, PostingOutcome::Posted);
        EXPECT_GT(r.rows, 0);
        EXPECT_EQ(r.rows, lines);
        EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 明细账 where 凭证编号<>9999 and " + range),
                  QStringList{QString::number(lines)});
        // Generated vouchers balance, so the month's posted rows do too.
        const QStringList sums =
            fixturebooks::query_rows(c, "select sum(借方),sum(贷方) from 明细账 where 凭证编号<>9999 and " + range);
        ASSERT_EQ(sums.size(), 1);
        const QStringList both = sums[0].split(u'|');
        // Balanced vouchers mean the month's debit and credit sums agree within 1e-7.
        EXPECT_NEAR(both[0].toDouble(), both[1].toDouble(), 1e-7);
        EXPECT_EQ(fixturebooks::query_rows(c, QStringLiteral("select count(*) from 凭证库 where month(日期)=%1 and 登账<>'王记账'")
                                                  .arg(month)),
                  QStringList{"0"});
        // Every posted account has exactly one opening row.
        EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from (select 科目 from 明细账 where 摘要='年初余额' "
                                             "group by 科目 having count(*)<>1)"),
                  QStringList{"0"});
        EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});
    }
}

// The checker itself finds what it is for.
TEST_F(Posting, InvariantCheckerFindsBrokenBooks) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    set_period(3);
    exec("update 凭证库 set 日期=#2015-3-5# where 月编号=1");
    exec("update 凭证库 set 日期=#2015-3-10# where 月编号=2");
    exec("update 凭证库 set 日期=#2015-3-15# where 月编号=3");
    exec("update 凭证库 set 日期=#2015-3-20# where 月编号=4");
    ASSERT_EQ(post().outcome, PostingOutcome::Posted);
    // Months 1 and 2 count as closed for the checker.
    const QStringList missing = testsupport::month_marker_violations(c_);
    EXPECT_FALSE(missing.isEmpty());
    EXPECT_TRUE(missing.join(u'\n').contains("库存现金: 0 本月合计 rows on 2015-01-31"));

    // With January open, no earlier month counts as closed, so the same books pass every check
    // before the corruptions below.
    exec("update 基本信息 set 会计期间=#2015-1-1#");
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    exec("update 明细账 set 借方=23000 where 摘要='销售商品' and 科目='应收账款'");
    // Changing 23400 to 23000 unbalances voucher 1; each later check looks only at its own kind of
    // fault.
    EXPECT_EQ(testsupport::posted_page_violations(c_).size(), 2);
    EXPECT_EQ(testsupport::trial_balance_violations(c_).size(), 1);
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目) values(#2014-12-31#,1,'早于年初','库存现金')");
    EXPECT_EQ(testsupport::ledger_order_violations(c_), QStringList{"库存现金: the opening row is not its first row"});
    exec("update 总账库 set 借方=1 where 科目='库存现金'");
    EXPECT_EQ(testsupport::general_ledger_violations(c_).size(), 1);
    exec("update 科目余额表 set 方向='贷' where 科目='库存现金'");
    EXPECT_EQ(testsupport::balance_table_violations(c_).size(), 1);
}

// A year of generated vouchers posted month by month: each account's balance
// in the ledger (opening row and posted rows) is the one hledger computes
// from the same books' journal.
TEST_F(Posting, PostedBalancesAgreeWithHledger) {
    testsupport::BooksSpec spec;
    spec.accounts = 120;
    spec.voucher_pages = 300;
    spec.audited = true;
    spec.seed = 17;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, books.folder));
    g_operator_name = kOperator;
    for (int month = 1; month <= 12; ++month) {
        ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, 1, g_current_period));
        ASSERT_EQ(closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome, PostingOutcome::Posted);
    }
    // No page keeps the unposted 登账 value '-' after all twelve months.
    EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 凭证库 where 登账='-'"), QStringList{"0"});
    EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});

    const QString journal = run_dir_.path() + "books.journal";
    QString error;
    ASSERT_TRUE(testsupport::write_journal(c, journal, &error)) << error.toStdString();
    std::map<QString, double> read;
    QString hledger_error;
    ASSERT_TRUE(testsupport::hledger_balances(journal, read, &hledger_error)) << hledger_error.toStdString();
    int compared = 0;
    for (const QString& row : fixturebooks::query_rows(
             c, "select 科目,sum(借方)-sum(贷方) from 明细账 where 凭证编号<>9999 or 摘要='年初余额' group by 科目")) {
        const QStringList f = row.split(u'|');
        const double balance = f[1].toDouble();
        const QString account = testsupport::journal_account_name(f[0]);
        // Near-zero balances are skipped and not looked up in hledger's result.
        if (std::fabs(balance) < 0.005) continue;
        ASSERT_TRUE(read.count(account)) << account.toStdString();
        EXPECT_NEAR(read[account], balance, 0.005) << account.toStdString();
        ++compared;
    }
    // Every compared account was found in hledger's balances, so equal counts mean hledger lists
    // no further account.
    EXPECT_EQ(compared, static_cast<int>(read.size()));
    EXPECT_GT(compared, 20);
}

}  // namespace
