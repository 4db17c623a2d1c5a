// The year end: closing December makes the next year's data set (a copy of
// the closed year holding only the carry-over as its opening balances) or
// renews the one that is there; both years commit together.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "year_end_support.h"
#include "support/planted_triggers.h"

namespace {

using closing::ClosingOutcome;

class YearEnd : public yearend::YearBooks {};

TEST_F(YearEnd, FirstYearEndMakesTheNextYearFromTheCarryOver) {
    exec("update 用户 set 用户名=用户名");  // the users travel with the chart
    const QStringList users = query("select * from 用户 order by rowid");
    const QStringList chart = query("select * from 会计科目 order by rowid");
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    EXPECT_EQ(messages, QStringList{});
    EXPECT_EQ(sleeps, std::vector<int>{3000});
    // The carry-over of the closed year.
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 摘要='结转下年' and (借方<>0 or 贷方<>0) order by 科目"),
              (QStringList{"本年利润|1000|0", "库存现金|1000|0", "实收资本|0|2000"}));
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 摘要='结转下年' and 科目 in "
                    "('主营业务收入','管理费用\\办公费')"),
              (QStringList{"管理费用\\办公费|0|0", "主营业务收入|0|0"}));
    EXPECT_EQ(query("select 会计期间 from 基本信息"), QStringList{"2015-12-1"});

    // The next year holds only those rows, dated its first day.
    EXPECT_EQ(next_query("select distinct 凭证日期,凭证编号,摘要 from 明细账"), QStringList{"2016-1-1|9999|年初余额"});
    EXPECT_EQ(next_query("select 科目,借方,贷方 from 明细账 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"本年利润|1000|0", "库存现金|1000|0", "实收资本|0|2000"}));
    EXPECT_EQ(next_query("select count(*) from 明细账"), query("select count(*) from 明细账 where 摘要='结转下年'"));
    EXPECT_EQ(next_query("select 凭证日期,摘要,科目,借方,贷方 from 总账库 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"2016-1-1|年初余额|本年利润|1000|0", "2016-1-1|年初余额|库存现金|1000|0",
                           "2016-1-1|年初余额|实收资本|0|2000"}));
    EXPECT_EQ(next_query("select distinct 摘要 from 总账库"), QStringList{"年初余额"});
    // The balance table moved into its opening columns, year to date 0.
    EXPECT_EQ(next_query("select 科目,年初余额,方向年初,借方累计,贷方累计,余额,方向 from 科目余额表 where 余额<>0 "
                         "order by 科目"),
              (QStringList{"本年利润|1000|借|0|0|1000|借", "库存现金|1000|借|0|0|1000|借",
                           "实收资本|2000|贷|0|0|2000|贷"}));
    EXPECT_EQ(next_query("select * from 账务初始化 order by rowid"), next_query("select * from 科目余额表 order by rowid"));
    EXPECT_EQ(next_query("select count(*) from 科目余额表"), query("select count(*) from 科目余额表"));
    EXPECT_EQ(next_query("select 启用日期,会计期间,单位名称 from 基本信息"), QStringList{"2016-1-1|2016-1-1|测试公司"});
    for (const char* t : {"凭证库", "出库单", "日记账库"})
        EXPECT_EQ(next_query(QStringLiteral("select count(*) from %1").arg(t)), QStringList{"0"}) << t;
    EXPECT_EQ(next_query("select * from 会计科目 order by rowid").size(), chart.size());
    EXPECT_EQ(next_query("select * from 用户 order by rowid"), users);
    // No staging folder is left beside it.
    EXPECT_EQ(QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"测试(2015)", "测试(2016)"}));
}

// Made by an OS user whose umask lets no one else in, the next year is as
// open to the other users of a shared data folder as the data folder: its
// folder takes the data folder's permissions, its database those less the
// execute bits.
TEST_F(YearEnd, TheNextYearIsAsOpenAsTheDataFolderWhateverTheUmask) {
    const QByteArray data = QFile::encodeName(QDir::cleanPath(shell::data_folder_path()));
    ASSERT_EQ(::chmod(data.constData(), 0775), 0);
    const mode_t umask_before = ::umask(077);
    close_first_year();
    ::umask(umask_before);
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                      : QString("none");
    };
    EXPECT_EQ(mode(shell::set_folder_path("测试(2016)")), "775");
    EXPECT_EQ(mode(next_file()), "664");
}

