/*
 * Tests the process-wide login state kept in shell globals: resetting and clearing it, and the
 * start dates derived from a stored start. It also covers the accounting system's name, the
 * costing method, and the chain of year folders a set belongs to. The fixture resets the globals
 * before and after each test, so values set here do not reach other tests. year_chain takes an
 * existence predicate, letting the table cases run without the disk, while set_year_chain looks in
 * the real data folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "shell/globals.h"
#include "shell/login_context.h"
#include "support/test_env.h"

using namespace shell;
using platform::text::OleDate;

namespace {
// Turns the out-parameter form into a value; if nothing is written, the result is -1.
OleDate day(int y, int m, int d) {
    OleDate out = -1;
    platform::text::ole_from_ymd(y, m, d, out);
    return out;
}

struct LoginContext : testsupport::RunDirTest {
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};
}  // namespace

TEST_F(LoginContext, ResetRestoresTheStartState) {
    g_logged_in = 1;
    g_last_message = "x";
    g_current_period = day(2015, 10, 1);
    // The pointer only needs to be non-null, so the test can see the reset clear the array.
    g_account_class_trees[4] = reinterpret_cast<QTreeWidget*>(&g_logged_in);
    g_ledger_mode = "总账";
    reset_globals();
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_TRUE(g_last_message.isEmpty());
    EXPECT_EQ(g_current_period, 0.0);
    EXPECT_EQ(g_account_class_trees, ClassTrees{});
    EXPECT_TRUE(g_ledger_mode.isEmpty());
}

// A start of 2015-05-01 plus 0.6 gives the start 2015-05-01, the first day 2015-01-01 and the day
// before 2015-04-30. A March start in 2016 gives 2016-02-29 as the day before.
TEST_F(LoginContext, StartDates) {
    struct Case { OleDate stored; OleDate first_day, day_before; };
    const Case cases[] = {
        {day(2015, 5, 1) + 0.6, day(2015, 1, 1), day(2015, 4, 30)},  // the time of day is dropped
        {day(2016, 3, 1), day(2016, 1, 1), day(2016, 2, 29)},
        {day(2015, 3, 17), day(2015, 1, 1), day(2015, 2, 28)},
        {day(2015, 1, 1), day(2015, 1, 1), day(2014, 12, 31)},  // January: the last day of the year before
    };
    for (const Case& c : cases) {
        set_start_dates(c.stored);
        EXPECT_EQ(g_start_date, std::floor(c.stored)) << c.stored;
        EXPECT_EQ(g_start_year_first_day, c.first_day) << c.stored;
        EXPECT_EQ(g_day_before_start, c.day_before) << c.stored;
    }
}

// Codes 0 and 10 have names and 11 has none, so a fresh run leaves the name empty. After 7 gives a
// name, the nameless code -1 keeps that name while the code still changes.
TEST_F(LoginContext, AccountingSystemNameKeepsTheLastKnownOne) {
    EXPECT_EQ(accounting_system_name(0), "小企业会计准则(2013年1月1日实施)");
    EXPECT_EQ(accounting_system_name(10), "行政事业单位专用会计制度");
    set_accounting_system(11);
    EXPECT_EQ(g_accounting_system_code, 11);
    EXPECT_TRUE(g_accounting_system_name.isEmpty()) << "a fresh run has no name";
    set_accounting_system(7);
    set_accounting_system(-1);
    EXPECT_EQ(g_accounting_system_code, -1);
    EXPECT_EQ(g_accounting_system_name, "新会计准则2007年1月1日实施");
}

// Empty or all-space stored text falls back to 移动加权, while a named method comes back as stored.
TEST_F(LoginContext, CostingMethod) {
    EXPECT_EQ(costing_method_from_stored(""), "移动加权");
    EXPECT_EQ(costing_method_from_stored("  "), "移动加权");
    EXPECT_EQ(costing_method_from_stored("月末一次加权"), "月末一次加权");
}

// The chain steps back one year while the base name with that year exists. 2015 with 2014 and 2013
// gives 2013, but a missing 2014 stops at 2015 itself. The chain never goes below 2000, and
// folders of another base name do not count.
TEST_F(LoginContext, YearChain) {
    struct Case { const char* folder; std::set<QString> existing; int first_year; };
    const Case cases[] = {
        {"abc(2015)", {"abc(2013)", "abc(2014)"}, 2013},
        {"abc(2015)", {"abc(2013)"}, 2015},               // 2014 missing breaks the chain
        {"abc(2001)", {"abc(2000)", "abc(1999)"}, 2000},  // never below 2000
        {"abc(2000)", {"abc(1999)"}, 2000},
        {"账套(2015)", {"账套(2014)", "ab(2013)"}, 2014},
    };
    for (const Case& c : cases) {
        const YearChain chain = year_chain(QString::fromUtf8(c.folder), [&](const QString& f) { return c.existing.count(f) > 0; });
        EXPECT_EQ(chain.first_year, c.first_year) << c.folder;
        EXPECT_EQ(chain.set_year, year_of_folder(QString::fromUtf8(c.folder)));
    }
    EXPECT_EQ(year_chain("账套(2015)", [](const QString&) { return false; }).base_name, "账套");
    EXPECT_EQ(year_of_folder("abc(2015)"), 2015);
    EXPECT_EQ(set_name_of_folder("abc(2015)"), "abc");
    EXPECT_EQ(year_folder("abc", 2014), "abc(2014)");
}

// Here existence is checked on disk: folders made under Kvdata/data give the chain 2013 to 2015.
TEST_F(LoginContext, YearChainLooksForFoldersInTheDataFolder) {
    QDir data(run_dir_.path() + "Kvdata/data");
    ASSERT_TRUE(data.mkdir("abc(2014)") && data.mkdir("abc(2015)") && data.mkdir("abc(2013)"));
    set_year_chain("abc(2015)");
    EXPECT_EQ(g_set_year, 2015);
    EXPECT_EQ(g_set_base_name, "abc");
    EXPECT_EQ(g_first_chain_year, 2013);
}

// Clearing drops the role, company, operator and folder, but keeps the folder copy and the current
// period.
TEST_F(LoginContext, ClosingTheSetKeepsTheFolderCopy) {
    g_logged_in = 1;
    g_user_role = 1;
    g_company_name = "甲公司";
    g_operator_name = "主管";
    g_set_folder = g_set_folder_copy = "abc(2015)";
    g_current_period = day(2015, 10, 1);
    clear_login_context();
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(g_user_role, 0);
    EXPECT_TRUE(g_company_name.isEmpty() && g_operator_name.isEmpty() && g_set_folder.isEmpty());
    EXPECT_EQ(g_set_folder_copy, "abc(2015)");
    EXPECT_EQ(g_current_period, day(2015, 10, 1));
}
