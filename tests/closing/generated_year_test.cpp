// Generated books run through their month ends: a closed year keeps the
// ledger's invariants, and the same spec gives the same books.
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "support/crash_harness.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"
#include "support/test_env.h"

namespace {

class GeneratedYear : public testsupport::RunDirTest {};

TEST_F(GeneratedYear, ClosedMonthsKeepTheLedgerAndRepeat) {
    testsupport::BooksSpec spec;
    spec.start_month = 3;
    spec.accounts = 60;
    spec.voucher_pages = 300;
    spec.audited = true;
    spec.closed_months = 10;  // March to December
    spec.seed = 21;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, books.folder));
    EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});
    EXPECT_EQ(fixturebooks::query_rows(c, "select 会计期间 from 基本信息"), QStringList{"2015-12-1"});
    EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 凭证库 where 登账='-'"), QStringList{"0"});
    // Every month carried its profit and loss forward: each profit-and-loss
    // account ends the year at nothing, and every account has its carry-over.
    EXPECT_EQ(fixturebooks::query_rows(c, "select count(distinct month(日期)) from 凭证库 where 摘要1='自动结转凭证'"),
              QStringList{"10"});
    EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 明细账 where 摘要='结转下年' and (借方<>0 or 贷方<>0) and "
                                          "科目 in (select 科目名称 from 会计科目 where 科目分类='损益类')"),
              QStringList{"0"});
    EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 明细账 where 摘要='结转下年'"),
              fixturebooks::query_rows(c, "select count(distinct 科目) from 明细账"));

    // The same spec under another name: the same rows.
    testsupport::BooksSpec twin = spec;
    twin.set_name = QStringLiteral("生成账套乙");
    const testsupport::GeneratedBooks again = testsupport::generate_books(twin);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    shell::Connection d;
    ASSERT_TRUE(shell::connect_data_set(d, again.folder));
    const QStringList tables = {"明细账", "凭证库", "总账库", "科目余额表"};
    EXPECT_EQ(testsupport::dump_tables(c, tables), testsupport::dump_tables(d, tables));
}

}  // namespace
