#pragma once
// Database files that come from outside the program (a restored backup, any
// file the user points at) are checked before any connection opens them.
// The program's own connections run no trigger and read no view of a file
// (connection.h), but trust the rest of what it declares: a CHECK, a NOT
// NULL or an index of a table, and the verifier table the password check
// reads. A crafted file could use that to make every later voucher or
// posting fail, or drop their rows silently, or to give the ledger rows the
// table no longer holds (a stale index). So such a file must have the
// template's shape before it may take a year data set's place:
//
// - `__password_verifier` is an ordinary table;
// - every table of the template is there, as an ordinary table, with every
//   column the template gives it, and means to SQLite what the template's
//   table means, so that no later write of the program fails or does
//   something else. SQLite's own reading is compared, never the declaration's
//   text: the columns in order (types, NOT NULL, defaults, collations, keys),
//   rowid or not, STRICT or not, the foreign keys, the indexes, and the
//   checks and function calls SQLite compiles into an insert, an update and
//   a delete of the table (CHECK, NOT NULL, UNIQUE, conflict clauses, index
//   expressions, defaults), which are only compiled, never run. More tables
//   do no harm, nor columns added after the template's that cannot refuse a
//   write (no constraint, a literal default or none, a collation the program
//   registers: BINARY, NOCASE, RTRIM or GBK) except in tables the template
//   declares alike, which are copied into each other whole; nor indexes over
//   plain columns with those collations that are neither unique nor partial;
// - no table that never reuses a row's number has given out numbers near
//   the largest integer (SQLite would refuse every new row);
// - no trigger and no view at all (the template has none and the program
//   uses none), and no virtual table: what each row of sqlite_schema is
//   comes from its statement, as SQLite reads it, never from its type text
//   or from a name folded by rules other than SQLite's;
// - PRAGMA quick_check finds nothing wrong in the pages, and every index
//   holds its table's rows in its order (each index and its table read
//   once, compared by keyed hashes; see index_problem in the source).
//
// The check reads the file with trusted_schema off, triggers and views
// disabled, and every statement bounded by a StatementBudget, so a hostile
// file can neither run its schema's code nor keep the check busy for long.
#include <QString>

#include <chrono>
#include <cstdint>

struct sqlite3;

namespace platform::db {

// Bounds the statements run on a connection while it lives: SQLite calls a
// progress handler every few thousand steps, and once the time is up the
// running statement is interrupted (it fails with SQLITE_INTERRUPT).
class StatementBudget {
public:
    StatementBudget(sqlite3* db, std::chrono::milliseconds limit);
    ~StatementBudget();
    StatementBudget(const StatementBudget&) = delete;
    StatementBudget& operator=(const StatementBudget&) = delete;

    // Whether a statement was stopped because the time was up.
    bool exceeded() const { return exceeded_; }

private:
    static int on_progress(void* self);
    sqlite3* db_;
    std::chrono::steady_clock::time_point deadline_;
    bool exceeded_ = false;
};

// The time the check of a file of `bytes` bytes may take: a base for the
// schema plus what the checks of pages and indexes need to read the whole
// file at a slow disk's pace.
std::chrono::milliseconds outside_check_budget(std::uint64_t bytes);

// Why the database file at `path` may not be opened as a year data set of
// the template at `template_path`, or the empty text when it may. The file
// may be changed by the check only as SQLite itself does when opening it (a
// leftover journal rolled back); a journal beside it that names a
// super-journal is never rolled back (side_files.h). `budget` bounds the
// whole check.
QString outside_database_problem(const QString& path, const QString& template_path);
QString outside_database_problem(const QString& path, const QString& template_path,
                                 std::chrono::milliseconds budget);

}  // namespace platform::db
