#pragma once
// A year data set made from the template, logged in, with a small chart of
// accounts of the test's own, for the opening balances and enabling tests.
#include <QStringList>

#include "accounts/opening_balances.h"
#include "shell/db_access.h"
#include "support/test_env.h"

// Readable texts in test failures.

namespace openingtest {

struct Account {
    const char* code;
    const char* name;  // full name; the parent is the part before the last "\"
    bool quantities = false;
};

// 银行存款 with two sub-accounts, 短期借款 and 库存商品 (keeps quantities).
inline const Account kSmallChart[] = {
    {"1002", "银行存款"},
    {"1002001", "银行存款\\工行"},
    {"1002002", "银行存款\\建行"},
    {"1405", "库存商品", true},
    {"2001", "短期借款"},
};

// The list row of an account: columns 1 to 7 from `figures`, or "-" in each
// when none are given.
accounts::OpeningRow list_row(const char* account, const QStringList& figures = {});

// Every row of a query on `c`, its fields joined by "|" (numbers as the
// program writes them, dates as "Y-M-D").
QStringList query_rows(shell::Connection& c, const QString& sql);

class OpeningSetTest : public testsupport::RunDirTest {
protected:
    // A logged-in set "测试(2015)" started on 1 March 2015 with kSmallChart,
    // its chart confirmed.
    void SetUp() override;

    void use_chart(std::initializer_list<Account> accounts);
    void add_account(const Account& account);
    void set_start(int year, int month);
    // Runs a statement that must succeed.
    void exec(const QString& sql);
    // query_rows on the set.
    QStringList query(const QString& sql) { return query_rows(c_, sql); }
    shell::Connection c_;
};

}  // namespace openingtest
