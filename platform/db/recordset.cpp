/*
 * Implements the recordset as a flat in-memory snapshot. A query is translated from Jet SQL,
 * prepared through the connection and stepped to the end. Every value goes into `cells_`, one row
 * after another, `ncols_` cells per row, and every text is appended to the single `store_` string
 * and referenced by offset and length. A table opened by name delays that read until
 * `ensure_loaded` reopens it. On an updatable recordset, column 0 of each row holds the rowid.
 * Writes convert a value to the column's kind and land either in `new_row_` or in the current row
 * of the snapshot. `update()` and `delete_current()` then run one-row statements keyed by that
 * rowid, and every failure is reported through `fail`.
 */
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/connection.h"
#include "platform/db/field_values.h"
#include "platform/db/jet_translator.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/gb18030.h"

namespace platform::db {

using platform::text::OleDate;
using Kind = Recordset::Kind;
using Cell = Recordset::Cell;

// `from` records which write method built the value. When the source was a whole number,
// `integral` and `integer` keep it exactly, so a 64-bit value is not forced through `number`;
// `number` carries doubles, truth values as 0/1, and dates.
struct Recordset::Value {
    enum class From : uint8_t { Text, Number, Bool, Date } from;
    QString text;
    double number = 0;
    bool integral = false;
    int64_t integer = 0;
};

namespace {

// Matches the declared type by case-insensitive prefix, so "INTEGER" falls under "INT" and
// "TIMESTAMP" under "TIME". A null declaration, which SQLite gives for expressions, becomes
// Computed, and any unlisted type is read as Text.
Kind kind_of_declared(const char* decl) {
    if (!decl) return Kind::Computed;
    auto starts = [decl](const char* p) { return sqlite3_strnicmp(decl, p, static_cast<int>(std::strlen(p))) == 0; };
    if (starts("BOOL") || starts("BIT") || starts("YESNO")) return Kind::Bool;
    if (starts("DATE") || starts("TIME")) return Kind::Date;
    if (starts("DOUBLE") || starts("REAL") || starts("FLOAT") || starts("CURRENCY") || starts("DECIMAL") ||
        starts("NUMERIC") || starts("MONEY"))
        return Kind::Double;
    if (starts("INT") || starts("LONG") || starts("SMALLINT") || starts("BYTE") || starts("BIGINT"))
        return Kind::Integer;
    return Kind::Text;
}

// Wraps the name in double quotes and doubles any quote inside, so a"b becomes "a""b".
std::string quote_name(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Setting `i` zeroes the union payload, so a null cell carries no leftover bytes.
Cell null_cell() {
    Cell c;
    c.type = SQLITE_NULL;
    c.i = 0;
    return c;
}
Cell int_cell(int64_t v) {
    Cell c;
    c.type = SQLITE_INTEGER;
    c.i = v;
    return c;
}
Cell real_cell(double v) {
    Cell c;
    c.type = SQLITE_FLOAT;
    c.d = v;
    return c;
}

// A date text: <Y>-<M>-<D> or <Y>年<M>月<D>日, anything after the day (a
// time) ignored.
bool parse_date_text(QStringView s, OleDate& out) {
    int part[3] = {0, 0, 0};
    int p = 0;
    bool digits = false;
    qsizetype i = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Only ASCII digits are accepted, because `isDigit` is also true for digits of other
        // scripts, and subtracting '0' from those would give wrong values.
        if (c.isDigit() && c.unicode() < 0x80) {
            // Refuses a part before `part * 10 + 9` could overflow `int`.
            if (part[p] > (std::numeric_limits<int>::max() - 9) / 10) return false;  // no date has such a part
            part[p] = part[p] * 10 + (c.unicode() - '0');
            digits = true;
        } else if (p < 2 && digits && (c == u'-' || c == u'/' || c == u'年' || c == u'月')) {
            ++p;
            digits = false;
        } else {
            break;
        }
    }
    // Needs exactly three parts, each with digits, and allows only 日, a space or T straight after
    // the day. "10-2-3 14:00" gives parts 10, 2 and 3 and stops at the space.
    if (p != 2 || !digits || (i < s.size() && s[i] != u'日' && s[i] != u' ' && s[i] != u'T')) return false;
    // Whether the three parts make a real day is decided by `ole_from_ymd`; its result is
    // returned.
    return platform::text::ole_from_ymd(part[0], part[1], part[2], out);
}

bool parse_number(const QString& s, double& out) {
    bool ok = false;
    out = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);  // "inf" and "nan" are no numbers of the books
}

using values::to_long;

// Truth values in text, as ADO reads them: True/False or a number.
bool parse_bool(const QString& s, bool& out) {
    // "TRUE" and "false" match in any case, and any finite number counts, nonzero being true: "
    // 0.0 " reads as false.
    const QString t = s.trimmed();
    double d;
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) out = true;
    else if (t.compare(u"false", Qt::CaseInsensitive) == 0) out = false;
    else if (parse_number(t, d)) out = d != 0;
    else return false;
    return true;
}

