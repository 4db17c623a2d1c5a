// Fixed-asset cards and the monthly depreciation: the window-free functions.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text/numbers.h"
#include "stock_assets/asset_cards.h"
#include "support/fixture_books.h"
#include "support/planted_triggers.h"

using namespace stock_assets;
using fixturebooks::FixtureBooks;

namespace {

// Builds on FixtureBooks, whose connection c_ and query/exec helpers the tests use. entry gives a
// card form that passes every check, and each test changes one field of it. card writes a row
// straight into 固定资产卡片 without going through save_card. cards flattens the register in code order,
// so two reads can be compared as lists.
class AssetCards : public FixtureBooks {
protected:
    // Fails the test unless SQLite returns SQLITE_OK. The tests use it for the trigger statements
    // that make later writes fail.
    void raw(const char* sql) { ASSERT_EQ(sqlite3_exec(c_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }

    static CardEntry entry(const QString& code, const QString& value = "12000", const QString& rate = "5",
                           const QString& accumulated = "0", const QString& months = "48",
                           const QString& account = QStringLiteral("管理费用\\办公费")) {
        CardEntry e;
        e.code = code;
        e.category = QStringLiteral("运输工具类");
        e.name = QStringLiteral("货车");
        e.department = QStringLiteral("销售部");
        // The in-service date, 2015-3-2, lies inside the month the tests save into.
        platform::text::ole_from_ymd(2015, 3, 2, e.in_service);
        e.value = value;
        e.rate = rate;
        e.accumulated = accumulated;
        e.months = months;
        e.attr1 = kDepreciating;
        e.start = kStartThisMonth;
        e.account = account;
        return e;
    }
    // A card stored directly: code, account, monthly amount, months left, 计提属性1 and 2.
    void card(double code, const QString& account, double monthly, double months = 10,
              const QString& attr1 = QStringLiteral("正常计提"), const QString& attr2 = QStringLiteral("201503")) {
        // Every stored card starts at an original value of 100000 with nothing accumulated. Its
        // net value therefore reads 100000 minus what the runs have added. 计提属性2 is the yyyymm
        // month in which the card is next taken.
        ASSERT_TRUE(c_.execute("insert into 固定资产卡片(编码,资产名称,资产原值,已累计折旧,期末账面净值,剩余使用月数,"
                               "计提属性1,计提属性2,折旧科目,月折旧额) values(?,'设备',100000,0,100000,?,?,?,?,?)",
                               {code, months, attr1, attr2, account, monthly}));
    }
    // 2015-3-20 is what save_card stores as 录入日期, as the first save test shows.
    OleDate today() {
        OleDate d = 0;
        platform::text::ole_from_ymd(2015, 3, 20, d);
        return d;
    }
    QStringList cards() {
        return query("select 编码,已累计折旧,期末账面净值,剩余使用月数,计提属性1,计提属性2 from 固定资产卡片 order by 编码");
    }
    QStringList voucher_rows() {
        return query("select 月编号,日期,页号,总页号,编制,审核,科目1,借方金额1,科目7,借方金额7,贷方金额7,"
                     "科目2,贷方金额2,借方合计,贷方合计 from 凭证库 order by 页号");
    }
};

}  // namespace

// A code is yyyymm followed by a three-digit serial. The proposal is one past the month's highest
// serial, so 201503009 gives 201503010. A code from another month, such as 201502007, does not
// count.
TEST_F(AssetCards, CodeProposalsFollowTheMonth) {
    EXPECT_EQ(propose_card_code(c_, 2015, 3), "201503001");
    card(201502007, "a", 1);
    EXPECT_EQ(propose_card_code(c_, 2015, 3), "201503001");  // earlier months start the month afresh
    card(201503001, "a", 1);
    card(201503009, "a", 1);
    EXPECT_EQ(propose_card_code(c_, 2015, 3), "201503010");
    // Month 12 rolls over to January of the next year.
    EXPECT_EQ(next_period_code(2015, 12), "201601");
    EXPECT_EQ(next_period_code(2015, 3), "201504");
}

TEST_F(AssetCards, SavedCardComputesItsFigures) {
    // The expected figures trace as follows: 600 = 12000 × 5%, 237.5 = (12000 − 600) / 48, 0.25 =
    // 12 / 48. The net value stays 12000 because nothing was accumulated. kStartThisMonth gives
    // 201503.
    const CardSaveResult r = save_card(c_, entry("201503001"), {}, 2015, 3, today());
    ASSERT_EQ(r.outcome, CardSave::saved) << r.message.toStdString();
    EXPECT_EQ(query("select 录入日期,编码,资产原值,净残值率,预计净残值,月折旧额,年折旧率,期末账面净值,计提属性2 "
                    "from 固定资产卡片"),
              QStringList{"2015-3-20|201503001|12000|5|600|237.5|0.25|12000|201503"});

    // Unrounded figures keep 13 significant digits; December's next month is January.
    CardEntry e = entry("201512001", "10000", "5", "0", "36");
    // (10000 − 500) / 36 = 263.888…, stored as 263.8888888889. kStartNextMonth in December gives
    // 201601.
    e.start = kStartNextMonth;
    ASSERT_EQ(save_card(c_, e, {}, 2015, 12, today()).outcome, CardSave::saved);
    EXPECT_EQ(query("select 月折旧额,计提属性2 from 固定资产卡片 where 编码=201512001"),
              QStringList{"263.8888888889|201601"});
}

TEST_F(AssetCards, EveryCheckLeavesTheRegisterUnchanged) {
    card(201503005, "a", 1);
    const QStringList before = cards();
    struct Case {
        CardEntry e;
        const char* message;
    };
    // Copies the valid entry and overwrites one QString member through a pointer-to-member, so
    // each case differs from ok in exactly one field.
    auto with = [](CardEntry e, QString CardEntry::*field, const QString& v) {
        e.*field = v;
        return e;
    };
    const CardEntry ok = entry("201503006");
    // Months written as "0 ", "00" or "0.0" all count as zero. "12,000" with a separator is not
    // taken as a number. A code must be exactly nine digits. 201503005 clashes with the card
    // stored above.
    const Case cases[] = {
        {with(ok, &CardEntry::months, "0 "), "剩余使用月份为0的固定资产不允许添加！"},
        {with(ok, &CardEntry::months, "00"), "剩余使用月份为0的固定资产不允许添加！"},
        {with(ok, &CardEntry::months, "0.0"), "剩余使用月份为0的固定资产不允许添加！"},
        {with(ok, &CardEntry::value, "0"), "固定资产原值录入了0！"},
        {with(ok, &CardEntry::account, "累计折旧"), "折旧对应的费用科目不能填写累计折旧科目！"},
        {with(ok, &CardEntry::department, ""), "项目内容要填写齐全！"},
        {with(ok, &CardEntry::value, "12,000"), "请输入正确的数字！"},
        {with(ok, &CardEntry::accumulated, "abc"), "请输入正确的数字！"},
        {with(ok, &CardEntry::rate, "100"), "净残值率必须小于100！"},
        {with(ok, &CardEntry::code, "20150300"), "资产编码必须是9位数字！"},
        {with(ok, &CardEntry::code, "2015030x1"), "资产编码必须是9位数字！"},
        {with(ok, &CardEntry::code, "201503005"), "请修改资产编码，已存在相同编码！"},
    };
    for (const Case& k : cases) {
        const CardSaveResult r = save_card(c_, k.e, {}, 2015, 3, today());
        EXPECT_EQ(r.outcome, CardSave::refused) << k.message;
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
    }
    // No refused save has written anything.
    EXPECT_EQ(cards(), before);
    // A quote in a text is stored as typed.
    EXPECT_EQ(save_card(c_, with(ok, &CardEntry::name, "O'Brien's 车"), {}, 2015, 3, today()).outcome,
              CardSave::saved);
    EXPECT_EQ(query("select 资产名称 from 固定资产卡片 where 编码=201503006"), QStringList{"O'Brien's 车"});
}

TEST_F(AssetCards, ChangingACardReplacesItOrKeepsItWhole) {
    ASSERT_EQ(save_card(c_, entry("201503001"), {}, 2015, 3, today()).outcome, CardSave::saved);
    card(201503002, "a", 1);
    // Keeping its own code is allowed; taking another card's code is not.
    CardEntry changed = entry("201503001", "24000");
    CardEntry taken = changed;
    taken.code = "201503002";
    // The third argument names the card being changed. Moving that card onto 201503002, which
    // another card holds, is refused.
    EXPECT_EQ(save_card(c_, taken, "201503001", 2015, 3, today()).outcome, CardSave::refused);
    const QStringList before = cards();
    testsupport::allow_triggers(c_.handle());
    // Makes every insert into the card table abort, so the changed card cannot be written.
    raw("CREATE TEMP TRIGGER refuse BEFORE INSERT ON 固定资产卡片 BEGIN SELECT RAISE(ABORT,'injected'); END");
    // The run reports failed, and the next line shows the old row survived. The replacement
    // happens as a whole or not at all.
    EXPECT_EQ(save_card(c_, changed, "201503001", 2015, 3, today()).outcome, CardSave::failed);
    EXPECT_EQ(cards(), before);  // the old card was not lost
    raw("DROP TRIGGER refuse");
    ASSERT_EQ(save_card(c_, changed, "201503001", 2015, 3, today()).outcome, CardSave::saved);
    // 475 = (24000 − 1200) / 48.
    EXPECT_EQ(query("select 编码,资产原值,月折旧额 from 固定资产卡片 where 编码=201503001"),
              QStringList{"201503001|24000|475"});
    // Still two cards: the change replaced 201503001 rather than adding a row.
    EXPECT_EQ(query("select count(*) from 固定资产卡片"), QStringList{"2"});
}

TEST_F(AssetCards, RunWritesOneVoucherAndAdvancesTheCards) {
    // March already has voucher 1, so the run's voucher takes number 2.
    add_page(3, 5, 1, {{"x", "库存现金", 1, 0}, {"x", "银行存款", 0, 1}});
    card(201503001, QStringLiteral("管理费用\\办公费"), 100.004);
    card(201503002, QStringLiteral("管理费用\\办公费"), 263.8888888889);
    // One month left, so this card finishes with this run.
    card(201503003, QStringLiteral("制造费用"), 50, 1);
    card(201503004, QStringLiteral("制造费用"), 70, 5, QStringLiteral("暂停计提"));  // paused: moves on only
    card(201503005, QStringLiteral("制造费用"), 80, 5, QStringLiteral("正常计提"), "201502");  // left behind
    ASSERT_TRUE(depreciation_due(c_, 2015, 3));
    // Worked: 100.004 rounds to 100.00 and 263.8888888889 rounds to 263.89, giving 363.89 on
    // 管理费用\办公费, plus 50 on 制造费用. The paused card and the card due 201502 add nothing. The credit
    // 累计折旧 is 413.89, dated the month's last day.
    const RunResult r = run_depreciation(c_, 2015, 3, QStringLiteral("王记账"));
    ASSERT_EQ(r.outcome, RunOutcome::done);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.pages, 1);
    EXPECT_DOUBLE_EQ(r.total, 413.89);
    EXPECT_EQ(query("select 月编号,日期,页号,总页号,编制,审核,登账,摘要1,科目1,借方金额1,科目2,借方金额2,摘要3,科目3,"
                    "贷方金额3,借方合计,贷方合计 from 凭证库 where 月编号=2"),
              QStringList{"2|2015-3-31|1|1|王记账|-|-|计提折旧|管理费用\\办公费|363.89|制造费用|50|计提折旧|累计折旧|"
                          "413.89|413.89|413.89"});
    // Cards advance by the unrounded amount; the last month ends at 0.
    EXPECT_EQ(cards(), (QStringList{"201503001|100.004|99899.996|9|正常计提|201504",
                                    "201503002|263.8888888889|99736.11111111|9|正常计提|201504",
                                    "201503003|50|99950|0|正常计提|201504",
                                    "201503004|0|100000|5|暂停计提|201504",
                                    "201503005|0|100000|5|正常计提|201502"}));
    // A second run in the month finds nothing.
    EXPECT_FALSE(depreciation_due(c_, 2015, 3));
    // The cards now say 201504, so March has nothing due. 凭证库 keeps only the receipt and the run's
    // voucher.
    EXPECT_EQ(run_depreciation(c_, 2015, 3, "x").outcome, RunOutcome::nothing_due);
    EXPECT_EQ(query("select count(*) from 凭证库"), QStringList{"2"});

