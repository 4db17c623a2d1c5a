// The profit-and-loss carry-forward: the balances it reads, the vouchers it
// writes (kinds, layouts, numbering, both modes), its auto-audit, and a run
// that fails half-way.
#include <sqlite3.h>

#include "closing/carry_forward.h"
#include "closing/posting.h"
#include "shell/globals.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"
#include "vouchers/voucher_book.h"
#include "support/planted_triggers.h"

namespace {

using closing::CarryForwardOutcome;
using closing::GroupKind;
using fixturebooks::kOperator;
using fixturebooks::Line;

// Adds helpers to FixtureBooks that work at the voucher-table level. post and carry go through the
// same entry points as a logged-in user. pages flattens every 自动结转凭证 page into one comparable
// line. raw and add_account plant triggers and chart rows directly.
class CarryForward : public fixturebooks::FixtureBooks {
protected:
    // Posts every audited voucher of the open month with the login's run; the carry-forward reads
    // the posted balances, so tests post before carrying.
    closing::PostingResult post() { return closing::post_audited_vouchers(c_, closing::posting_run_of_login()); }
    // grouped picks the mode that writes one expense and one revenue voucher; false gives one
    // voucher per account. audit decides whether 审核 is filled with the operator or left "-". Both
    // globals are set on every call, so an earlier call's mode never leaks into a later one.
    closing::CarryForwardResult carry(bool grouped = true, bool audit = true) {
        g_carry_forward_two_vouchers = grouped ? 1 : 0;
        g_carry_forward_auto_post = audit ? 1 : 0;
        // The account list is rebuilt from the chart on each call, so accounts added by a test are
        // seen without further setup.
        return closing::generate_profit_loss_vouchers(
            c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)));
    }
    // The carry-forward pages: number, page, pages, date, 审核, the used
    // lines as account:debit/credit/quantity, and the totals.
    QStringList pages() {
        // Each page becomes "number page pages date 审核 line… debit=credit", in 月编号, 页号 order.
        QStringList out;
        // query joins a row's columns with '|'; the first five fields are the page header and the
        // next 28 are seven line slots.
        for (const QString& row :
             query("select 月编号,页号,总页号,日期,审核,"
                   "科目1,借方金额1,贷方金额1,数量1,科目2,借方金额2,贷方金额2,数量2,科目3,借方金额3,贷方金额3,数量3,"
                   "科目4,借方金额4,贷方金额4,数量4,科目5,借方金额5,贷方金额5,数量5,科目6,借方金额6,贷方金额6,数量6,"
                   "科目7,借方金额7,贷方金额7,数量7,借方合计,贷方合计 from 凭证库 where 摘要1='自动结转凭证' "
                   "order by 月编号,页号")) {
            // Fields 0 to 4 are the header, fields 5 to 32 the line slots, and 33 and 34 the
            // totals.
            const QStringList f = row.split(u'|');
            QStringList page = f.mid(0, 5);
            for (int i = 0; i < 7; ++i) {
                // Slot i starts at 5 + 4·i: slot 0 is fields 5 to 8, and slot 6 is fields 29 to
                // 32.
                const int at = 5 + i * 4;
                // Unused slots have an empty account and are dropped, so a page shows only its
                // written lines.
                if (!f[at].isEmpty()) page << f[at] + ":" + f[at + 1] + "/" + f[at + 2] + "/" + f[at + 3];
            }
            // The totals are appended to every page, including the "0=0" that pages other than the
            // last carry.
            page << f[33] + "=" + f[34];
            out << page.join(u' ');
        }
        return out;
    }
    // Sends the SQL straight to SQLite so that trigger statements reach the database as written. A
    // failure stops only this helper, and gtest reports SQLite's error text.
    void raw(const char* sql) {
        ASSERT_EQ(sqlite3_exec(c_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c_.handle());
    }
    // A profit-and-loss sub-account of the chart.
    void add_account(const QString& name, const QString& parent, const QString& side, const QString& code) {
        // Quotes are doubled in the name and parent so that names such as O'Neil stay valid SQL
        // literals. The new row gets 科目级别 1, while first-level rows in these tests use 0.
        exec(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                            "values('%1','%2','%3','损益类','%4',1)")
                 .arg(code, QString(name).replace("'", "''"), QString(parent).replace("'", "''"), side));
    }
};

