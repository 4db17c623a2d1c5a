#pragma once
// Books for the ledger tests: the fixture books with ledger rows written
// straight into 明细账 and 总账库 (posted rows, month totals, year to date),
// and pages as lines of cell texts joined by "|".
#include <QStringList>

#include "books/ledger_page.h"
#include "support/fixture_books.h"

namespace bookstest {

// The date of "Y-M-D".
platform::text::OleDate date(const char* iso);

// Each data row of a page, its cells joined by "|".
QStringList page_rows(const books::BookPage& page);

class LedgerBooks : public fixturebooks::FixtureBooks {
public:
    // A 明细账 row; number 9999 makes a marker row.
    void put(const char* iso, int number, const QString& summary, const QString& account, double debit,
             double credit);
    // The month total and year to date of a month, dated its last day.
    void put_totals(const QString& account, int month, double month_debit, double month_credit, double ytd_debit,
                    double ytd_credit);
    // A 总账库 row.
    void put_general(const char* iso, const QString& summary, const QString& account, double debit, double credit);
    // An account of the chart.
    void add_account(const QString& code, const QString& name, const QString& parent, int level,
                     bool quantities = false);
};

}  // namespace bookstest
