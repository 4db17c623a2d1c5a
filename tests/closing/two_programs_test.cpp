// Two writers on one year's books (a second copy of the program on a set in a
// shared folder, another tool): every closing step reads what it relies on
// inside its own transaction, so what the other writer did meanwhile is
// counted, never lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "closing/posting.h"
#include "platform/db/failure_words.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/set_hold.h"
#include "vouchers/voucher_book.h"
#include "vouchers/voucher_texts.h"
#include "year_end_support.h"

namespace {

class TwoPrograms : public yearend::YearBooks {
protected:
    // The other program's voucher window saves a voucher of `month` 2015 on a
    // connection of its own, whatever period that program read at its login.
    vouchers::SaveOutcome other_program_saves(int month, int day, int number, const std::vector<fixturebooks::Line>& lines) {
        shell::Connection window;
        EXPECT_TRUE(window.open(c_.path(), shell::database_password()));
        EXPECT_TRUE(vouchers::create_page_buffer(window) && vouchers::clear_page_buffer(window));
        vouchers::PageTexts shown;
        shown.date = QStringLiteral("2015年%1月%2日").arg(month).arg(day);
        shown.number = QString::number(number);
        shown.page = shown.page_count = 1;
        for (size_t i = 0; i < lines.size(); ++i)
            shown.lines[i] = {lines[i].summary, lines[i].account, vouchers::blank_if_zero_text(lines[i].debit),
                              vouchers::blank_if_zero_text(lines[i].credit), QString()};
        shown.preparer = QStringLiteral("赵会计");
        shown.auditor = shown.poster = QStringLiteral("-");
        EXPECT_TRUE(vouchers::write_page_to_temp(window, shown));
        vouchers::SaveRequest request;
        request.shown = shown;
        request.new_voucher = true;
        return vouchers::save_voucher(window, request).outcome;
    }
    QStringList data_entries() const {
        return QDir(shell::data_folder_path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// December's year end waits before it stages the next year. A voucher the
// other program saves and audits meanwhile stops the closing, and the next
// year's opening figures, made once it is posted, hold it.
TEST_F(TwoPrograms, AVoucherSavedWhileTheYearEndWaitsStopsIt) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());

    closing::ClosingRun run = closing::closing_run_of_login();
    run.year_end = true;
    run.set_folder = g_set_folder;
    run.year_end_hooks.sleep_ms = [&](int) {
        add_page(12, 28, 9, {{"补记", "管理费用\\办公费", 500, 0, 0}, {"补记", "库存现金", 0, 500, 0}});
    };
    const closing::ClosingResult refused = closing::close_month(c_, run);
    EXPECT_EQ(refused.outcome, closing::ClosingOutcome::Unposted);
    EXPECT_EQ(refused.message, closing::kUnpostedMessage);
    EXPECT_FALSE(shell::year_carried_forward(c_));
    EXPECT_EQ(data_entries(), QStringList{QStringLiteral("测试(2015)")});
    EXPECT_EQ(query("select count(*) from 明细账 where 摘要 in ('本月合计','本年累计','结转下年') and month(凭证日期)=12"),
              QStringList{"0"});

    // Posted and carried forward, it reaches the next year's opening: cash
    // 2,000 + 6,000 - 7,000 - 500.
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(next_query("select 借方,贷方 from 明细账 where 摘要='年初余额' and 科目='库存现金'"),
              QStringList{"500|0"});
    EXPECT_EQ(query("select count(*) from 凭证库 where 登账='-'"), QStringList{"0"});
}

// Another program has the next year open (restoring it, say): the year end
// is refused with words before it stages or changes anything, and goes
// through once that program lets go. A next year whose hold cannot be had
// (a folder at its file's name) is refused for that cause, in words naming
// the file, not as held by another program.
TEST_F(TwoPrograms, AYearEndWaitsForTheNextYearHeldElsewhere) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
    const QStringList before = dump();
    const QString hold_file = shell::hold_file_path(QStringLiteral("测试(2016)"));
    shell::SetHold other;
    const struct {
        const char* label;
        std::function<void()> block;
        QString message;
        std::function<void()> unblock;
    } refusals[] = {
        {"a folder at the hold file's name", [&] { ASSERT_TRUE(QDir().mkdir(hold_file)); },
         platform::db::with_failure_words(closing::kClosingFailedMessage, shell::kHoldNotAFileMessage.arg(hold_file)),
         [&] { ASSERT_TRUE(QDir().rmdir(hold_file)); }},
        {"held by another program",
         [&] { ASSERT_EQ(other.take(QStringLiteral("测试(2016)")), shell::HoldResult::taken); },
         shell::kNextYearHeldElsewhereMessage.arg(QStringLiteral("测试(2016)")), [&] { other.release(); }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        ASSERT_NO_FATAL_FAILURE(r.block());
        const closing::ClosingResult refused = close();
        EXPECT_EQ(refused.outcome, closing::ClosingOutcome::Failed);
        EXPECT_EQ(refused.message, r.message);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(data_entries(), (QStringList{QStringLiteral(".测试(2016).hold"), QStringLiteral("测试(2015)")}));
        ASSERT_NO_FATAL_FAILURE(r.unblock());
    }
    EXPECT_EQ(close().outcome, closing::ClosingOutcome::Closed);
    EXPECT_EQ(data_entries(), (QStringList{QStringLiteral("测试(2015)"), QStringLiteral("测试(2016)")}));
}

// The other program read January as the open month at its login; this one
// has closed January since. Its January vouchers are refused with words and
// nothing of them is stored; nor does its posting or carry-forward of
// January run. February takes its vouchers.
TEST_F(TwoPrograms, AMonthClosedByTheOtherProgramTakesNoMoreVouchers) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"办公", "管理费用\\办公费", 100, 0, 0}, {"办公", "库存现金", 0, 100, 0}});
    const platform::text::OleDate january = g_current_period;
    ASSERT_NO_FATAL_FAILURE(cycle());
    const QStringList before = dump();

    const std::vector<fixturebooks::Line> lines = {{"迟到", "管理费用\\办公费", 80, 0, 0}, {"迟到", "库存现金", 0, 80, 0}};
    EXPECT_EQ(other_program_saves(1, 20, 2, lines), vouchers::SaveOutcome::month_closed);
    EXPECT_TRUE(shell::month_closed_message(january).startsWith(QStringLiteral("2015年1月已经结账")));

    closing::PostingRun posting = closing::posting_run_of_login();
    posting.dates.period = january;
    EXPECT_EQ(closing::post_audited_vouchers(c_, posting).outcome, closing::PostingOutcome::MonthClosed);
    closing::CarryForwardRun carrying = closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_));
    carrying.month = 1;
    EXPECT_EQ(closing::generate_profit_loss_vouchers(c_, carrying).outcome, closing::CarryForwardOutcome::MonthClosed);
    closing::ClosingRun closing_run = closing::closing_run_of_login();
    closing_run.dates.period = january;
    EXPECT_EQ(closing::close_month(c_, closing_run).outcome, closing::ClosingOutcome::PeriodMoved);
    EXPECT_EQ(dump(), before);

    EXPECT_EQ(other_program_saves(2, 3, 1, lines), vouchers::SaveOutcome::saved);
    EXPECT_EQ(query("select month(日期),月编号 from 凭证库 where 摘要1='迟到'"), QStringList{"2|1"});
}

}  // namespace
