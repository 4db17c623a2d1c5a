#pragma once
// A statement prepared once and run many times with new values: the loops
// that write thousands of rows (posting a month, say) bind and step it
// without translating, looking up or converting the text again per row.
//
// The text is the program's SQL like any other (translated once); values
// are bound by position (1 = the first "?") and stay bound between runs, so
// a run changes only what differs. Texts are bound as UTF-8 bytes.
//
// Failures behave as on the connection: they go to the SQL error box, mark
// an open transaction scope failed, and the call returns false. A statement
// is used on its connection's thread, and is destroyed before its
// connection closes.
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/dates.h"

struct sqlite3_stmt;

namespace platform::db {

class Connection;

class Statement {
public:
    // Prepares the text on `c`; ok() tells whether it could.
    Statement(Connection& c, const QString& jet_sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    // Binding by position, 1 for the first "?". False when the position is
    // not in the text.
    bool bind_text(int i, std::string_view utf8);
    bool bind_text(int i, const QString& text);
    bool bind_int(int i, int64_t value);
    bool bind_double(int i, double value);
    bool bind_null(int i);

    // Runs the statement to its end with the values bound now.
    bool execute();

    // A query: next() steps to the following row (the first one after the
    // values were bound or a reset); false at the end and on a failure
    // (failed() tells which), and false again until reset(). Reaching the
    // end lets go of the file; a query left before its end holds its read
    // until reset() or destruction. reset() starts over, keeping the values.
    bool next();
    bool failed() const { return failed_; }
    void reset();

    // Reads of the current row's columns (0 for the first) as the recordset
    // reads a column of that kind: each returns whether it gave a value and
    // leaves the variable unchanged when it did not. A text reads NULL as ""
    // and a number as its digits (UTF-8 out); a number reads an integer or a
    // double; a whole number rounds half to even and must fit; a date is the
    // date part of a date text.
    bool read_text(int column, std::string& out) const;
    bool read_double(int column, double& out) const;
    bool read_int(int column, int& out) const;
    bool read_date(int column, platform::text::OleDate& out) const;

    // Columns of the current row, 0 for the first. The kind of value stored
    // (null, integer, double, text) as the engine holds it, and the values;
    // a text view lives until the next step or reset.
    enum class Type { Null, Integer, Double, Text, Blob };
    Type type(int column) const;
    int64_t column_int(int column) const;
    double column_double(int column) const;
    std::string_view column_text(int column) const;

private:
    bool bound(int i, int rc);

    Connection& c_;
    QString shown_;
    sqlite3_stmt* stmt_ = nullptr;
    bool stepping_ = false;
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace platform::db
