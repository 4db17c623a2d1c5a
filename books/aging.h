#pragma once
// Aging of receivables and payables across the years of an account set.
//
// The ledger rows of every leaf account under the analysed account are read
// from each year data set of the chain, the first year's opening rows
// included and later years' never (they only repeat what earlier years
// hold). Repayments settle the oldest debts first; what stays open is kept
// in the work table 账龄分析表 with its age in days up to the program's
// today, and per customer in six age buckets in 账龄分析表3.
//
// Reading and writing are apart: the chain is read first (the open year
// through the caller's connection, the other years through read-only
// connections of their own), then the work table is rewritten in one
// transaction, so a failure never leaves half a table and no transaction
// waits on another connection.
#include "books/ledger_page.h"  // amount_text
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace books {

using platform::db::Connection;
using platform::text::OleDate;

// The years of an account set: <base>(<year>) for every year from `first`
// to `open` (the open year, read through the caller's connection).
struct YearChain {
    QString base_name;
    int first = 0;
    int open = 0;
};
// The chain of the login context (g_set_base_name, g_first_chain_year, g_set_year).
YearChain year_chain_of_login();

// One row of 明细账 as the analysis and the statement of account read it.
struct LedgerMove {
    OleDate date = 0;
    int number = 0;
    QString summary;
    QString account;
    double debit = 0;
    double credit = 0;
    QString direction;
    double balance = 0;
};

// Reads the rows of `accounts` from every year of the chain: year by year,
// within a year account by account in the order given, each account's rows
// in ledger order; total, year-to-date and carry-over rows never, opening
// rows only in the first year, and with them the year to date a set
// started after January brought in (the "本年累计" row dated before its
// start month), which moves both sides at once. False when a year's file
// cannot be opened (`failed_file` names it) or read; `out` is then
// incomplete.
bool read_chain_moves(Connection& open_year, const YearChain& chain, const QStringList& accounts,
                      std::vector<LedgerMove>& out, QString& failed_file);

// The side on which the analysed account's balance normally stands.
enum class Side { debit, credit };

// The leaf accounts whose full name begins with `typed` (as typed: blanks
// count, "%" and "_" match themselves), in the chart's order.
QStringList aging_leaf_accounts(Connection& open_year, const QString& typed);

// 余额方向 of the account with that full name; "" when there is none.
QString account_balance_side(Connection& c, const QString& account);

// One row of the aging work table.
struct AgingRow {
    LedgerMove move;     // debit/credit: the signed movement in the side's column
    int days = 0;        // age up to today
    double open = 0;     // 钱数: the part of the debt still open
};

// The settlement of one chain of rows (any number of accounts, in reading
// order): signed movements (a row moving both sides is two: its debts,
// then its repayments), running balances, what is settled before the
// last zero balance or the last overpayment dropped, an overpayment turned
// into a repayment, repayments set against the oldest debts, ages from
// `today`. The rows that stay, in order.
std::vector<AgingRow> settle_aging(const std::vector<LedgerMove>& moves, Side side, OleDate today);

struct AgingOutcome {
    bool ok = false;
    QString failed_file;  // a year's file that could not be opened or read
};

// Reads the chain and rewrites 账龄分析表 with the settled rows.
AgingOutcome rebuild_aging_table(Connection& open_year, const YearChain& chain, const QString& typed_account,
                                 Side side, OleDate today);

// Rewrites 账龄分析表3 from 账龄分析表: per customer account with open debts
// its total and the six age buckets (up to 30 days, 31–90, 91–180, 181–270,
// 271–360, above 360; a negative age counts in the first).
bool build_aging_summary(Connection& open_year);

// The open debts of 账龄分析表, the oldest first, of equal age the larger first.
std::vector<AgingRow> read_open_debts(Connection& open_year);

struct AgingSummaryRow {
    QString account;
    double total = 0;
    double buckets[6] = {};
};
// 账龄分析表3 in account order.
std::vector<AgingSummaryRow> read_aging_summary(Connection& open_year);

// Texts the lists show.
// The part of a full account name after its last "\" (the whole name without one).
QString customer_of(const QString& account);
// A voucher number as shown: empty for the marker number 9999.
QString voucher_number_text(int number);
// "<n> 天", or "> <n> 天" on an opening row and on the year to date
// brought in (debts at least that old).
QString age_text(const QString& summary, int days);
// Whether a shown amount reaches the threshold given in units of 10,000
// (both read as their leading numbers after removing ",").
bool reaches_threshold(const QString& shown_amount, const QString& threshold_text);

}  // namespace books
