/*
 * Opens, reads, edits and creates table files: SQLite files that hold one table named table_data
 * and, when protected, a table_password table with a hash beginning "$argon2id$". open_handle() is
 * the way in for an existing file. It checks the journal beside the file, opens it through the
 * guarded VFS, turns off everything stored in the file that could run, and refuses a file without
 * an ordinary table_data. open() then checks the password and reads the field list, which the read
 * and write methods index from 1. Each call prepares its own statement through the local Statement
 * wrapper, which finalises it when it goes out of scope.
 */
#include "platform/db/table_file.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "platform/db/password_hash.h"
#include "platform/db/side_files.h"

namespace platform::db {
namespace {

// Milliseconds that a statement waits on a file locked by another connection before it fails as
// busy.
constexpr int kBusyWaitMs = 2000;
// What a table file may hold: beyond these it is refused (a table shows at
// most this many records) or its reading fails, so that no file can make the
// program run out of memory or time.
constexpr qint64 kMaxRecords = 5'000'000;
// read_fields() refuses a file with more fields than this, just as it refuses one with more than
// kMaxRecords records.
constexpr int kMaxFields = 1000;
constexpr int kMaxValueBytes = 16 * 1024 * 1024;

// Double quotes make a field name an identifier whatever it holds; an inner quote is doubled, so
// a"b gives "a""b".
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// One prepared statement, finalised on every way out.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        // On failure stmt_ is left null, which is why every user tests the wrapper before
        // stepping.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    bool bind_text(int i, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the local QByteArray goes away.
        return sqlite3_bind_text(stmt_, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    QString text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // A NULL value gives a null QString, which reads as the empty text.
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A declared type other than these names, such as "VARCHAR(20)" or an empty one, is read as text.
int type_of(const QString& declared) {
    const QString t = declared.trimmed().toUpper();
    if (t == QLatin1String("BLOB")) return field_type::kBytes;
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT")) return field_type::kInteger;
    if (t == QLatin1String("REAL") || t == QLatin1String("DOUBLE")) return field_type::kReal;
    return field_type::kText;
}

// The reverse of type_of for the four kinds, so a file made by create() reads back with the same
// types.
QString declared_of(int type) {
    switch (type) {
    case field_type::kBytes: return QStringLiteral("BLOB");
    case field_type::kInteger: return QStringLiteral("INTEGER");
    case field_type::kReal: return QStringLiteral("REAL");
    default: return QStringLiteral("TEXT");
    }
}

// The stored password hash of a protected file; empty when it has none.
QString stored_hash(sqlite3* db) {
    Statement exists(db, QStringLiteral(
                             "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'table_password'"));
    // A file without a table_password table is unprotected.
    if (!exists || sqlite3_step(exists.get()) != SQLITE_ROW) return {};
    Statement read(db, QStringLiteral("SELECT hash FROM table_password LIMIT 1"));
    if (!read || sqlite3_step(read.get()) != SQLITE_ROW) return {};
    const QString hash = read.text(0);
    // A stored value of any other form counts as no hash, so open() asks no password for such a
    // file.
    return hash.startsWith(QStringLiteral("$argon2id$")) ? hash : QString();
}

}  // namespace

TableFile::~TableFile() { close(); }

sqlite3* TableFile::open_handle(const QString& path) {
    const QFileInfo info(path);
    // Anything that is not an existing regular file is refused before SQLite sees it.
    if (!info.exists() || !info.isFile()) return nullptr;
    // A table file comes from anywhere: a journal beside it that names a
    // super-journal is never rolled back (SQLite would delete the file it
    // names); the file's own journal of an interrupted change is.
    if (!side_file_problem(info.absoluteFilePath()).isEmpty()) return nullptr;
    sqlite3* db = nullptr;
    // Always for writing (SQLite falls back to reading a file it may not
    // write): only such a connection rolls back the journal of an interrupted
    // edit, where a read-only one fails and would take a protected file for
    // an unprotected one.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(info.absoluteFilePath()).constData(), &db, flags, guarded_vfs()) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed here
        // either way.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Nothing stored in the file may run: no triggers, no views, no
    // functions with side effects in the schema, no extensions.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Defensive mode also blocks direct writes to the schema, so the file's structure cannot be
    // altered through SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // A stored value longer than kMaxValueBytes now fails its read instead of being loaded into
    // memory.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // A change is on the disk, its journal's removal too, once it returns.
    sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    Statement check(db, QStringLiteral(
                            "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'table_data'"));
    // A virtual table named table_data is refused: only an ordinary table counts, and the check
    // ignores case and leading spaces in its CREATE text.
    const bool table = check && sqlite3_step(check.get()) == SQLITE_ROW &&
                       !check.text(0).trimmed().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive);
    if (!table) {
        // The check statement is still open here: close_v2 frees the handle
        // once it is finalised.
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

bool TableFile::needs_password(const QString& path) {
    sqlite3* db = open_handle(path);
    if (!db) return false;
    // Full opening, with the journal and schema checks, means anything that is not a table file
    // gives false here.
    const bool protected_file = !stored_hash(db).isEmpty();
    sqlite3_close_v2(db);
    return protected_file;
}

bool TableFile::open(const QString& path, const QString& password) {
    close();
    sqlite3* db = open_handle(path);
    if (!db) return false;
    const QString hash = stored_hash(db);
    // An unprotected file opens whatever password is given.
    if (!hash.isEmpty() && !password_matches(password, hash)) {
        sqlite3_close_v2(db);
        return false;
    }
    // db_ is set before read_fields(), which reads through it; close() clears it again if the
    // fields are refused.
    db_ = db;
    path_ = path;
    if (!read_fields()) {
        close();
        return false;
    }
    return true;
}

void TableFile::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    fields_.clear();
}

bool TableFile::read_fields() {
    fields_.clear();
    Statement info(db_, QStringLiteral("PRAGMA table_info(\"table_data\")"));
    if (!info) return false;
    while (sqlite3_step(info.get()) == SQLITE_ROW) fields_.push_back({info.text(1), type_of(info.text(2))});
    // This preparation fails on a WITHOUT ROWID table, which has no rowid to address records by,
    // so bool(rowid) refuses such a table.
    Statement rowid(db_, QStringLiteral("SELECT rowid FROM table_data LIMIT 0"));
    // A failed count gives -1, which the range check refuses just as it refuses too many records.
    const qint64 records = record_count();
    // For example, 1200 fields or 6,000,000 records make open() fail.
    return !fields_.empty() && int(fields_.size()) <= kMaxFields && bool(rowid) && records >= 0 &&
           records <= kMaxRecords;
}

bool TableFile::read_records(const std::function<void(qint64, const QStringList&)>& each) const {
    // Wraps the callback in one that always goes on, so read_records_while does the work for both.
    return read_records_while([&](qint64 id, const QStringList& texts) {
        each(id, texts);
        return true;
    });
}

bool TableFile::read_records_while(const std::function<bool(qint64, const QStringList&)>& each) const {
    if (!db_) return false;
    QString sql = QStringLiteral("SELECT rowid");
    for (const TableField& f : fields_)
        sql += QStringLiteral(", ") + (f.type == field_type::kBytes ? QStringLiteral("NULL") : quoted(f.name));
    Statement read(db_, sql + QStringLiteral(" FROM table_data ORDER BY rowid"));
    if (!read) return false;
    QStringList texts;
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        texts.clear();
        // Column 0 is the rowid, so the field columns start at 1, matching the field numbers.
        for (int i = 1; i <= int(fields_.size()); ++i) texts.append(read.text(i));
        // A false from the callback stops the reading at once and returns false, just as a failed
        // read does.
        if (!each(sqlite3_column_int64(read.get(), 0), texts)) return false;
    }
    // Any end other than SQLITE_DONE, such as a value over the length limit, counts as a failed
    // read.
    return rc == SQLITE_DONE;
}

qint64 TableFile::record_count() const {
    if (!db_) return -1;
    Statement count(db_, QStringLiteral("SELECT count(*) FROM table_data"));
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(count.get(), 0);
}

std::optional<QString> TableFile::read_field(qint64 id, int field) const {
    // Fields count from 1, so field 0, a field past the end of the list or a byte field gives
    // nothing.
    if (!db_ || field < 1 || field > int(fields_.size()) || fields_[field - 1].type == field_type::kBytes)
        return std::nullopt;
    // The field name is quoted into the text, while the id is bound as a parameter.
    Statement read(db_, QStringLiteral("SELECT %1 FROM table_data WHERE rowid = ?").arg(quoted(fields_[field - 1].name)));
    if (!read) return std::nullopt;
    sqlite3_bind_int64(read.get(), 1, id);
    // An id that matches no row gives nothing, just as a failure does.
    if (sqlite3_step(read.get()) != SQLITE_ROW) return std::nullopt;
    return read.text(0);
}

bool TableFile::write_field(qint64 id, int field, const QString& text) {
    if (!db_ || field < 1 || field > int(fields_.size()) || fields_[field - 1].type == field_type::kBytes)
        return false;
    const TableField& f = fields_[field - 1];
    Statement write(db_, QStringLiteral("UPDATE table_data SET %1 = ? WHERE rowid = ?").arg(quoted(f.name)));
    if (!write) return false;
    // In an integer or real field the empty text is stored as NULL, while a text field keeps the
    // empty text.
    if (text.isEmpty() && f.type != field_type::kText) sqlite3_bind_null(write.get(), 1);
    else write.bind_text(1, text);
    sqlite3_bind_int64(write.get(), 2, id);
    // An UPDATE that matches no row still ends with SQLITE_DONE, so the check of one change makes
    // a missing id a failure.
    return sqlite3_step(write.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::optional<qint64> TableFile::append_record() {
    if (!db_) return std::nullopt;
    // DEFAULT VALUES gives each field its declared default; a table made by create() declares
    // none, so its fields are NULL.
    Statement insert(db_, QStringLiteral("INSERT INTO table_data DEFAULT VALUES"));
    if (!insert || sqlite3_step(insert.get()) != SQLITE_DONE) return std::nullopt;
    // The rowid SQLite gave the new record, which is the id the other methods take.
    return sqlite3_last_insert_rowid(db_);
}

bool TableFile::delete_record(qint64 id) {
    if (!db_) return false;
    Statement remove(db_, QStringLiteral("DELETE FROM table_data WHERE rowid = ?"));
    if (!remove) return false;
    sqlite3_bind_int64(remove.get(), 1, id);
    // Deleting an id that does not exist still ends with SQLITE_DONE, so the call returns true.
    return sqlite3_step(remove.get()) == SQLITE_DONE;
}

bool TableFile::begin_writes() {
    // IMMEDIATE takes the write lock at once, so a file held by another writer fails here, after
    // the busy wait, and not at the first write.
    return db_ && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TableFile::end_writes(bool keep) {
    return db_ && sqlite3_exec(db_, keep ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TableFile::create(const QString& path, const std::vector<TableField>& fields, const QString& password) {
    // An existing path, even a folder, is never replaced.
    if (fields.empty() || QFileInfo::exists(path)) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, guarded_vfs()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    QString sql = QStringLiteral("CREATE TABLE table_data (");
    for (size_t i = 0; i < fields.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + quoted(fields[i].name) + QLatin1Char(' ') +
               declared_of(fields[i].type);
    sql += QLatin1Char(')');
    // Each field becomes a quoted name and a declared type: fields a (text) and b (integer) give
    // CREATE TABLE table_data ("a" TEXT, "b" INTEGER).
    bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && !password.isEmpty()) {
        // An empty hash makes the creation fail, so no file is kept that was asked for a password
        // but has none.
        const QString hash = hash_password(password);
        ok = !hash.isEmpty() &&
             sqlite3_exec(db, "CREATE TABLE table_password (hash TEXT NOT NULL)", nullptr, nullptr, nullptr) ==
                 SQLITE_OK;
        Statement insert(db, QStringLiteral("INSERT INTO table_password (hash) VALUES (?)"));
        ok = ok && insert && insert.bind_text(1, hash) && sqlite3_step(insert.get()) == SQLITE_DONE;
    }
    sqlite3_close_v2(db);
    // Any failure removes the new file, so no half-made table file is left at the path.
    if (!ok) QFile::remove(path);
    return ok;
}

}  // namespace platform::db