    // April: the finished card writes nothing and stays as it is.
    const RunResult april = run_depreciation(c_, 2015, 4, "x");
    ASSERT_EQ(april.outcome, RunOutcome::done);
    EXPECT_DOUBLE_EQ(april.total, 363.89);
    EXPECT_EQ(query("select 日期 from 凭证库 where '制造费用' in (科目1,科目2,科目3)"), QStringList{"2015-3-31"});
    // The others add April's amount to March's: two months accumulated,
    // net value two months down, 8 months left, May next.
    EXPECT_EQ(cards().mid(0, 3), (QStringList{"201503001|200.008|99799.992|8|正常计提|201505",
                                              "201503002|527.7777777778|99472.22222222|8|正常计提|201505",
                                              "201503003|50|99950|0|正常计提|201504"}));

    // Each card is rounded to cents before its account's line adds them:
    // two cards of 33.335 make 66.68, not their sum rounded (66.67).
    exec("delete from 固定资产卡片");
    card(201505001, QStringLiteral("管理费用\\折旧费"), 33.335, 10, QStringLiteral("正常计提"), "201505");
    card(201505002, QStringLiteral("管理费用\\折旧费"), 33.335, 10, QStringLiteral("正常计提"), "201505");
    const RunResult may = run_depreciation(c_, 2015, 5, "x");
    ASSERT_EQ(may.outcome, RunOutcome::done);
    EXPECT_DOUBLE_EQ(may.total, 66.68);
    EXPECT_EQ(query("select 科目1,借方金额1,科目2,贷方金额2,借方合计 from 凭证库 where 日期=#2015-5-31#"),
              QStringList{"管理费用\\折旧费|66.68|累计折旧|66.68|66.68"});
}

TEST_F(AssetCards, PagesOfSevenLinesAndTheCreditLine) {
    // Seven accounts: the credit line opens page 2; eight: it follows the eighth.
    for (int accounts : {7, 8}) {
        exec("delete from 凭证库");
        exec("delete from 固定资产卡片");
        // One card of 10 a month per account, each account different, so each takes its own debit
        // line.
        for (int i = 1; i <= accounts; ++i) card(201503000 + i, QStringLiteral("费用%1").arg(i), 10);
        const RunResult r = run_depreciation(c_, 2015, 3, "x");
        ASSERT_EQ(r.outcome, RunOutcome::done);
        EXPECT_EQ(r.pages, 2);
        const QStringList pages = query("select 页号,总页号,科目1,科目2,贷方金额1,贷方金额2,借方合计,贷方合计 from 凭证库 "
                                        "order by 页号");
        ASSERT_EQ(pages.size(), 2);
        // Page 1 holds seven debit lines and zero totals; only the last page carries the totals.
        EXPECT_EQ(pages[0], "1|2|费用1|费用2|0|0|0|0");
        // The total is accounts × 10, that is 70 or 80.
        const QString total = QString::number(accounts * 10);
        EXPECT_EQ(pages[1], accounts == 7 ? QStringLiteral("2|2|累计折旧||%1|0|%1|%1").arg(total)
                                          : QStringLiteral("2|2|费用8|累计折旧|0|%1|%1|%1").arg(total));
    }
}

TEST_F(AssetCards, AFailedRunChangesNothing) {
    card(201503001, "a", 10);
    card(201503002, "b", 20);
    const QStringList before = cards();
    // The callable given as the fifth argument plants a trigger that aborts any update of the
    // cards, then issues one. The run reports failed, and the checks below show no card and no
    // voucher changed.
    const RunResult r = run_depreciation(c_, 2015, 3, "x", [&] {
        testsupport::allow_triggers(c_.handle());
        raw("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 固定资产卡片 BEGIN SELECT RAISE(ABORT,'injected'); END");
        c_.execute("update 固定资产卡片 set 资产名称='y'");
    });
    EXPECT_EQ(r.outcome, RunOutcome::failed);
    EXPECT_EQ(cards(), before);
    EXPECT_EQ(query("select count(*) from 凭证库"), QStringList{"0"});
}

// Two programs run the month's depreciation at once. The other one, in a
// process of its own, is inside its run when this one starts: this run waits
// for it, then finds the cards moved on. One voucher of 7,830.00, the cards
// advanced once.
TEST_F(AssetCards, TwoRunsAtOnceMakeOneVoucher) {
    // With 7830 a month, one run leaves 7830 accumulated, a net value of 92170 and 9 months left.
    card(201503001, QStringLiteral("管理费用\\办公费"), 7830);
    const QString path = c_.path();
    int inside[2];
    ASSERT_EQ(pipe(inside), 0);
    // The child opens its own connection, starts a Transaction, runs the month, signals over the
    // pipe, then holds the open transaction 400 ms before committing. Exit codes 2 to 5 say which
    // step failed.
    const pid_t other = fork();
    if (other == 0) {
        close(inside[0]);
        shell::Connection o;
        if (!o.open(path, shell::database_password())) _exit(2);
        platform::db::Transaction run(o);
        if (run_depreciation(o, 2015, 3, QStringLiteral("甲")).outcome != RunOutcome::done) _exit(3);
        if (write(inside[1], "r", 1) != 1) _exit(4);
        usleep(400 * 1000);
        _exit(run.commit() ? 0 : 5);
    }
    close(inside[1]);
    char told = 0;
    // Blocks until the child is inside its run, so the parent's run starts while the child's
    // transaction is still open.
    ASSERT_EQ(read(inside[0], &told, 1), 1);
    close(inside[0]);
    // This run has to wait for the child's commit. It then sees the card due 201504 and reports
    // nothing_due.
    const RunResult mine = run_depreciation(c_, 2015, 3, QStringLiteral("乙"));
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(mine.outcome, RunOutcome::nothing_due);
    // Exactly one voucher, number 1, prepared by the child.
    EXPECT_EQ(query("select 月编号,编制,贷方金额2 from 凭证库 where 摘要1='计提折旧'"), QStringList{"1|甲|7830"});
    EXPECT_EQ(cards(), QStringList{"201503001|7830|92170|9|正常计提|201504"});
}

// A month the stored books have closed (another program's month end) takes
// no depreciation voucher, and the cards stay.
TEST_F(AssetCards, AMonthClosedElsewhereTakesNoRun) {
    card(201503001, "a", 10);
    // A stored period of April means March is closed.
    set_period(4);
    const QStringList before = cards();
    EXPECT_EQ(run_depreciation(c_, 2015, 3, "x").outcome, RunOutcome::month_closed);
    EXPECT_EQ(cards(), before);
    EXPECT_EQ(query("select count(*) from 凭证库"), QStringList{"0"});
}

TEST_F(AssetCards, PauseResumeAndDelete) {
    card(201503001, "a", 10);
    // Due 201501, two months behind March.
    card(201503002, "a", 10, 10, QStringLiteral("正常计提"), "201501");  // skipped months
    ASSERT_TRUE(pause_card(c_, 201503001));
    // Card 1 is paused and card 2 is behind, so March has nothing due.
    ASSERT_EQ(run_depreciation(c_, 2015, 3, "x").outcome, RunOutcome::nothing_due);
    ASSERT_TRUE(resume_card(c_, 201503001, 2015, 3));
    // Resuming brings card 2 up to March, and the next run takes it.
    ASSERT_TRUE(resume_card(c_, 201503002, 2015, 3));
    ASSERT_EQ(run_depreciation(c_, 2015, 3, "x").outcome, RunOutcome::done);
    // Resumed after the run: the card keeps next month, so it is not taken twice.
    ASSERT_TRUE(resume_card(c_, 201503001, 2015, 3));
    EXPECT_FALSE(depreciation_due(c_, 2015, 3));
    EXPECT_EQ(cards(), (QStringList{"201503001|10|99990|9|正常计提|201504", "201503002|10|99990|9|正常计提|201504"}));
    // Removes only the card with that code.
    ASSERT_TRUE(delete_card(c_, 201503002));
    EXPECT_EQ(query("select 编码 from 固定资产卡片"), QStringList{"201503001"});
}

TEST_F(AssetCards, ListRowsAsTheListShowsThem) {
    ASSERT_EQ(save_card(c_, entry("201503001", "1234567.5"), {}, 2015, 3, today()).outcome, CardSave::saved);
    card(201503002, "a", 10, 0);
    const std::vector<AssetCard> list = read_cards(c_);
    ASSERT_EQ(list.size(), 2u);
    // 61728.375 = 1234567.5 × 5% is shown as 61,728.38. (1234567.5 − 61728.375) / 48 = 24434.148…
    // is shown as 24,434.15. The rate 12/48 is shown as 0.2500. Money shows separators and two
    // decimals.
    EXPECT_EQ(card_row_texts(list[0], 2),
              (QStringList{"201503001", "货车", "销售部", "正常计提", "1,234,567.50", "61,728.38", "0.2500",
                           "24,434.15", "0.00", "1,234,567.50", "48", "201503"}));
    // The saved card has 48 months left. The second was stored with 0 months and counts as
    // finished.
    EXPECT_FALSE(card_finished(list[0]));
    EXPECT_TRUE(card_finished(list[1]));
    // One heading for each of the 12 row texts.
    EXPECT_EQ(card_list_headings().size(), 12);
}