// Checks lay_out_group alone, without books. 13 made-up rows are split over pages of seven lines,
// and the 本年利润 line ("P") is placed first for expense groups and last for revenue groups.
TEST_F(CarryForward, GroupsAreLaidOutOnPagesOfSevenLines) {
    std::vector<closing::GroupRow> rows;
    // Builds rows A01 to A13, where row i has amount 10·i and quantity i; the zero-padding keeps
    // the names two digits wide.
    for (int i = 1; i <= 13; ++i) rows.push_back({QStringLiteral("A%1").arg(i, 2, 10, QChar('0')), 10.0 * i, 1.0 * i});
    // Returns the first n rows.
    auto first = [&](int n) { return std::vector<closing::GroupRow>(rows.begin(), rows.begin() + n); };
    struct Case {
        GroupKind kind;
        int rows;
        QStringList pages;  // per page: the accounts of its lines, "P" for 本年利润
    };
    const Case cases[] = {
        {GroupKind::ExpenseDebit, 1, {"P A01"}},
        {GroupKind::ExpenseDebit, 6, {"P A01 A02 A03 A04 A05 A06"}},
        {GroupKind::ExpenseDebit, 7, {"P A01 A02 A03 A04 A05 A06", "A07"}},
        {GroupKind::ExpenseCredit, 13, {"P A01 A02 A03 A04 A05 A06", "A07 A08 A09 A10 A11 A12 A13"}},
        {GroupKind::RevenueCredit, 1, {"A01 P"}},
        {GroupKind::RevenueCredit, 6, {"A01 A02 A03 A04 A05 A06 P"}},
        {GroupKind::RevenueCredit, 7, {"A01 A02 A03 A04 A05 A06 A07", "P"}},
        {GroupKind::RevenueDebit, 13, {"A01 A02 A03 A04 A05 A06 A07", "A08 A09 A10 A11 A12 A13 P"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rows);
        // The total 1000 is passed apart from the rows and differs from their sum (13 rows add to
        // 910). The checks below therefore show that the P line carries the given total and not a
        // sum it works out itself.
        const std::vector<closing::CarryPage> pages = closing::lay_out_group(k.kind, first(k.rows), 1000, "P");
        QStringList seen;
        for (const closing::CarryPage& p : pages) {
            // Every page records the page count, e.g. 2 on both pages of the 13-row case.
            EXPECT_EQ(p.pages, static_cast<int>(pages.size()));
            // Only the last page has totals; the address comparison picks out exactly that page.
            EXPECT_EQ(p.has_totals, &p == &pages.back());
            QStringList accounts;
            for (const closing::CarryLine& l : p.lines) accounts << l.account;
            seen << accounts.join(u' ');
        }
        EXPECT_EQ(seen, k.pages);
        // Sides and signs: expenses are closed on the credit side, revenues
        // on the debit side; the unusual balance goes negative.
        const bool expense = k.kind == GroupKind::ExpenseDebit || k.kind == GroupKind::ExpenseCredit;
        // Expenses with a credit balance and revenues with a debit balance are written as negative
        // amounts, i.e. in red.
        const double sign = k.kind == GroupKind::ExpenseCredit || k.kind == GroupKind::RevenueDebit ? -1 : 1;
        for (const closing::CarryPage& p : pages)
            for (const closing::CarryLine& l : p.lines) {
                const bool profit = l.account == "P";
                // An expense account is closed on the credit side against a debit to P, and a
                // revenue account on the debit side against a credit to P. So has_debit is true
                // when "is expense" equals "is P".
                EXPECT_EQ(l.has_debit, expense == profit);
                // Only the account lines carry a quantity; the P line never does.
                EXPECT_EQ(l.has_quantity, !profit);
                const double amount = l.has_debit ? l.debit : l.credit;
                // Each account line's amount comes from its own row: "A07" gives 7 and so 70, with
                // the group's sign applied.
                EXPECT_EQ(amount, sign * (profit ? 1000 : 10.0 * l.account.mid(1).toInt()));
            }
        // Both totals equal the signed total passed in, not the sum of the rows.
        EXPECT_EQ(pages.back().debit_total, sign * 1000);
        EXPECT_EQ(pages.back().credit_total, sign * 1000);
    }
    // An empty group yields no pages at all, not even a P line.
    EXPECT_TRUE(closing::lay_out_group(GroupKind::ExpenseDebit, {}, 0, "P").empty());
}

// Runs a full January through the grouped, auto-audited mode. It checks the account list, the
// balance table, the two vouchers, their posting, a second run, and a voucher typed afterwards.
TEST_F(CarryForward, JanuaryGivesOneExpenseAndOneRevenueVoucherAuditedForPosting) {
    // The prior-year adjustment account is a first-level profit-and-loss
    // account too, but it is not carried into this year's profit.
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
         "values('5901','以前年度损益调整','','损益类','借',0)");
    // The 5901 row added above must be present before the books are opened and the list is filled.
    open_books(1, 1, january_openings());
    add_january_vouchers();
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);

    // The list: first-level profit-and-loss accounts by code, prior-year
    // adjustments left out.
    const std::vector<closing::ProfitLossAccount> list = closing::fill_profit_loss_account_list(c_);
    // Every list entry is first-level (no backslash), is not a prior-year adjustment, and closes
    // into 本年利润.
    ASSERT_FALSE(list.empty());
    for (const closing::ProfitLossAccount& a : list) {
        EXPECT_FALSE(a.account.contains(u'\\'));
        EXPECT_FALSE(a.account.startsWith("以前年度"));
        EXPECT_EQ(a.counter_account, "本年利润");
    }
    // The list is also stored in 结转损益, one row per entry, with no prior-year row.
    EXPECT_EQ(query("select count(*) from 结转损益"), QStringList{QString::number(list.size())});
    EXPECT_EQ(query("select count(*) from 结转损益 where 需要结转的科目 like '以前年度%'"), QStringList{"0"});

    const closing::CarryForwardResult r = carry();
    ASSERT_EQ(r.outcome, CarryForwardOutcome::Generated);
    // Numbering continues after the month's existing vouchers, which end at 4 here.
    EXPECT_EQ(r.vouchers, (std::vector<int>{5, 6}));
    EXPECT_TRUE(r.message.isEmpty());
    // The balance table nets each account's month: 管理费用\办公费 has a debit of 1000 and so shows 借
    // 1000. Sub-accounts keep their own rows.
    EXPECT_EQ(query("select 科目,数量借,借方累计,数量贷,贷方累计,方向,余额,数量 from 结转损益用余额表 order by 科目"),
              (QStringList{"管理费用\\办公费|0|1000|0|0|借|1000|0", "主营业务成本|0|800|0|0|借|800|0",
                           "主营业务收入|0|0|0|20000|贷|20000|0"}));
    // The expense voucher debits 本年利润 with 1000 + 800 = 1800; the revenue voucher moves the 20000
    // credit across.
    EXPECT_EQ(pages(), (QStringList{
                           "5 1 1 2015-1-31 王记账 本年利润:1800/0/0 管理费用\\办公费:0/1000/0 主营业务成本:0/800/0 1800=1800",
                           "6 1 1 2015-1-31 王记账 主营业务收入:20000/0/0 本年利润:0/20000/0 20000=20000",
                       }));
    // The generated pages are prepared by the operator, not yet posted ("-"), and have no
    // attachments.
    EXPECT_EQ(query("select distinct 编制,登账,附件数 from 凭证库 where 摘要1='自动结转凭证'"), QStringList{"王记账|-|0"});

    // Posted, the month's profit-and-loss accounts net to nothing, and a
    // second run finds nothing to carry.
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
    EXPECT_EQ(closing::carry_forward_rows(c_, g_current_period), 5);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    const QStringList before = dump();
    // Once posted, every profit-and-loss balance is 平 0. A second run still reports Generated, but
    // it writes no voucher and leaves the books unchanged.
    const closing::CarryForwardResult again = carry();
    EXPECT_EQ(again.outcome, CarryForwardOutcome::Generated);
    EXPECT_TRUE(again.vouchers.empty());
    EXPECT_EQ(query("select 方向,余额 from 结转损益用余额表"), (QStringList{"平|0", "平|0", "平|0"}));
    EXPECT_EQ(dump(), before);

    // A voucher typed afterwards takes the number after the month-end ones;
    // saving it keeps them.
    const QStringList carried = pages();
    // The next free number is 7, after the carry-forward's 5 and 6.
    const int next = vouchers::next_voucher_number(c_, 2015, 1);
    EXPECT_EQ(next, 7);
    add_page(1, 25, next, {{"存现", "银行存款", 300, 0, 0}, {"存现", "库存现金", 0, 300, 0}});
    // Saving voucher 7 leaves the carry-forward pages exactly as they were.
    EXPECT_EQ(pages(), carried);
    // Numbers 1 to 7 are all in use, one each.
    EXPECT_EQ(query("select count(distinct 月编号) from 凭证库"), QStringList{"7"});
}

