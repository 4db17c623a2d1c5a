// Generated books run through their month ends: a closed year keeps the
// ledger's invariants, and the same BooksSpec gives the same books; a chain of
// years made by the year end hands each year's closing balances on.
#include "shell/account_sets.h"
#include "shell/db_access.h"
#include "shell/login_context.h"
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

    // The same BooksSpec under another name: the same rows.
    testsupport::BooksSpec twin = spec;
    twin.set_name = QStringLiteral("生成账套乙");
    const testsupport::GeneratedBooks again = testsupport::generate_books(twin);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    shell::Connection d;
    ASSERT_TRUE(shell::connect_data_set(d, again.folder));
    const QStringList tables = {"明细账", "凭证库", "总账库", "科目余额表"};
    EXPECT_EQ(testsupport::dump_tables(c, tables), testsupport::dump_tables(d, tables));
}

TEST_F(GeneratedYear, AChainOfYearsHandsEachClosingOn) {
    testsupport::BooksSpec spec;
    spec.start_month = 4;
    spec.accounts = 40;
    spec.voucher_pages = 90;
    spec.audited = true;
    spec.years = 3;
    spec.closed_months = 2;  // January and February of the last year
    spec.seed = 7;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    const QStringList folders = {"生成账套(2015)", "生成账套(2016)", "生成账套(2017)"};
    ASSERT_EQ(books.folders, folders);
    EXPECT_EQ(books.folder, folders.back());
    const shell::YearChain chain = shell::year_chain(books.folder, shell::year_folder_exists);
    EXPECT_EQ(std::make_pair(chain.first_year, chain.set_year), std::make_pair(2015, 2017));

    struct Year {
        const char* period;
        int closed_through;  // the months up to it posted, none after it
    };
    // Closed years stay at December; the last year's March is open.
    const Year years[] = {{"2015-12-1", 12}, {"2016-12-1", 12}, {"2017-3-1", 2}};
    QStringList previous_closing;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(folders[i].toStdString());
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, folders[i]));
        EXPECT_EQ(testsupport::ledger_invariant_violations(c), QStringList{});
        EXPECT_EQ(fixturebooks::query_rows(c, "select 会计期间 from 基本信息"), QStringList{years[i].period});
        // Every year has vouchers of its own and none of another year.
        EXPECT_EQ(fixturebooks::query_rows(c, "select count(*) from 凭证库 where year(日期)<>?", {2015 + i}),
                  QStringList{"0"});
        EXPECT_GE(fixturebooks::query_rows(c, "select count(*) from 凭证库 where 摘要1<>'自动结转凭证'").value(0).toInt(),
                  spec.voucher_pages);
        EXPECT_EQ(fixturebooks::query_rows(c,
                                           "select count(*) from 凭证库 where (登账='-') = (month(日期)<=?)",
                                           {years[i].closed_through}),
                  QStringList{"0"});
        if (i > 0)
            EXPECT_EQ(fixturebooks::query_rows(c, "select 科目,数量年初,年初余额,方向年初 from 账务初始化 order by 科目"),
                      previous_closing);
        previous_closing = fixturebooks::query_rows(c, "select 科目,数量,余额,方向 from 科目余额表 order by 科目");
    }

    // The same BooksSpec under another name: the same rows in every year.
    testsupport::BooksSpec twin = spec;
    twin.set_name = QStringLiteral("生成账套乙");
    const testsupport::GeneratedBooks again = testsupport::generate_books(twin);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    ASSERT_EQ(again.folders.size(), 3);
    const QStringList tables = {"明细账", "凭证库", "总账库", "科目余额表", "账务初始化", "会计科目"};
    for (int i = 0; i < 3; ++i) {
        shell::Connection c, d;
        ASSERT_TRUE(shell::connect_data_set(c, books.folders[i]) && shell::connect_data_set(d, again.folders[i]));
        EXPECT_EQ(testsupport::dump_tables(c, tables), testsupport::dump_tables(d, tables)) << i;
    }
}

}  // namespace