// The two messages `write` reports when a value cannot take the column's kind or does not fit it.
const QString kMismatch = QStringLiteral("Data type mismatch in criteria expression.");
const QString kOverflow = QStringLiteral("Overflow");

}  // namespace

void Recordset::bind(Connection& c) {
    // Closing first means no snapshot from the previous connection stays open against the new one.
    close();
    conn_ = &c;
}

// Always returns false so callers can write `return fail(...)`. The shown query text goes with the
// message, through the connection when there is one.
bool Recordset::fail(const QString& errors) {
    if (conn_) conn_->fail(shown_, errors);
    else report_sql_failure(shown_, errors);
    return false;
}

// The cell stores an offset into `store_` rather than a pointer, so it stays valid as the store
// grows. Replaced texts stay in the store until `close()`.
Cell Recordset::make_text(std::string_view s) {
    Cell c;
    c.type = SQLITE_TEXT;
    c.s.off = static_cast<uint32_t>(store_.size());
    c.s.len = static_cast<uint32_t>(s.size());
    store_.append(s);
    return c;
}

std::string_view Recordset::text(const Cell& c) const { return std::string_view(store_).substr(c.s.off, c.s.len); }

// Valid only on updatable recordsets, where the rowid is column 0 of every row.
int64_t Recordset::rowid(size_t row) const { return cells_[row * ncols_].i; }

bool Recordset::open(const QString& jet_sql) { return open(jet_sql, {}); }

// Starts from a clean state and keeps the original text for error messages. `keep` is passed to
// `prepare` as true when the translator reports a repeated query or when parameters are given.
bool Recordset::open(const QString& jet_sql, const QVariantList& params) {
    close();
    shown_ = jet_sql;
    const QByteArray text = jet_sql.toUtf8();
    bool repeated = false;
    const auto t =
        translate_jet(std::string_view(text.constData(), text.size()), TranslationMode::Recordset, &repeated);
    if (!t->ok) return fail(QString::fromStdString(t->error));
    updatable_ = t->updatable;
    table_ = t->table;
    return open_translated(jet_sql, t->sql, &params, false, repeated || !params.isEmpty());
}

bool Recordset::open_table(const QString& table) {
    close();
    shown_ = table;
    updatable_ = true;
    table_ = table.toStdString();
    // The rowid leads under the name `kRowidColumn`, followed by all table columns. `table` is
    // true here, so the rows are not read yet.
    return open_translated(table, "SELECT rowid AS \"" + std::string(kRowidColumn) + "\", * FROM " +
                                      quote_name(table_) + " ORDER BY rowid",
                           nullptr, true, true);
}