TEST_F(YearEnd, SetStartedMidYearOpensTheNextYearInJanuary) {
    open_books(7, 7, small_openings());
    for (int m = 7; m <= 11; ++m) ASSERT_NO_FATAL_FAILURE(cycle());
    add_december();
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(next_query("select 启用日期,会计期间 from 基本信息"), QStringList{"2016-1-1|2016-1-1"});
    EXPECT_EQ(next_query("select 科目,借方,贷方 from 明细账 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"本年利润|1000|0", "库存现金|1000|0", "实收资本|0|2000"}));
}

TEST_F(YearEnd, RenewalAfterUndoingDecemberRebuildsTheNextYear) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    // The next year gets work of its own: a voucher posted, a carry-forward
    // voucher, a journal row; and the closed year gains an account.
    {
        shell::Connection n;
        ASSERT_TRUE(n.open(next_file(), shell::database_password()));
        shell::execute_sql(n, "insert into 凭证库(日期,月编号,摘要1,科目1,借方金额1,审核,登账) "
                              "values(#2016-1-5#,1,'x','库存现金',5,'李审核','王记账')");
        shell::execute_sql(n, "insert into 凭证库(日期,月编号,摘要1,科目1,借方金额1,审核,登账) "
                              "values(#2016-1-31#,2,'自动结转凭证','本年利润',5,'李审核','王记账')");
        shell::execute_sql(n, "update 基本信息 set 会计期间=#2016-3-1#");
        shell::execute_sql(n, "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                              "values('660299','管理费用\\杂费','管理费用','损益类','借',2)");
    }
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,数量,系统预设,科目级别) "
         "values('100299','银行存款\\备用','银行存款','资产类','借',true,false,false,2)");

    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    add_page(12, 25, 3, {{"补记", "库存现金", 400, 0, 0}, {"补记", "主营业务收入", 0, 400, 0}});
    messages.clear();
    sleeps.clear();
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(messages, QStringList{closing::renewal_message("测试(2016)", 2016)});
    EXPECT_TRUE(messages.value(0).startsWith("测试(2016) 套账已经存在"));
    EXPECT_EQ(sleeps, std::vector<int>{2000});

    EXPECT_EQ(next_query("select 科目,借方,贷方 from 明细账 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"本年利润|600|0", "库存现金|1400|0", "实收资本|0|2000"}));
    EXPECT_EQ(next_query("select distinct 凭证日期,凭证编号,摘要 from 明细账"), QStringList{"2016-1-1|9999|年初余额"});
    // Every leaf of its chart has an opening row, the added one too.
    EXPECT_EQ(next_query("select count(*) from 会计科目 where 科目名称 not in (select 科目 from 明细账) and 科目名称 not in "
                         "(select 上级科目 from 会计科目 where 上级科目 is not null)"),
              QStringList{"0"});
    EXPECT_EQ(next_query("select 年初余额,方向年初 from 账务初始化 where 科目='管理费用\\杂费'"), QStringList{"0|平"});
    EXPECT_EQ(next_query("select 科目,年初余额,方向年初,余额,方向 from 科目余额表 where 余额<>0 order by 科目"),
              (QStringList{"本年利润|600|借|600|借", "库存现金|1400|借|1400|借", "实收资本|2000|贷|2000|贷"}));
    EXPECT_EQ(next_query("select count(*) from 总账库 where instr(科目,'\\')>0"), QStringList{"0"});
    EXPECT_EQ(next_query("select distinct 凭证编号,摘要 from 总账库"), QStringList{"9999|年初余额"});
    // Vouchers unposted, audit marks kept, carry-forward vouchers gone, period at its start.
    EXPECT_EQ(next_query("select 月编号,审核,登账 from 凭证库"), QStringList{"1|李审核|-"});
    EXPECT_EQ(next_query("select 会计期间 from 基本信息"), QStringList{"2016-1-1"});
    EXPECT_EQ(next_query("select 科目代码,科目分类,余额方向,是否启用,数量,系统预设,科目级别 from 会计科目 where "
                         "科目名称='银行存款\\备用'"),
              QStringList{"100299|资产类|借|true|false|false|2"});
}

// What a year carries into the next is known before its December is
// closed: December taken back and posted again gives the figures the next
// year opens with, none differing; one more voucher posted makes the
// accounts it touches differ, and closing December (the next year left as
// it is) carries exactly what was compared before.
TEST_F(YearEnd, WhatAYearCarriesIsTheSameBeforeAndAfterDecemberIsClosed) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    const QString year = g_set_folder;
    shell::CarriedComparison compared = shell::compare_carried_figures(year, 2016);
    EXPECT_TRUE(compared.read && compared.carried && compared.differing.isEmpty());

    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    ASSERT_NO_FATAL_FAILURE(post());
    ASSERT_NO_FATAL_FAILURE(carry());
    compared = shell::compare_carried_figures(year, 2016);
    EXPECT_TRUE(compared.read && !compared.carried);
    EXPECT_EQ(compared.differing, QStringList{});

    add_page(12, 25, 5, {{"投资", "库存现金", 400, 0, 0}, {"投资", "实收资本", 0, 400, 0}});
    ASSERT_NO_FATAL_FAILURE(post());
    compared = shell::compare_carried_figures(year, 2016);
    EXPECT_TRUE(compared.read && !compared.carried);
    EXPECT_EQ(compared.differing, (QStringList{"实收资本", "库存现金"}));

    closing::ClosingRun run = closing::closing_run_of_login();
    ASSERT_EQ(closing::close_month(c_, run).outcome, ClosingOutcome::Closed);
    compared = shell::compare_carried_figures(year, 2016);
    EXPECT_TRUE(compared.read && compared.carried);
    EXPECT_EQ(compared.differing, (QStringList{"实收资本", "库存现金"}));
    EXPECT_EQ(next_query("select 科目,借方,贷方 from 明细账 where 借方<>0 or 贷方<>0 order by 科目"),
              (QStringList{"本年利润|1000|0", "库存现金|1000|0", "实收资本|0|2000"}));
}

TEST_F(YearEnd, PlainFileUnderTheNextYearsNameFailsTheClosingUnchanged) {
    open_books(1, 12, small_openings());
    add_december();
    post();
    carry();
    QFile blocker(shell::set_folder_path("测试(2016)"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = dump() + query("select 会计期间 from 基本信息");
    const closing::ClosingResult r = close();
    EXPECT_EQ(r.outcome, ClosingOutcome::Failed);
    EXPECT_EQ(r.message, closing::kNextYearBlockedMessage.arg("测试(2016)"));
    EXPECT_EQ(dump() + query("select 会计期间 from 基本信息"), before);
    EXPECT_TRUE(QFileInfo(shell::set_folder_path("测试(2016)")).isFile());
    EXPECT_EQ(QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(YearEnd, FailureInTheCopyLeavesNoFolderBehind) {
    open_books(1, 12, small_openings());
    add_december();
    post();
    carry();
    // The closed year's balance table refuses its rebuild: the closing fails
    // after the copy was staged and attached.
    testsupport::allow_triggers(c_.handle());
    ASSERT_EQ(sqlite3_exec(c_.handle(),
                           "create trigger refuse before insert on 科目余额表 begin select raise(abort,'refused'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QStringList before = dump() + query("select 会计期间 from 基本信息");
    EXPECT_EQ(close().outcome, ClosingOutcome::Failed);
    EXPECT_EQ(dump() + query("select 会计期间 from 基本信息"), before);
    EXPECT_EQ(QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"测试(2015)"});
    EXPECT_EQ(query("select count(*) from pragma_database_list"), QStringList{"1"});
}

TEST_F(YearEnd, UnreadableNextYearIsReportedAsUnreachable) {
    open_books(1, 12, small_openings());
    add_december();
    post();
    carry();
    ASSERT_TRUE(QDir().mkpath(shell::set_folder_path("测试(2016)")));
    QFile junk(next_file());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a data set");
    junk.close();
    const QStringList before = dump() + query("select 会计期间 from 基本信息");
    const closing::ClosingResult r = close();
    EXPECT_EQ(r.outcome, ClosingOutcome::Failed);
    EXPECT_TRUE(r.next_year_unreachable);
    EXPECT_EQ(r.message, closing::kNextYearConnectFailure);
    EXPECT_EQ(messages.size(), 1);  // the renewal message came first
    EXPECT_EQ(dump() + query("select 会计期间 from 基本信息"), before);
}

TEST_F(YearEnd, FailureInTheRenewalLeavesBothYearsUnchanged) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    post();
    carry();
    // The next year's general ledger refuses rows: the renewal fails half way.
    {
        shell::Connection n;
        ASSERT_TRUE(n.open(next_file(), shell::database_password()));
        ASSERT_EQ(sqlite3_exec(n.handle(),
                               "create trigger refuse before insert on 总账库 begin select raise(abort,'refused'); end",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // It runs on the books' connection, which attaches the next year.
    testsupport::allow_triggers(c_.handle());
    const QStringList next_before = next_query("select * from 明细账") + next_query("select * from 科目余额表") +
                                    next_query("select * from 基本信息");
    const QStringList before = dump() + query("select 会计期间 from 基本信息");
    EXPECT_EQ(close().outcome, ClosingOutcome::Failed);
    EXPECT_EQ(dump() + query("select 会计期间 from 基本信息"), before);
    EXPECT_EQ(next_query("select * from 明细账") + next_query("select * from 科目余额表") + next_query("select * from 基本信息"),
              next_before);
    // Detached again: the books go on.
    EXPECT_EQ(query("select count(*) from pragma_database_list"), QStringList{"1"});
}

}  // namespace
