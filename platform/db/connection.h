#pragma once
// A connection to one account-set database file (SQLite underneath, the
// program's SQL dialect on top; see jet_translator.h).
//
// Every window holds its own connections, several of them often on the same
// file. Nothing here holds a lock between calls: statements are finalised or
// reset when they return, and recordsets read all their rows at open.
//
// Failures of statements, queries and recordset writes go to the SQL error
// box (sql_error_box.h) and the calls return false; callers that follow the
// "go on regardless" rule simply ignore the result.
//
// A connection and its recordsets are used by one thread (the windows').
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

struct Translation;

// How a connection may use its file.
enum class OpenMode {
    ReadWrite,
    // Reads only: the file is opened read-only, and every statement or
    // recordset write fails into the error box like any other failure.
    ReadOnly,
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to an existing database file (closing first when connected).
    // A missing file, a file that is not a database of this program or a
    // wrong password fail, and no file is ever created. Failures are not
    // reported to the error box: the window that connects reports them;
    // error_list() tells why. The file's triggers and views are off on the
    // connection, and its schema untrusted (functions it calls must be
    // harmless ones): the books have none, so nothing a file from elsewhere
    // declares runs on the program's writes.
    bool open(const QString& path, const QString& password, OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool is_open() const { return db_ != nullptr; }
    bool is_read_only() const { return read_only_; }
    const QString& path() const { return path_; }

    // Runs one statement. With parameters, each "?" of the text takes the
    // next value (QString, integers, double, bool as 1/0, a null QVariant as
    // NULL); use them for texts that users typed.
    bool execute(const QString& jet_sql);
    bool execute(const QString& jet_sql, const QVariantList& params);

    // The error descriptions of the last failure, one per line.
    const QString& error_list() const { return error_list_; }

    // Inside a transaction scope (see Transaction).
    bool in_transaction() const { return txn_depth_ > 0; }

    sqlite3* handle() const { return db_; }

private:
    friend class Recordset;
    friend class Statement;
    friend class Transaction;
    friend class Savepoint;
    friend class CacheScope;

    // Whether a statement may run now: connected, and inside a transaction
    // scope only while its transaction stands; otherwise reports `shown`.
    bool can_run(const QString& shown);
    // Whether the write guard lets a write go ahead (a transaction's begin
    // when `st` is null, else the statement `st`); otherwise reports its words.
    bool may_write(const QString& shown, sqlite3_stmt* st = nullptr);
    // Prepares a translated statement and binds the parameters (none given:
    // the caller binds them). Statements that are likely to run again (`keep`)
    // are kept in a small cache. On failure reports `shown` (the text as the
    // program built it) and returns nullptr.
    sqlite3_stmt* prepare(const std::string& sql, const QVariantList* params, const QString& shown, bool keep);
    // Resets a prepared statement and keeps it for the next run.
    void release(sqlite3_stmt* stmt);
    // Steps a statement to its end; reports a failure.
    bool run(sqlite3_stmt* stmt, const QString& shown);
    // Records a failure: the error list, the transaction scope's failed
    // mark, and the error box.
    void fail(const QString& shown, const QString& errors);
    // Records and reports a failure with the words given.
    void report(const QString& shown, const QString& errors, const QString& words);
    QString sqlite_error() const;
    bool exec_plain(const char* sql);

    sqlite3* db_ = nullptr;
    QString path_;
    QString registry_key_;
    QString error_list_;
    struct Cached {
        std::string sql;
        sqlite3_stmt* stmt;
        bool busy;
    };
    std::vector<Cached> cache_;
    size_t cache_next_ = 0;
    bool read_only_ = false;
    int txn_depth_ = 0;
    bool txn_open_ = false;
    bool txn_failed_ = false;
};

// A check made before every write into a database file: before a
// transaction begins, and before a statement that changes the file runs
// outside one. It returns why the write may not go ahead, in words ("" when
// it may); the write then fails like any other, with those words. Connections
// opened read-only are never asked. One guard for the program (the shell's
// check that the year's hold still stands); null asks nothing.
using WriteGuard = QString (*)(const QString& database_path);
void set_write_guard(WriteGuard guard);

// A change that spans several statements or tables, made whole or not at all.
// Statements run through the scope's connection join it; one that fails still
// goes to the error box and marks the scope failed, and commit() then rolls
// everything back and returns false (the caller reports the failure instead
// of its success message). A scope left without commit() rolls back.
// Scopes nest: an inner scope joins the outer one, and only the outermost
// commits. Never keep a scope open across a pause that processes window
// events (a message box, a timed wait): other windows' connections would
// wait on its lock. Statements on other connections to the same file are not
// part of the scope and wait for it (busy timeout), so run the whole change
// through one connection.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool commit();
    bool failed() const { return c_.txn_failed_; }

private:
    Connection& c_;
    bool done_ = false;
};

// A part of an open transaction that fails alone: when a statement inside it
// fails, commit() (or leaving the part without it) rolls back what the part
// did and returns false, and the enclosing transaction goes on as if the part
// had not run, so many parts can be stored by one commit. Outside a
// transaction it does nothing and commit() returns false.
class Savepoint {
public:
    explicit Savepoint(Connection& c);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool commit();
    bool failed() const { return c_.txn_failed_; }

private:
    void roll_back();

    Connection& c_;
    std::string name_;
    bool open_ = false;
    bool done_ = false;
    bool outer_failed_ = false;
};

// A larger page cache while one long change runs on the connection (posting
// a month into a big ledger): the pages it changes stay in memory until the
// commit instead of being written out early and read back along the way.
// The usual size returns, and the memory with it, when the scope ends.
// Durability is untouched: the journal and the syncs stay as they are.
class CacheScope {
public:
    CacheScope(Connection& c, int mebibytes);
    ~CacheScope();
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    Connection& c_;
    long long before_ = 0;  // cache_size as it stood (pages, or KiB when negative)
    bool set_ = false;
};

// Compacts a database file that no connection of this process holds:
// 0 done; 1 the engine cannot be used; 2 the file was refused (held by
// another connection, not a database, wrong password, or compaction failed;
// nothing changed); 3 the compacted copy could not replace the file (it stays
// beside it as <file>.compact).
int compact_database(const QString& path, const QString& password);

// Creates a database file from SQL text (schema and rows, SQLite dialect)
// with the password's verifier. Written beside `path` and renamed into place,
// so a failure never leaves a half-made file. `error` (optional) says why.
bool create_database_from_sql(const QString& path, const std::string& sql, const QString& password,
                              QString* error = nullptr);

}  // namespace platform::db
