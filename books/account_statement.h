#pragma once
// The statement of account of one customer or supplier: every movement of
// its leaf account since the first year of the chain, with the running
// balance (debit minus credit, whatever side the account normally stands
// on) after each. It is built in the work table 账龄分析表, which it shares
// with the aging analysis.
#include <QString>

#include <vector>

#include "books/aging.h"

namespace books {

// The account whose statement a debt-list row asks for: the analysed text
// itself when it holds a "\" (a customer's own leaf account), else the
// analysed account's direct sub-account named after the customer.
QString statement_account(const QString& analysed, const QString& customer);

struct StatementOutcome {
    bool ok = false;
    QString failed_file;          // a year's file that could not be opened or read
    std::vector<LedgerMove> rows;  // debit and credit as posted; balance and direction running
};

// Reads the chain and rewrites 账龄分析表 with the statement's rows. With
// `from_last_settled` only the rows after the last one at which the
// balance stood at zero are kept.
StatementOutcome build_account_statement(Connection& open_year, const YearChain& chain, const QString& account,
                                         bool from_last_settled);

}  // namespace books
