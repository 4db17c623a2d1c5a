#pragma once
// Rows inserted many to a statement: the insert of a full batch is prepared
// once and run per batch, the rows left at the end get one statement of
// their own. For loops that write thousands of rows in one change, where a
// statement per row would cost more than the rows themselves.
//
// Values are given row by row in column order and kept until their batch is
// written; a failure is reported as the connection reports it and every
// later call returns false.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::db {

class Connection;
class Statement;

class BatchInsert {
public:
    // `head` names the table and its columns, up to "values": "insert into
    // T(a,b,c)". `columns` is how many values make a row.
    BatchInsert(Connection& c, QString head, int columns, int rows_per_statement = 64);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    void text(std::string_view utf8);
    void real(double value);
    void integer(int64_t value);
    void null();
    // Ends the row; writes the batch when it is full.
    bool end_row();
    // Writes the rows still held.
    bool flush();
    bool ok() const { return ok_; }
    // Rows given and not yet written.
    int held_rows() const { return static_cast<int>(held_.size()) / columns_; }

private:
    using Value = std::variant<std::monostate, std::string, double, int64_t>;
    QString sql_of(int rows) const;
    bool write(Statement& st);

    Connection& c_;
    QString head_;
    int columns_, per_statement_;
    std::vector<Value> held_;
    std::unique_ptr<Statement> full_;
    bool ok_ = true;
};

}  // namespace platform::db
