/*
 * Wraps one prepared SQLite statement. The constructor translates the program's SQL once and
 * prepares it. The bind calls set values by position, next() steps through the rows, and execute()
 * runs the statement to its end. The flags stepping_, at_end_ and failed_ follow a run: a bind or
 * reset() ends any run in progress, and next() asks the connection whether the statement may run
 * before its first step. Every failure is handed to the connection's fail() together with the text
 * as the program wrote it.
 */
#include "platform/db/statement.h"

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/field_values.h"
#include "platform/db/jet_translator.h"

namespace platform::db {

Statement::Statement(Connection& c, const QString& jet_sql) : c_(c), shown_(jet_sql) {
    const QByteArray text = jet_sql.toUtf8();
    const auto t = translate_jet(std::string_view(text.constData(), text.size()), TranslationMode::Statement);
    // A text that does not translate is reported and leaves stmt_ null, so ok() is false and every
    // later bind and next() returns false.
    if (!t->ok) {
        c_.fail(shown_, QString::fromStdString(t->error));
        return;
    }
    stmt_ = c_.prepare(t->sql, nullptr, shown_, false);
}

// sqlite3_finalize accepts a null statement, so a statement that failed to prepare needs no check
// here.
Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::bound(int i, int rc) {
    if (rc == SQLITE_OK) return true;
    // A position outside the text gets its own message: binding 3 on a text with two "?" gives
    // "Parameter 3 is not in the statement.".
    c_.fail(shown_, rc == SQLITE_RANGE ? QStringLiteral("Parameter %1 is not in the statement.").arg(i)
                                       : c_.sqlite_error());
    return false;
}

bool Statement::bind_text(int i, std::string_view utf8) {
    if (!stmt_) return false;
    // SQLite refuses a bind on a statement in the middle of a run, so any run is reset first;
    // values bound earlier stay bound.
    reset();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    return bound(i, sqlite3_bind_text(stmt_, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
}

bool Statement::bind_text(int i, const QString& text) {
    // The QByteArray lives until the inner call returns, and by then SQLite has copied its bytes.
    const QByteArray utf8 = text.toUtf8();
    return bind_text(i, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool Statement::bind_int(int i, int64_t value) {
    if (!stmt_) return false;
    reset();
    return bound(i, sqlite3_bind_int64(stmt_, i, value));
}

bool Statement::bind_double(int i, double value) {
    if (!stmt_) return false;
    reset();
    return bound(i, sqlite3_bind_double(stmt_, i, value));
}

bool Statement::bind_null(int i) {
    if (!stmt_) return false;
    reset();
    return bound(i, sqlite3_bind_null(stmt_, i));
}

void Statement::reset() {
    // A reset is only needed during a run; once the end is reached, next() has already reset the
    // statement.
    if (stmt_ && stepping_) sqlite3_reset(stmt_);
    stepping_ = at_end_ = false;
}

bool Statement::next() {
    // After the end, every call returns false until a reset() or a bind clears at_end_.
    if (at_end_) return false;
    if (!stmt_) {
        failed_ = true;
        return false;
    }
    // Only the first step of a run asks the connection; failed_ is cleared here so that it
    // describes this run alone.
    if (!stepping_) {
        failed_ = false;
        // A refused run ends at once as failed, and at_end_ makes later calls return false without
        // asking again.
        if (!c_.can_run(shown_) || !c_.may_write(shown_, stmt_)) {
            failed_ = at_end_ = true;
            return false;
        }
        stepping_ = true;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE is the normal end; any other code is a failure, reported with the engine's
    // message.
    if (rc != SQLITE_DONE) {
        failed_ = true;
        c_.fail(shown_, c_.sqlite_error());
    }
    // Done: the statement lets go of the file at once and stays at its end
    // until reset().
    sqlite3_reset(stmt_);
    stepping_ = false;
    at_end_ = true;
    return false;
}

bool Statement::execute() {
    // The reset makes a run that stopped midway start over instead of going on from where it
    // stopped.
    reset();
    while (next()) {
    }
    // The loop stops at the end or on a failure, and failed_ tells which of the two happened.
    return !failed_;
}

Statement::Type Statement::type(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Double;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

int64_t Statement::column_int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view Statement::column_text(int column) const {
    // sqlite3_column_text gives null for a NULL value, which becomes an empty view.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

bool Statement::read_text(int column, std::string& out) const {
    switch (type(column)) {
    case Type::Null: out.clear(); break;
    case Type::Integer: out = std::to_string(column_int(column)); break;
    // Uses 15 significant digits, so a stored 0.1 reads as "0.1" and not as its full binary
    // expansion.
    case Type::Double: out = QString::number(column_double(column), 'g', 15).toStdString(); break;
    case Type::Text: out = column_text(column); break;
    case Type::Blob: {
        // Bytes read as UTF-8 text, as the recordset reads them.
        const std::string_view b = column_text(column);
        out = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())).toStdString();
    }
    }
    // Every kind of value gives a text, so this read never returns false.
    return true;
}

bool Statement::read_double(int column, double& out) const {
    const Type t = type(column);
    if (t != Type::Integer && t != Type::Double) return false;
    out = t == Type::Integer ? static_cast<double>(column_int(column)) : column_double(column);
    return true;
}

bool Statement::read_int(int column, int& out) const {
    const Type t = type(column);
    if (t != Type::Integer && t != Type::Double) return false;
    // Both numeric kinds reach values::to_long as a double, and its result tells whether a value
    // was given.
    return values::to_long(t == Type::Integer ? static_cast<double>(column_int(column)) : column_double(column), out);
}

bool Statement::read_date(int column, platform::text::OleDate& out) const {
    // Only a text value can hold a date; any other kind returns false without calling date_part.
    return type(column) == Type::Text && values::date_part(column_text(column), out);
}

}  // namespace platform::db
