// A generated year run through its twelve month cycles (audit, post, carry
// forward, close, the year end in December) agrees with hledger reading the
// same books' journal: every balance-sheet leaf ends the year with the
// balance hledger gives it, and 本年利润 holds what hledger gives the
// profit-and-loss accounts together.

#include <cmath>
#include <map>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"
#include "support/test_env.h"
#include "vouchers/voucher_upkeep.h"

namespace {

class YearAgainstHledger : public testsupport::RunDirTest {};

TEST_F(YearAgainstHledger, YearEndBalancesAgreeToTheCent) {
    testsupport::BooksSpec spec;
    spec.accounts = 90;
    spec.voucher_pages = 900;
    // A fixed seed makes the generated books the same on every run. The generated books are
    // required to hold more than 2000 lines.
    spec.seed = 33;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    ASSERT_GT(books.lines, 2000);
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, books.folder));
    const QString journal = run_dir_.path() + "books.journal";
    QString error;
    // The journal is written before any cycle, so hledger reads the books as generated, without
    // the program's carry-forward vouchers.
    ASSERT_TRUE(testsupport::write_journal(c, journal, &error)) << error.toStdString();

    g_operator_name = QStringLiteral("王记账");
    g_carry_forward_two_vouchers = 1;
    g_carry_forward_auto_post = 1;
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, 1, g_current_period));
        ASSERT_TRUE(vouchers::set_month_audit(c, 2015, month, QStringLiteral("李审核")).ok);
        ASSERT_EQ(closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome,
                  closing::PostingOutcome::Posted);
        // Only Failed is fatal here, so a month may legitimately produce no carry-forward voucher.
        // The second posting run must also report Posted.
        ASSERT_NE(closing::generate_profit_loss_vouchers(c, closing::carry_forward_run_of_login({})).outcome,
                  closing::CarryForwardOutcome::Failed);
        ASSERT_EQ(closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome,
                  closing::PostingOutcome::Posted);
        closing::ClosingRun run = closing::closing_run_of_login();
        // Every month's run carries year_end and the folder. The openings checked at the end
        // against 生成账套(2016) come from these runs.
        run.year_end = true;
        run.set_folder = books.folder;
        ASSERT_EQ(closing::close_month(c, run).outcome, closing::ClosingOutcome::Closed);
        // After every close the ledger invariants must report no violations.
        EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});
        if (month < 12) ASSERT_TRUE(platform::text::ole_from_ymd(2015, month + 1, 1, g_current_period));
    }

    std::map<QString, double> read;
    QString hledger_error;
    ASSERT_TRUE(testsupport::hledger_balances(journal, read, &hledger_error)) << hledger_error.toStdString();
    // The profit-and-loss accounts' total in the journal.
    double profit_and_loss = 0;
    for (const QString& a : fixturebooks::query_rows(c, "select 科目名称 from 会计科目 where 科目分类='损益类'")) {
        const auto it = read.find(testsupport::journal_account_name(a));
        if (it != read.end()) profit_and_loss += it->second;
    }
    int compared = 0;
    for (const QString& row : fixturebooks::query_rows(
             c, "select a.科目,iif(a.方向='贷',-a.余额,a.余额),b.科目分类 from 科目余额表 a,会计科目 b where "
                "a.科目=b.科目名称")) {
        const QStringList f = row.split(u'|');
        const double balance = f[1].toDouble();
        // 本年利润 must equal the profit-and-loss total, and every other 损益类 account must be zero.
        // Each comparison allows half a cent.
        if (f[0] == QStringLiteral("本年利润")) {
            EXPECT_NEAR(balance, profit_and_loss, 0.005);
            continue;
        }
        if (f[2] == QStringLiteral("损益类")) {
            EXPECT_NEAR(balance, 0, 0.005) << f[0].toStdString();
            continue;
        }
        const auto it = read.find(testsupport::journal_account_name(f[0]));
        // A leaf that hledger does not list must end the year at zero.
        EXPECT_NEAR(balance, it == read.end() ? 0.0 : it->second, 0.005) << f[0].toStdString();
        ++compared;
    }
    // These checks keep the test from passing with nothing compared: more than 50 leaves must be
    // compared, and the profit-and-loss total must not be zero.
    EXPECT_GT(compared, 50);
    EXPECT_GT(std::fabs(profit_and_loss), 0.005);
    // The next year opens with those balances.
    shell::Connection next;
    ASSERT_TRUE(next.open(shell::year_database_path(QStringLiteral("生成账套(2016)")), shell::database_password()));
    // The next year's 账务初始化 openings must match this year's 科目余额表 balances row for row.
    EXPECT_EQ(fixturebooks::query_rows(next, "select 科目,年初余额,方向年初 from 账务初始化 order by 科目"),
              fixturebooks::query_rows(c, "select 科目,余额,方向 from 科目余额表 order by 科目"));
}

}  // namespace
