// A year carried forward takes no write: after the year end every routine
// that writes vouchers or books refuses in the closed December and leaves
// both years as they were; undoing December's posting opens the year again.
#include "accounts/account_add.h"
#include "accounts/chart.h"
#include "vouchers/voucher_book.h"
#include "vouchers/voucher_upkeep.h"
#include "shell/carried_forward.h"
#include "year_end_support.h"

namespace {

class CarriedForwardYear : public yearend::YearBooks {
protected:
    // Both years' books, to compare before and after.
    QStringList both_years() {
        return dump() + next_query("select * from 明细账 order by 编号") + next_query("select * from 总账库 order by 编号") +
               query("select 科目名称 from 会计科目 order by 科目名称");
    }
    // A voucher that one of the doors of an older program let into the
    // closed December: audited, not posted.
    void voucher_behind_the_carry_over(bool audited = true) {
        store_raw_page(12, 31, 3, {{"付款", "管理费用\\办公费", 500, 0, 0}, {"付款", "库存现金", 0, 500, 0}}, 1, 1,
                       audited);
    }
};

TEST_F(CarriedForwardYear, EveryWriteOfVouchersAndBooksIsRefused) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    voucher_behind_the_carry_over();
    ASSERT_TRUE(shell::year_carried_forward(c_));
    const QStringList before = both_years();

    const closing::PostingResult posted = closing::post_audited_vouchers(c_, closing::posting_run_of_login());
    EXPECT_EQ(posted.outcome, closing::PostingOutcome::YearClosed);
    EXPECT_EQ(posted.message, shell::kYearCarriedForwardMessage);
    const closing::CarryForwardResult carried = closing::generate_profit_loss_vouchers(
        c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)));
    EXPECT_EQ(carried.outcome, closing::CarryForwardOutcome::YearClosed);
    EXPECT_EQ(carried.message, shell::kYearCarriedForwardMessage);
    EXPECT_EQ(close().outcome, closing::ClosingOutcome::YearClosed);

    // The voucher commands pass the month test (December is December) and
    // still refuse.
    shell::Connection window;
    ASSERT_TRUE(window.open(c_.path(), shell::database_password()));
    ASSERT_TRUE(vouchers::create_page_buffer(window) && vouchers::clear_page_buffer(window));
    vouchers::PageTexts shown;
    shown.date = "2015年12月31日";
    shown.number = "4";
    shown.page = shown.page_count = 1;
    shown.lines[0] = {"付款", "管理费用\\办公费", "100", "", ""};
    shown.lines[1] = {"付款", "库存现金", "", "100", ""};
    shown.preparer = fixturebooks::kOperator;
    shown.auditor = shown.poster = "-";
    ASSERT_TRUE(vouchers::write_page_to_temp(window, shown));
    vouchers::SaveRequest request;
    request.shown = shown;
    request.new_voucher = true;
    EXPECT_EQ(vouchers::save_voucher(window, request).outcome, vouchers::SaveOutcome::year_closed);
    EXPECT_EQ(vouchers::set_voucher_audit(window, 2015, 12, 3, "-"), vouchers::AuditOutcome::year_closed);
    const vouchers::MonthAuditResult month_audit = vouchers::set_month_audit(window, 2015, 12, "-");
    EXPECT_FALSE(month_audit.ok);
    EXPECT_TRUE(month_audit.year_closed);
    EXPECT_EQ(vouchers::renumber_month_vouchers(window, 2015, 12).outcome, vouchers::RenumberOutcome::year_closed);
    vouchers::DeleteRequest deletion;
    deletion.year = 2015;
    deletion.month = 12;
    deletion.number = 3;
    EXPECT_EQ(vouchers::delete_voucher(window, deletion), vouchers::DeleteOutcome::year_closed);
    // Nor does its chart change: the next year took it as it stood.
    EXPECT_EQ(accounts::add_account(window, {"100102", "库存现金", "零钱", "资产类", "借", 1, false}, {}).outcome,
              accounts::AddResult::Outcome::year_closed);
    EXPECT_EQ(accounts::delete_account(window, "管理费用\\办公费"), accounts::DeleteOutcome::year_closed);
    EXPECT_EQ(accounts::delete_outcome_message(accounts::DeleteOutcome::year_closed, "x"),
              shell::kYearCarriedForwardMessage);

    EXPECT_EQ(both_years(), before);

    // 反记账 takes the year back: the voucher posts as any other.
    ASSERT_TRUE(closing::undo_month_posting_books(c_, g_current_period));
    EXPECT_FALSE(shell::year_carried_forward(c_));
    ASSERT_NO_FATAL_FAILURE(post());
    EXPECT_EQ(query("select 科目,借方,贷方 from 明细账 where 凭证编号=3"),
              (QStringList{"管理费用\\办公费|500|0", "库存现金|0|500"}));
}

}  // namespace