// Each case starts from an empty 凭证库 in March, with a single voucher numbered 12 dated March 2. It
// carries in grouped mode without audit, so 审核 is "-".
TEST_F(CarryForward, KindsAndNumbersOfTheGroupedMode) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        QStringList pages;
    };
    const Case cases[] = {
        {"after voucher 12 the two usual vouchers are 13 and 14",
         {{"x", "管理费用\\办公费", 300, 0, 0}, {"x", "主营业务收入", 0, 700, 0}, {"x", "库存现金", 400, 0, 0}},
         {"13 1 1 2015-3-31 - 本年利润:300/0/0 管理费用\\办公费:0/300/0 300=300",
          "14 1 1 2015-3-31 - 主营业务收入:700/0/0 本年利润:0/700/0 700=700"}},
        {"a revenue account with a debit balance is carried in red",
         {{"退货", "主营业务收入", 50, 0, 0}, {"退货", "库存现金", 0, 50, 0}},
         {"13 1 1 2015-3-31 - 主营业务收入:-50/0/0 本年利润:0/-50/0 -50=-50"}},
        {"an expense account with a credit balance too",
         {{"冲销", "库存现金", 25, 0, 0}, {"冲销", "管理费用\\办公费", 0, 25, 0}},
         {"13 1 1 2015-3-31 - 本年利润:-25/0/0 管理费用\\办公费:0/-25/0 -25=-25"}},
    };
    // Only profit-and-loss accounts are carried, so the 库存现金 debit of 400 in the first case
    // appears on no page.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("delete from 凭证库");
        open_books(1, 3);
        // When only one group has a balance, as in the last two cases, only one voucher is
        // written, and it takes 13.
        add_page(3, 2, 12, k.lines);
        ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
        ASSERT_EQ(carry(true, false).outcome, CarryForwardOutcome::Generated);
        EXPECT_EQ(pages(), k.pages);
    }
}

