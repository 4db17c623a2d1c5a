/*
 * Values are held row by row until a batch is full; then they are bound in order into a multi-row
 * insert built by sql_of and run. flush writes what is left with a statement sized to it. After
 * any failure ok_ stays false and every later call returns false.
 */
#include "platform/db/batch_insert.h"

#include "platform/db/statement.h"

namespace platform::db {

BatchInsert::BatchInsert(Connection& c, QString head, int columns, int rows_per_statement)
    : c_(c), head_(std::move(head)), columns_(columns), per_statement_(rows_per_statement) {
    held_.reserve(static_cast<size_t>(columns_ * per_statement_));
}

BatchInsert::~BatchInsert() = default;

void BatchInsert::text(std::string_view utf8) { held_.emplace_back(std::string(utf8)); }
void BatchInsert::real(double value) { held_.emplace_back(value); }
void BatchInsert::integer(int64_t value) { held_.emplace_back(value); }
void BatchInsert::null() { held_.emplace_back(std::monostate{}); }

// With 3 columns and 2 rows this gives head_ + " values(?,?,?),(?,?,?)".
QString BatchInsert::sql_of(int rows) const {
    QString one = QStringLiteral("(");
    for (int i = 0; i < columns_; ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString sql = head_ + QStringLiteral(" values");
    for (int r = 0; r < rows; ++r) sql += (r ? QStringLiteral(",") : QString()) + one;
    return sql;
}

// Held values bind to parameters 1, 2, … in the order given; held_ empties even when a bind fails.
bool BatchInsert::write(Statement& st) {
    int p = 0;
    for (const Value& v : held_) {
        if (!ok_) break;
        ++p;
        if (const auto* s = std::get_if<std::string>(&v))
            ok_ = st.bind_text(p, *s);
        else if (const auto* d = std::get_if<double>(&v))
            ok_ = st.bind_double(p, *d);
        else if (const auto* i = std::get_if<int64_t>(&v))
            ok_ = st.bind_int(p, *i);
        else
            ok_ = st.bind_null(p);
    }
    ok_ = ok_ && st.execute();
    held_.clear();
    return ok_;
}

bool BatchInsert::end_row() {
    if (!ok_) return false;
    // With 3 columns and 64 rows a statement, nothing is written until 192 values are held.
    if (static_cast<int>(held_.size()) < columns_ * per_statement_) return true;
    // The full-batch statement is prepared on first use and reused for every later batch.
    if (!full_) full_ = std::make_unique<Statement>(c_, sql_of(per_statement_));
    ok_ = full_->ok();
    return ok_ && write(*full_);
}

bool BatchInsert::flush() {
    if (!ok_ || held_.empty()) return ok_;
    Statement rest(c_, sql_of(static_cast<int>(held_.size()) / columns_));
    ok_ = rest.ok();
    return ok_ && write(rest);
}

}  // namespace platform::db