bool Recordset::open_translated(const QString& shown, const std::string& sql, const QVariantList* params,
                                bool table, bool keep) {
    if (!conn_) return fail(QStringLiteral("The recordset is bound to no connection."));
    sql_ = sql;
    // Keeps its own copy of the parameters, because `prepare` receives a pointer to them.
    params_ = params ? *params : QVariantList();
    sqlite3_stmt* st = conn_->prepare(sql_, &params_, shown, keep);
    if (!st) return false;
    ncols_ = sqlite3_column_count(st);
    // With a leading rowid, visible field indexes start at 1.
    first_ = updatable_ ? 1 : 0;
    cols_.clear();
    cols_.reserve(ncols_);
    for (int i = 0; i < ncols_; ++i) {
        Column c{QString::fromUtf8(sqlite3_column_name(st, i)), kind_of_declared(sqlite3_column_decltype(st, i)), {}};
        const char* tbl = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        // Only a column taken straight from the base table (compared case-insensitively) gets an
        // origin; every other column refuses writes.
        if (updatable_ && i >= first_ && tbl && origin && sqlite3_stricmp(tbl, table_.c_str()) == 0)
            c.origin = origin;
        cols_.push_back(std::move(c));
    }
    open_ = true;
    loaded_ = !table;
    bool ok = true;
    if (loaded_) {
        // Steps to SQLITE_DONE; any other result than a row reports the SQLite error and ends the
        // read.
        for (int rc; (rc = sqlite3_step(st)) != SQLITE_DONE;) {
            if (rc != SQLITE_ROW) {
                ok = false;
                conn_->fail(shown, conn_->sqlite_error());
                break;
            }
            for (int i = 0; i < ncols_; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: cells_.push_back(int_cell(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: cells_.push_back(real_cell(sqlite3_column_double(st, i))); break;
                case SQLITE_NULL: cells_.push_back(null_cell()); break;
                default: {
                    // Covers TEXT and BLOB alike as bytes. The length is taken after
                    // `sqlite3_column_text`, so it is the length of that text.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    cells_.push_back(make_text(std::string_view(p, sqlite3_column_bytes(st, i))));
                }
                }
            }
        }
    }
    // The statement is released on both paths, so the snapshot never holds a statement or a lock.
    conn_->release(st);
    if (!ok) {
        close();
        return false;
    }
    // The new-row buffer and the change flags always match the column count of the open result.
    new_row_.assign(ncols_, null_cell());
    changed_.assign(ncols_, false);
    return true;
}

bool Recordset::ensure_loaded() {
    if (!open_) return false;
    if (loaded_) return true;
    // `close()` wipes every field, so the values needed to reopen are saved first and restored
    // before the reopen.
    const QString shown = shown_;
    const std::string sql = sql_;
    const bool updatable = updatable_;
    const std::string table = table_;
    const int64_t added = added_rowid_;
    close();
    shown_ = shown;
    updatable_ = updatable;
    table_ = table;
    // Opened on a table, so there were no parameters; `table` is false this time, so the rows are
    // read.
    if (!open_translated(shown, sql, nullptr, false, true)) return false;
    // A row added before the table was read stays the current row; it is
    // mostly the last one.
    for (size_t r = rows(); added && r-- > 0;) {
        if (rowid(r) == added) {
            pos_ = r;
            break;
        }
    }
    return true;
}

void Recordset::close() {
    open_ = loaded_ = updatable_ = false;
    first_ = ncols_ = 0;
    cols_.clear();
    cells_.clear();
    store_.clear();
    params_.clear();
    pos_ = 0;
    added_rowid_ = 0;
    edit_ = Edit::None;
}

bool Recordset::eof() {
    // While a row is being added, that row is current, so the recordset is never past the end.
    if (edit_ == Edit::Adding) return false;
    return !ensure_loaded() || pos_ >= rows();
}

int Recordset::record_count() { return ensure_loaded() ? static_cast<int>(rows()) : 0; }

// Nothing pending counts as stored. Otherwise the result of `update()` is returned; `move_first`
// and `move_next` move whatever it is.
bool Recordset::store_pending() { return edit_ == Edit::None || update(); }

void Recordset::move_first() {
    store_pending();
    if (ensure_loaded()) pos_ = 0;
}

void Recordset::move_next() {
    store_pending();
    // Stops at `rows()`, one past the last row, so repeated calls at the end change nothing.
    if (ensure_loaded() && pos_ < rows()) ++pos_;
}

int Recordset::field_count() const { return open_ ? ncols_ - first_ : 0; }

QString Recordset::field_name(int i) const {
    return i >= 0 && i < field_count() ? cols_[first_ + i].name : QString();
}

// An exact match wins over a case-insensitive one, so of "Name" and "NAME" each finds itself. The
// search starts at `first_`, so the rowid column is never found.
int Recordset::column(const QString& field) const {
    for (int i = first_; i < ncols_; ++i)
        if (cols_[i].name == field) return i;
    for (int i = first_; i < ncols_; ++i)
        if (cols_[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const Cell* Recordset::cell(const QString& field, Kind& kind) {
    if (!open_) return nullptr;
    const int c = column(field);
    if (c < 0) return nullptr;
    kind = cols_[c].kind;
    // While adding, reads show the new row. Unset columns read as NULL because the table defaults
    // are applied only at `update()`.
    if (edit_ == Edit::Adding) return &new_row_[c];
    if (!ensure_loaded() || pos_ >= rows()) return nullptr;
    return &cells_[pos_ * ncols_ + c];
}

bool Recordset::read_text(const QString& field, QString& out) {
    Kind k;
    const Cell* c = cell(field, k);
    if (!c) return false;
    switch (c->type) {
    case SQLITE_NULL: out.clear(); break;
    case SQLITE_INTEGER:
        // Bool columns read as "True" or "False"; other integers read as decimal digits.
        out = k == Kind::Bool ? QString::fromLatin1(c->i ? "True" : "False") : QString::number(c->i);
        break;
    case SQLITE_FLOAT:
        // Fifteen significant digits, so a stored 0.1 reads back as "0.1" and not as its binary
        // tail.
        out = k == Kind::Bool ? QString::fromLatin1(c->d != 0 ? "True" : "False") : QString::number(c->d, 'g', 15);
        break;
    default: out = QString::fromUtf8(text(*c));
    }
    return true;
}

const Cell* Recordset::number(const QString& field, Kind kind, bool computed) {
    Kind k;
    const Cell* c = cell(field, k);
    // The kind must match exactly, or be Computed when `computed` allows it. A text or NULL cell
    // in the column yields nothing.
    if (!c || !(k == kind || (computed && k == Kind::Computed))) return nullptr;
    return c->type == SQLITE_INTEGER || c->type == SQLITE_FLOAT ? c : nullptr;
}

bool Recordset::read_int(const QString& field, int& out) {
    const Cell* c = number(field, Kind::Integer, true);
    if (!c) return false;
    // A fraction in an integer column (a typed "2.5") reads as Jet stored it.
    return to_long(c->type == SQLITE_INTEGER ? static_cast<double>(c->i) : c->d, out);
}

bool Recordset::read_double(const QString& field, double& out) {
    const Cell* c = number(field, Kind::Double, true);
    if (!c) return false;
    out = c->type == SQLITE_INTEGER ? static_cast<double>(c->i) : c->d;
    return true;
}

bool Recordset::read_bool(const QString& field, bool& out) {
    const Cell* c = number(field, Kind::Bool, false);
    if (!c) return false;
    // Any nonzero number reads as true, whether it is stored as an integer or a real.
    out = c->type == SQLITE_INTEGER ? c->i != 0 : c->d != 0;
    return true;
}

bool Recordset::read_date(const QString& field, OleDate& out) {
    Kind k;
    const Cell* c = cell(field, k);
    // Dates are stored as text, which is how `write` stores them, so a numeric cell in a date
    // column reads as no date.
    if (!c || (k != Kind::Date && k != Kind::Computed) || c->type != SQLITE_TEXT) return false;
    return values::date_part(text(*c), out);
}

bool Recordset::add_new() {
    if (!open_) return fail(QStringLiteral("Operation is not allowed when the object is closed."));
    if (!updatable_) return fail(QStringLiteral("Current Recordset does not support updating."));
    // A pending change is stored first; if storing fails, no new row is started.
    if (!store_pending()) return false;
    new_row_.assign(ncols_, null_cell());
    changed_.assign(ncols_, false);
    edit_ = Edit::Adding;
    return true;
}

bool Recordset::write_text(const QString& field, const QString& value) {
    return write(field, {Value::From::Text, value});
}
bool Recordset::write_int(const QString& field, int64_t value) {
    // Keeps the exact integer next to its double, so 9007199254740993 written to a text column
    // keeps all its digits.
    return write(field, {Value::From::Number, {}, static_cast<double>(value), true, value});
}
bool Recordset::write_double(const QString& field, double value) {
    return write(field, {Value::From::Number, {}, value});
}
bool Recordset::write_bool(const QString& field, bool value) {
    return write(field, {Value::From::Bool, {}, value ? 1.0 : 0.0, true, value ? 1 : 0});
}
bool Recordset::write_date(const QString& field, OleDate value) {
    // Only the day is kept: 2.75 is written as 2.
    return write(field, {Value::From::Date, {}, std::floor(value)});
}

bool Recordset::write(const QString& field, const Value& v) {
    if (!open_) return fail(QStringLiteral("Operation is not allowed when the object is closed."));
    const int c = column(field);
    if (c < 0) return fail(QStringLiteral("Item '%1' cannot be found in the collection.").arg(field));
    // Computed columns and read-only recordsets refuse the write before any conversion.
    if (!updatable_ || cols_[c].origin.empty())
        return fail(QStringLiteral("Field '%1' cannot be updated.").arg(field));
    // Changing a row needs a current row; a new row does not.
    if (edit_ != Edit::Adding && (!ensure_loaded() || pos_ >= rows()))
        return fail(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    using F = Value::From;
    Cell out = null_cell();
    double d = 0;
    bool b = false;
    OleDate date = 0;
    switch (cols_[c].kind) {
    case Kind::Text:
    case Kind::Computed:
        // Text columns take every kind of value as its text form: a truth value as "True" or
        // "False", a date as ISO text, a number as its exact integer or 15 significant digits.
        if (v.from == F::Text) out = make_text(v.text.toStdString());
        else if (v.from == F::Bool) out = make_text(v.integer ? "True" : "False");
        else if (v.from == F::Date) out = make_text(platform::text::ole_to_iso(v.number).toStdString());
        else out = make_text((v.integral ? QString::number(v.integer) : QString::number(v.number, 'g', 15)).toStdString());
        break;
    case Kind::Integer: {
        // A date is never a number here. A text must parse fully, so "12abc" is a mismatch, while
        // "2.5" goes on to `to_long`.
        if (v.from == F::Date || (v.from == F::Text && !parse_number(v.text, d))) return fail(kMismatch);
        int whole = 0;
        if (!to_long(v.from == F::Text ? d : v.integral ? static_cast<double>(v.integer) : v.number, whole))
            return fail(kOverflow);
        out = int_cell(whole);
        break;
    }
    case Kind::Double:
        if (v.from == F::Date || (v.from == F::Text && !parse_number(v.text, d))) return fail(kMismatch);
        out = real_cell(v.from == F::Text ? d : v.number);
        break;
    case Kind::Bool:
        if (v.from == F::Date || (v.from == F::Text && !parse_bool(v.text, b))) return fail(kMismatch);
        // Truth values are stored as integers 0 or 1. A number maps to true when it is nonzero,
        // and a text is read by `parse_bool`.
        out = int_cell(v.from == F::Text ? b : v.number != 0);
        break;
    case Kind::Date:
        // Only a date or a text in date form passes; a number given to a date column is a
        // mismatch.
        if (v.from == F::Text ? !parse_date_text(v.text, date) : v.from != F::Date) return fail(kMismatch);
        out = make_text(platform::text::ole_to_iso(v.from == F::Text ? date : v.number).toStdString());
        break;
    }
    // The flag selects the column for the next `update()`. In a changed row, the value goes
    // straight into the snapshot, so reads show it at once.
    changed_[c] = true;
    if (edit_ == Edit::Adding) {
        new_row_[c] = out;
    } else {
        cells_[pos_ * ncols_ + c] = out;
        edit_ = Edit::Changing;
    }
    return true;
}

// Runs an INSERT, UPDATE or DELETE of one row with the values of the given
// columns bound in order, then the rowid (when not 0).
bool Recordset::row_statement(const std::string& sql, const std::vector<int>& cols, const Cell* values,
                              int64_t rowid) {
    const QString shown = QString::fromStdString(sql);
    // The SQL itself is the text shown in any error.
    sqlite3_stmt* st = conn_->prepare(sql, nullptr, shown, true);
    if (!st) return false;
    int n = 0;
    for (int c : cols) {
        const Cell& v = values[c];
        ++n;
        switch (v.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(st, n, v.i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(st, n, v.d); break;
        case SQLITE_TEXT: {
            const std::string_view s = text(v);
            sqlite3_bind_text(st, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_null(st, n);
        }
    }
    // The rowid takes the placeholder after all bound values, matching the trailing `WHERE
    // rowid=?`. An INSERT passes 0 and binds none.
    if (rowid) sqlite3_bind_int64(st, n + 1, rowid);
    bool ok = conn_->run(st, shown);
    conn_->release(st);
    // The row of the snapshot may have been deleted since the open.
    if (ok && rowid && sqlite3_changes(conn_->handle()) == 0) {
        conn_->fail(shown, QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                          "since it was last read."));
        ok = false;
    }
    return ok;
}

bool Recordset::update() {
    if (!open_) return fail(QStringLiteral("Operation is not allowed when the object is closed."));
    if (edit_ == Edit::None) return true;
    std::vector<int> cols;
    for (int i = first_; i < ncols_; ++i)
        if (changed_[i]) cols.push_back(i);
    const bool adding = edit_ == Edit::Adding;
    // The edit state and the flags are cleared before the statement runs, so a row that fails to
    // store is dropped, not retried.
    edit_ = Edit::None;
    changed_.assign(ncols_, false);
    const std::string table = quote_name(table_);
    std::string sql;
    if (adding) {
        std::string names, marks;
        for (int c : cols) {
            names += (names.empty() ? "" : ",") + quote_name(cols_[c].origin);
            marks += marks.empty() ? "?" : ",?";
        }
        // With no column written, the row gets all the table's defaults.
        sql = "INSERT INTO " + table + (cols.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
        if (!row_statement(sql, cols, new_row_.data(), 0)) return false;
        if (!loaded_) {  // the row is read with the table, and becomes current then
            added_rowid_ = sqlite3_last_insert_rowid(conn_->handle());
            return true;
        }
        // The new row, with the defaults of the columns left unset, becomes current.
        std::string select = "SELECT rowid";
        for (int i = first_; i < ncols_; ++i)
            select += "," + (cols_[i].origin.empty() ? std::string("NULL") : quote_name(cols_[i].origin));
        select += " FROM " + table + " WHERE rowid=?";
        const QVariantList key{QVariant::fromValue<qlonglong>(sqlite3_last_insert_rowid(conn_->handle()))};
        // A separate recordset on the same connection, not updatable, so its column 0 is the
        // selected rowid. It has 1 + (ncols_ − 1) columns, matching this layout cell for cell.
        Recordset row(*conn_);
        row.shown_ = shown_;
        if (!row.open_translated(shown_, select, &key, false, true) || row.rows() != 1) return false;
        for (int i = 0; i < ncols_; ++i) {
            const Cell& x = row.cells_[i];
            // Texts are copied into this store, because the temporary recordset and its store end
            // with this call.
            cells_.push_back(x.type == SQLITE_TEXT ? make_text(row.text(x)) : x);
        }
        // The new row sits last in the snapshot, whatever its place in table order.
        pos_ = rows() - 1;
        return true;
    }
    if (cols.empty()) return true;
    sql = "UPDATE " + table + " SET ";
    for (size_t k = 0; k < cols.size(); ++k) sql += (k ? "," : "") + quote_name(cols_[cols[k]].origin) + "=?";
    sql += " WHERE rowid=?";
    // The bound values are the snapshot row itself, which `write` has already changed.
    return row_statement(sql, cols, &cells_[pos_ * ncols_], rowid(pos_));
}

bool Recordset::delete_current() {
    if (!open_) return fail(QStringLiteral("Operation is not allowed when the object is closed."));
    if (!updatable_) return fail(QStringLiteral("Current Recordset does not support updating."));
    // Any pending change is dropped, not stored.
    edit_ = Edit::None;
    if (!ensure_loaded() || pos_ >= rows())
        return fail(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (!row_statement("DELETE FROM " + quote_name(table_) + " WHERE rowid=?", {}, nullptr, rowid(pos_)))
        return false;
    // Removing the row's cells moves the next row to `pos_`, so it becomes current. Its texts stay
    // in the store.
    cells_.erase(cells_.begin() + static_cast<ptrdiff_t>(pos_ * ncols_),
                 cells_.begin() + static_cast<ptrdiff_t>((pos_ + 1) * ncols_));
    return true;
}

bool Recordset::find(const QString& criteria) {
    if (!open_) return fail(QStringLiteral("Operation is not allowed when the object is closed."));
    // <column> <op> <value>
    const QString t = criteria.trimmed();
    qsizetype i = 0;
    while (i < t.size() && !QStringView(u" =<>").contains(t[i])) ++i;
    QString name = t.left(i);
    if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
    while (i < t.size() && t[i] == u' ') ++i;
    qsizetype j = i;
    while (j < t.size() && QStringView(u"=<>").contains(t[j])) ++j;
    const QString op = t.mid(i, j - i);
    const QString value = t.mid(j).trimmed();
    const int c = column(name);
    enum class V { Text, Number } vk = V::Text;
    std::string wanted;
    double number = 0;
    OleDate date = 0;
    // The operator must be one of the six forms; "=>" or a missing column fails here.
    bool ok = c >= 0 && (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=");
    if (ok && value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) {
        QString body;
        for (qsizetype k = 1; ok && k + 1 < value.size(); ++k) {
            body += value[k];
            // A quote inside the text must be doubled: 'it''s' gives it's, and a single quote
            // inside fails the criteria.
            if (value[k] == u'\'') ok = k + 2 < value.size() && value[++k] == u'\'';  // quotes inside are doubled
        }
        wanted = body.toStdString();
    } else if (ok && value.size() >= 2 && value.startsWith(u'#') && value.endsWith(u'#')) {
        ok = parse_date_text(QStringView(value).mid(1, value.size() - 2), date);
        // A date literal becomes the same ISO text that dates are stored as, then compares as
        // text.
        wanted = platform::text::ole_to_iso(date).toStdString();
    } else if (ok) {
        vk = V::Number;
        ok = parse_number(value, number);
    }
    if (!ok) return fail(QStringLiteral("The criteria '%1' is not valid.").arg(criteria));
    // The criteria is checked before anything is stored or read, so a bad criteria changes
    // nothing.
    if (!store_pending() || !ensure_loaded()) return false;
    // The search starts at the current row itself, so a current row that matches stays current.
    for (; pos_ < rows(); ++pos_) {
        const Cell& x = cells_[pos_ * ncols_ + c];
        int cmp;
        // Text compares in GB18030 order. A cell whose type does not suit the value, NULL
        // included, never matches, even for "<>".
        if (vk == V::Text && x.type == SQLITE_TEXT) cmp = platform::text::compare_gb18030(text(x), wanted);
        else if (vk == V::Number && (x.type == SQLITE_INTEGER || x.type == SQLITE_FLOAT)) {
            const double have = x.type == SQLITE_INTEGER ? static_cast<double>(x.i) : x.d;
            cmp = have < number ? -1 : have > number ? 1 : 0;
        } else {
            continue;
        }
        if ((op == u"=" && cmp == 0) || (op == u"<>" && cmp != 0) || (op == u"<" && cmp < 0) ||
            (op == u">" && cmp > 0) || (op == u"<=" && cmp <= 0) || (op == u">=" && cmp >= 0))
            return true;
    }
    // Not found also returns true, with the position past the last row.
    return true;
}

}  // namespace platform::db