// In per-account mode each sub-account with a balance gets its own voucher, in list order, using
// the name exactly as typed in the chart.
TEST_F(CarryForward, PerAccountModeGoesThroughTheListWithNamesAsTyped) {
    open_books(1, 1);
    add_account("管理费用\\a", "管理费用", "借", "5602101");
    add_account("管理费用\\b", "管理费用", "借", "5602102");
    // A first-level account with a quote and wildcard characters in its name,
    // and one like it that its pattern must not take.
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
         "values('5990','O''Neil_费%','','损益类','借',0)");
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
         "values('5991','O''NeilX费%','','损益类','借',0)");
    add_account("O'Neil_费%\\c", "O'Neil_费%", "借", "5990001");
    add_account("O'NeilX费%\\c", "O'NeilX费%", "借", "5991001");
    // A first-level account whose side is neither.
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
         "values('5992','无方向费用','','损益类','',0)");
    // Voucher 1 leaves a balance of 30 debit on a, 10 credit on b, 7 and 9 on the two c accounts,
    // and 4 on 无方向费用, all against 40 credit on cash.
    add_page(1, 5, 1,
             {{"a", "管理费用\\a", 30, 0, 0},
              {"b", "管理费用\\b", 0, 10, 0},
              {"c", "O'Neil_费%\\c", 7, 0, 0},
              {"d", "O'NeilX费%\\c", 9, 0, 0},
              {"e", "无方向费用", 4, 0, 0},
              {"f", "库存现金", 0, 40, 0}});
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
    const closing::CarryForwardResult r = carry(false, false);
    ASSERT_EQ(r.outcome, CarryForwardOutcome::Generated);
    // An account with no balance side is skipped, and the run still reports Generated. The skipped
    // name is listed and also named in the message.
    EXPECT_EQ(r.skipped, QStringList{"无方向费用"});
    EXPECT_TRUE(r.message.contains("无方向费用"));
    // Vouchers 2 to 5 each close one account. b's credit balance becomes −10, and each c account
    // appears once, so neither account's vouchers take in the other's rows.
    EXPECT_EQ(pages(), (QStringList{
                           "2 1 1 2015-1-31 - 本年利润:30/0/0 管理费用\\a:0/30/0 30=30",
                           "3 1 1 2015-1-31 - 本年利润:-10/0/0 管理费用\\b:0/-10/0 -10=-10",
                           "4 1 1 2015-1-31 - 本年利润:7/0/0 O'Neil_费%\\c:0/7/0 7=7",
                           "5 1 1 2015-1-31 - 本年利润:9/0/0 O'NeilX费%\\c:0/9/0 9=9",
                       }));
}

