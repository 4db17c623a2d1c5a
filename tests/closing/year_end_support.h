#pragma once
// Books for the year-end and undo tests: the fixture set with cash 2,000 and
// capital 2,000 at the start of 2015, months run through posting, the
// carry-forward and the closing by the closing routines.
#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "closing/undo.h"
#include "shell/globals.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"

namespace yearend {

class YearBooks : public fixturebooks::FixtureBooks {
protected:
    static accounts::OpeningRows small_openings() {
        auto row = [](const char* account, const char* amount, const char* side) {
            accounts::OpeningRow r;
            r[accounts::kAccountColumn] = QString::fromUtf8(account);
            const QStringList figures = {"0", amount, side, "0", "0", "0", "0"};
            for (int c = 1; c < accounts::kOpeningColumnCount; ++c) r[c] = figures.value(c - 1);
            return r;
        };
        return {row("库存现金", "2000", "借"), row("实收资本", "2000", "贷")};
    }
    void post() {
        ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
                  closing::PostingOutcome::Posted);
    }
    void carry() {
        g_carry_forward_two_vouchers = 1;
        g_carry_forward_auto_post = 1;
        ASSERT_NE(closing::generate_profit_loss_vouchers(
                      c_, closing::carry_forward_run_of_login(closing::fill_profit_loss_account_list(c_)))
                      .outcome,
                  closing::CarryForwardOutcome::Failed);
        post();
    }
    // The open month's closing; December with the year end, whose renewal
    // message is collected in `messages`.
    closing::ClosingResult close() {
        closing::ClosingRun run = closing::closing_run_of_login();
        run.year_end = true;
        run.set_folder = g_set_folder;
        run.year_end_hooks.inform = [this](const QString& t) { messages << t; };
        run.year_end_hooks.sleep_ms = [this](int ms) { sleeps.push_back(ms); };
        const closing::ClosingResult r = closing::close_month(c_, run);
        if (r.outcome == closing::ClosingOutcome::Closed) g_current_period = r.next_period;
        return r;
    }
    // Posts, carries forward and closes the open month.
    void cycle() {
        post();
        carry();
        ASSERT_EQ(close().outcome, closing::ClosingOutcome::Closed);
        EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    }
    // December of the example: income 6,000 and office costs 7,000 in cash.
    void add_december() {
        add_page(12, 10, 1, {{"销售", "库存现金", 6000, 0, 0}, {"销售", "主营业务收入", 0, 6000, 0}});
        add_page(12, 20, 2, {{"办公", "管理费用\\办公费", 7000, 0, 0}, {"办公", "库存现金", 0, 7000, 0}});
    }
    // A January start, eleven empty months closed, December's vouchers
    // posted and carried forward: December ready for the year end.
    void reach_december_year_end() {
        open_books(1, 1, small_openings());
        for (int m = 1; m <= 11; ++m) ASSERT_NO_FATAL_FAILURE(cycle());
        add_december();
        ASSERT_NO_FATAL_FAILURE(post());
        ASSERT_NO_FATAL_FAILURE(carry());
    }
    // The same, and December closed: the year end.
    void close_first_year() {
        ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
        ASSERT_EQ(close().outcome, closing::ClosingOutcome::Closed);
        EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
    }
    QString next_file() const { return shell::year_database_path(QStringLiteral("测试(2016)")); }
    QStringList next_query(const QString& sql) {
        shell::Connection n;
        if (!n.open(next_file(), shell::database_password())) return {QStringLiteral("cannot open")};
        return fixturebooks::query_rows(n, sql);
    }

    QStringList messages;
    std::vector<int> sleeps;
};

}  // namespace yearend
