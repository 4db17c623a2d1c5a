#pragma once
// A recordset: the rows of a query (or of a whole table) bound to a
// connection. Opening reads every row into memory and finalises the query:
// a static snapshot with an exact record count that holds no lock, however
// many windows hold connections on the same file.
//
// Field reads are typed. Each returns whether it gave a value and leaves the
// variable unchanged when it did not: a column of another kind, a NULL (a
// text read of NULL gives ""), no current row, a closed recordset, a missing
// column. Kinds come from the declared column types (TEXT, INTEGER, DOUBLE,
// BOOLEAN, DATE); computed columns (sums, counts, max) are read leniently: a
// number as integer or double, a text in date form as a date, never as a
// truth value.
//
// Rows of a recordset over one base table (a table opened by name, or a
// query of one table without join, DISTINCT, grouping, aggregates or UNION)
// can be changed: write fields, then update(); moving off a changed row
// stores it. Writes convert to the column's kind; a value that does not fit
// fails into the error box.
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/dates.h"

namespace platform::db {

class Connection;

class Recordset {
public:
    Recordset() = default;
    explicit Recordset(Connection& c) : conn_(&c) {}
    ~Recordset() = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Binds to a connection (closing first); later opens query its file.
    void bind(Connection& c);
    Connection* connection() const { return conn_; }

    // Opens with a query (closing first). Stands on the first row, or past
    // the end when there is none. On failure it stays closed and the failure
    // goes to the error box.
    bool open(const QString& jet_sql);
    bool open(const QString& jet_sql, const QVariantList& params);
    // Opens on a whole table, in table order. Rows are read on first use, so
    // adding rows costs no read of the table.
    bool open_table(const QString& table);
    // Closes; a pending change is dropped.
    void close();
    bool is_open() const { return open_; }

    bool eof();  // past the last row (also when closed)
    int record_count();
    void move_first();
    void move_next();  // harmless at the end
    // Searches forward from the current row for "<column> <op> <value>"
    // (op: = <> < > <= >=; value: 'text', a number or #Y-M-D#). Not found:
    // past the end. A criteria it cannot read fails into the error box.
    bool find(const QString& criteria);

    int field_count() const;
    QString field_name(int i) const;

    bool read_text(const QString& field, QString& out);
    bool read_int(const QString& field, int& out);
    bool read_double(const QString& field, double& out);
    bool read_bool(const QString& field, bool& out);
    bool read_date(const QString& field, platform::text::OleDate& out);  // date part

    // Starts a new row: unset columns take the table's defaults at update().
    bool add_new();
    bool write_text(const QString& field, const QString& value);
    bool write_int(const QString& field, int64_t value);
    bool write_double(const QString& field, double value);
    bool write_bool(const QString& field, bool value);
    bool write_date(const QString& field, platform::text::OleDate value);  // date part
    // Stores the new or changed row. A new row becomes the current row.
    bool update();
    // Deletes the current row from the table; the next row becomes current.
    bool delete_current();

    // A value of the snapshot: SQLite storage class and payload (texts live
    // in the recordset's text store).
    struct Cell {
        uint8_t type;  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT
        union {
            int64_t i;
            double d;
            struct {
                uint32_t off, len;
            } s;
        };
    };
    enum class Kind : uint8_t { Text, Integer, Double, Bool, Date, Computed };

private:
    struct Column {
        QString name;
        Kind kind;
        std::string origin;  // base-table column, empty for computed columns
    };
    struct Value;  // a value to write, before its conversion

    bool open_translated(const QString& shown, const std::string& sql, const QVariantList* params, bool table,
                         bool keep);
    bool ensure_loaded();
    bool store_pending();
    int column(const QString& field) const;
    const Cell* cell(const QString& field, Kind& kind);
    // The current value of a field of that kind (or a computed one) when it
    // is a number.
    const Cell* number(const QString& field, Kind kind, bool computed);
    bool write(const QString& field, const Value& v);
    bool fail(const QString& errors);
    bool row_statement(const std::string& sql, const std::vector<int>& cols, const Cell* values, int64_t rowid);
    Cell make_text(std::string_view s);
    std::string_view text(const Cell& c) const;
    int64_t rowid(size_t row) const;
    size_t rows() const { return ncols_ ? cells_.size() / ncols_ : 0; }

    Connection* conn_ = nullptr;
    bool open_ = false;
    bool loaded_ = false;
    bool updatable_ = false;
    QString shown_;      // the text as the program built it, for the error box
    std::string sql_;    // translated query
    QVariantList params_;
    std::string table_;  // base table of an updatable recordset
    int first_ = 0;      // first visible column (1 when the rowid leads)
    int ncols_ = 0;
    std::vector<Column> cols_;
    std::vector<Cell> cells_;  // rows × ncols_
    std::string store_;        // text store
    size_t pos_ = 0;
    int64_t added_rowid_ = 0;  // a row added before the table was read
    enum class Edit : uint8_t { None, Changing, Adding } edit_ = Edit::None;
    std::vector<Cell> new_row_;
    std::vector<bool> changed_;
};

}  // namespace platform::db