// Seven sub-accounts with balances of 10 to 70 (280 in all) need eight lines. The expense voucher
// therefore spans two pages under one number, 8.
TEST_F(CarryForward, ManyAccountsFillSeveralPagesWithTotalsOnTheLast) {
    open_books(1, 2);
    std::vector<Line> lines;
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("管理费用\\项目%1").arg(i);
        // Codes 5602101 to 5602107 come from zero-padding i to two digits.
        add_account(name, "管理费用", "借", QStringLiteral("56021%1").arg(i, 2, 10, QChar('0')));
        add_page(2, 3, i, {{"费用", name, 10.0 * i, 0, 0}, {"费用", "库存现金", 0, 10.0 * i, 0}});
    }
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
    ASSERT_EQ(carry().outcome, CarryForwardOutcome::Generated);
    // Page 1 holds 本年利润 and six accounts with totals 0=0; page 2 holds the seventh account and the
    // totals 280=280.
    EXPECT_EQ(pages(), (QStringList{
                           "8 1 2 2015-2-28 王记账 本年利润:280/0/0 管理费用\\项目1:0/10/0 管理费用\\项目2:0/20/0 "
                           "管理费用\\项目3:0/30/0 管理费用\\项目4:0/40/0 管理费用\\项目5:0/50/0 管理费用\\项目6:0/60/0 0=0",
                           "8 2 2 2015-2-28 王记账 管理费用\\项目7:0/70/0 280=280",
                       }));
    // The two-page voucher posts as a whole, and the ledger invariants still hold afterwards.
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

// The run is built by hand for February 2016. The page and its ledger row are inserted directly,
// already posted, so no posting run is needed.
TEST_F(CarryForward, LeapFebruaryIsDatedThe29th) {
    open_books(1, 2);
    // February 2016: a page and its posted rows, written as posting leaves them.
    exec("insert into 凭证库(月编号,日期,摘要1,科目1,借方金额1,审核,登账,页号,总页号) "
         "values(1,#2016-2-10#,'费用','管理费用\\办公费',15,'李审核','王记账',1,1)");
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2016-2-10#,1,'费用','管理费用\\办公费',15)");
    // The account list is empty, yet grouped mode still writes the voucher, dated the 29th and
    // numbered 2.
    closing::CarryForwardRun run = closing::carry_forward_run_of_login({});
    run.grouped = true;
    run.year = 2016;
    run.month = 2;
    ASSERT_EQ(closing::generate_profit_loss_vouchers(c_, run).outcome, CarryForwardOutcome::Generated);
    EXPECT_EQ(query("select 日期,月编号 from 凭证库 where 摘要1='自动结转凭证'"), QStringList{"2016-2-29|2"});
}

// With no vouchers in the month, the run reports NoVouchers with no message and writes nothing.
TEST_F(CarryForward, AMonthWithoutVouchersIsLeftAlone) {
    open_books(1, 1, january_openings());
    const QStringList before = dump();
    const closing::CarryForwardResult r = carry();
    EXPECT_EQ(r.outcome, CarryForwardOutcome::NoVouchers);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(dump(), before);
}

// A temporary trigger aborts the insert of voucher 6 after voucher 5's page has been written. The
// run must undo voucher 5 as well.
TEST_F(CarryForward, AFailingRunLeavesNoVoucher) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    ASSERT_EQ(post().outcome, closing::PostingOutcome::Posted);
    const QStringList before = dump();
    // The second voucher's page fails after the first was written.
    testsupport::allow_triggers(c_.handle());
    raw("CREATE TEMP TRIGGER fail_page BEFORE INSERT ON 凭证库 WHEN NEW.月编号=6 "
        "BEGIN SELECT RAISE(ABORT,'injected'); END");
    const closing::CarryForwardResult r = carry();
    EXPECT_EQ(r.outcome, CarryForwardOutcome::Failed);
    EXPECT_TRUE(r.vouchers.empty());
    EXPECT_EQ(r.message, "结转损益失败，没有生成凭证，账簿没有改变。");
    // The books match the earlier dump, so voucher 5's page did not survive the failure.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(query("select count(*) from 凭证库 where 摘要1='自动结转凭证'"), QStringList{"0"});

    raw("DROP TRIGGER fail_page");
    // Once the trigger is dropped, the rerun again takes 5 and 6, so the failed run used up no
    // numbers.
    EXPECT_EQ(carry().vouchers, (std::vector<int>{5, 6}));
}

}  // namespace
