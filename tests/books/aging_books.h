#pragma once
// Books for the aging tests: a chain of year folders 往来(<first>) …
// 往来(<open>) made from the template, customers and suppliers added to the
// open year's chart, and 明细账 rows written directly.
#include <QString>
#include <QStringList>

#include "books/aging.h"
#include "shell/db_access.h"
#include "support/test_env.h"

namespace agingbooks {

inline const QString kBase = QStringLiteral("往来");

class AgingBooks : public testsupport::RunDirTest {
protected:
    // Makes the chain `first`…`open` and connects c_ to the open year; the
    // program's clock stands at noon of `today` ("Y-M-D").
    void make_chain(int first, int open, const QString& today = QStringLiteral("2015-12-31"));
    void TearDown() override;
    // Adds a leaf account under its parent (the part before the last "\")
    // to the open year's chart, with that balance side.
    void add_account(const QString& full_name, const QString& side);
    // A ledger row of `year` ("Y-M-D" date; a summary "年初余额" gets number 9999).
    void post(int year, const QString& date, int number, const QString& summary, const QString& account,
              double debit, double credit);
    books::YearChain chain() const { return {kBase, first_, open_}; }
    // The open debts of 账龄分析表 as "date|number|summary|account|open|days".
    QStringList open_debts();

    shell::Connection c_;
    int first_ = 0, open_ = 0;
};

}  // namespace agingbooks
