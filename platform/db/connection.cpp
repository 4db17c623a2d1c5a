#include "platform/db/connection.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <string>

#include "platform/db/failure_words.h"
#include "platform/db/jet_functions.h"
#include "platform/db/jet_translator.h"
#include "platform/db/side_files.h"
#include "platform/db/sql_error_box.h"
#include "platform/zip/staging.h"

namespace platform::db {
namespace {

// How long a statement waits for another connection's write to finish.
constexpr int kBusyTimeoutMs = 2000;
// Prepared statements kept per connection for texts that run again.
constexpr size_t kStatementCache = 16;

// Open connections of this process per file: compaction needs the file alone.
struct Registry {
    std::mutex mutex;
    QHash<QString, int> open;
};
Registry& registry() {
    static Registry r;
    return r;
}
QString registry_key(const QString& path) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}
void register_file(const QString& key, int delta) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if ((r.open[key] += delta) <= 0) r.open.remove(key);
}
bool file_is_held(const QString& key) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.open.contains(key);
}

QString error_of(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Every connection: no double-quoted strings (a misspelt column must fail,
// not turn into a text), the program's functions and collation, a rollback
// journal in the file's folder (backups copy the one file), and syncs that
// make a commit durable once it returns: at EXTRA the journal's deletion,
// which is the commit, is flushed to the folder too (at FULL a power cut in
// the seconds after a commit brings the journal back and undoes it).
// Reading the journal mode also reads the file header, so a file that is not
// a database fails here.
// The books have no trigger and no view and the program uses none, so no
// trigger of the file fires on the program's writes and no view is read,
// and functions the schema calls must be harmless: whatever a file from
// elsewhere declares, even what a check of it missed, never runs.
// (Temporary triggers and views, which only the connection itself can make,
// still work.)
bool configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return register_jet_functions(db) &&
           sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
}

// The password verifier kept in every file: a random salt and a keyed hash
// of the password under it.
constexpr const char* kVerifierTable = "__password_verifier";
constexpr size_t kSaltBytes = crypto_generichash_KEYBYTES;
constexpr size_t kDigestBytes = crypto_generichash_BYTES;

bool password_digest(const QString& password, const unsigned char* salt, unsigned char* out) {
    if (sodium_init() < 0) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_generichash(out, kDigestBytes, reinterpret_cast<const unsigned char*>(pw.constData()),
                              static_cast<unsigned long long>(pw.size()), salt, kSaltBytes) == 0;
}

// The verifier must be a table: a view of that name (a never-ending one,
// say) is never read.
bool verifier_is_table(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT 1 FROM sqlite_schema WHERE type='table' AND name='") + kVerifierTable + "'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

bool password_matches(sqlite3* db, const QString& password) {
    if (!verifier_is_table(db)) return false;
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT salt, digest FROM ") + kVerifierTable;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_bytes(st, 0) == static_cast<int>(kSaltBytes) &&
        sqlite3_column_bytes(st, 1) == static_cast<int>(kDigestBytes)) {
        unsigned char digest[kDigestBytes];
        ok = password_digest(password, static_cast<const unsigned char*>(sqlite3_column_blob(st, 0)), digest) &&
             sodium_memcmp(digest, sqlite3_column_blob(st, 1), kDigestBytes) == 0;
    }
    sqlite3_finalize(st);
    return ok;
}

bool store_password(sqlite3* db, const QString& password) {
    unsigned char salt[kSaltBytes], digest[kDigestBytes];
    if (sodium_init() < 0) return false;
    randombytes_buf(salt, sizeof salt);
    if (!password_digest(password, salt, digest)) return false;
    const std::string create = std::string("DROP TABLE IF EXISTS ") + kVerifierTable + "; CREATE TABLE " +
                               kVerifierTable + " (salt BLOB NOT NULL, digest BLOB NOT NULL);";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    const std::string insert = std::string("INSERT INTO ") + kVerifierTable + " VALUES (?, ?)";
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_blob(st, 1, salt, sizeof salt, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, digest, sizeof digest, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

// Renames a finished file over its destination, durably.
bool replace_file(const QString& from, const QString& to) {
    return platform::zip::replace_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString());
}

bool blank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

bool bind_value(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull()) return sqlite3_bind_null(st, i) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return sqlite3_bind_int64(st, i, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, i, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray s = v.toString().toUtf8();
        return sqlite3_bind_text(st, i, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

}  // namespace

Connection::~Connection() { close(); }

bool Connection::open(const QString& path, const QString& password, OpenMode mode) {
    close();
    if (!QFileInfo(path).isFile()) {
        error_list_ = QStringLiteral("Could not find file '%1'.").arg(path);
        return false;
    }
    sqlite3* db = nullptr;
    // A connection belongs to one window, so to one thread: SQLite's own
    // per-call locking is not needed.
    const int access = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, access | SQLITE_OPEN_NOMUTEX, guarded_vfs()) !=
            SQLITE_OK ||
        !configure(db)) {
        error_list_ = QStringLiteral("Unrecognized database format '%1'. (%2)").arg(path, error_of(db));
        sqlite3_close_v2(db);
        return false;
    }
    if (!password_matches(db, password)) {
        error_list_ = QStringLiteral("Not a valid password.");
        sqlite3_close_v2(db);
        return false;
    }
    // query_only refuses the writes the read-only file would let through
    // (temporary tables).
    if (mode == OpenMode::ReadOnly &&
        sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error_list_ = error_of(db);
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    read_only_ = mode == OpenMode::ReadOnly;
    path_ = path;
    registry_key_ = registry_key(path);
    register_file(registry_key_, +1);
    error_list_.clear();
    return true;
}

void Connection::close() {
    if (!db_) return;
    for (Cached& c : cache_) sqlite3_finalize(c.stmt);
    cache_.clear();
    sqlite3_close_v2(db_);  // an open transaction rolls back
    db_ = nullptr;
    read_only_ = false;
    if (txn_depth_ > 0) txn_failed_ = true;
    txn_open_ = false;
    register_file(registry_key_, -1);
    registry_key_.clear();
    path_.clear();
}

QString Connection::sqlite_error() const { return db_ ? error_of(db_) : QString(); }

void Connection::fail(const QString& shown, const QString& errors) {
    // The engine's own text comes after what it means for the person.
    const QString words = db_ && errors == error_of(db_) ? sqlite_failure_words(db_, path_) : QString();
    report(shown, words.isEmpty() ? errors : words + QStringLiteral("\r\n") + errors, words);
}

void Connection::report(const QString& shown, const QString& errors, const QString& words) {
    error_list_ = errors;
    if (txn_depth_ > 0) txn_failed_ = true;
    report_sql_failure(shown, error_list_, words);
}

bool Connection::exec_plain(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Connection::can_run(const QString& shown) {
    if (!db_) {
        fail(shown, QStringLiteral("Operation is not allowed when the object is closed."));
        return false;
    }
    // What follows a failure inside a transaction keeps the words of that
    // failure: they say why, this only that nothing was changed.
    const auto follows = [&](const QString& what) {
        report(shown, what, last_sql_failure_words());
        return false;
    };
    if (txn_depth_ > 0 && !txn_open_)
        return follows(QStringLiteral("事务没能开始，什么也没有改动。"));
    // Some failures (a full disk, an I/O error) make SQLite roll the whole
    // transaction back at once: what follows must not run outside it.
    if (txn_open_ && sqlite3_get_autocommit(db_))
        return follows(QStringLiteral("前面的失败已使事务撤销，什么也没有改动。"));
    return true;
}

namespace {
WriteGuard g_write_guard = nullptr;
}  // namespace

void set_write_guard(WriteGuard guard) { g_write_guard = guard; }

bool Connection::may_write(const QString& shown, sqlite3_stmt* st) {
    // A statement inside an open transaction was let in with it; one that
    // only reads writes nothing.
    if (st && (txn_open_ || sqlite3_stmt_readonly(st))) return true;
    if (!g_write_guard || read_only_) return true;
    const QString why = g_write_guard(path_);
    if (why.isEmpty()) return true;
    report(shown, why, why);
    return false;
}

sqlite3_stmt* Connection::prepare(const std::string& sql, const QVariantList* params, const QString& shown,
                                  bool keep) {
    if (!can_run(shown)) return nullptr;
    sqlite3_stmt* st = nullptr;
    for (Cached& c : cache_) {
        if (keep && !c.busy && c.sql == sql) {
            c.busy = true;
            st = c.stmt;
            break;
        }
    }
    if (!st) {
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0,
                               &st, &tail) != SQLITE_OK) {
            fail(shown, sqlite_error());
            return nullptr;
        }
        if (!st || !blank(tail)) {
            const char* why = st ? "Characters found after end of SQL statement." : "Invalid SQL statement.";
            sqlite3_finalize(st);
            fail(shown, QString::fromLatin1(why));
            return nullptr;
        }
        if (keep && cache_.size() < kStatementCache) {
            cache_.push_back({sql, st, true});
        } else if (keep && !cache_[cache_next_].busy) {
            sqlite3_finalize(cache_[cache_next_].stmt);
            cache_[cache_next_] = {sql, st, true};
            cache_next_ = (cache_next_ + 1) % kStatementCache;
        }
    }
    const int count = sqlite3_bind_parameter_count(st);
    if (params && count != params->size()) {
        release(st);
        fail(shown, QStringLiteral("%1 parameters expected, %2 given.").arg(count).arg(params->size()));
        return nullptr;
    }
    for (int i = 0; params && i < count; ++i) {
        if (!bind_value(st, i + 1, params->at(i))) {
            const QString err = sqlite_error();
            release(st);
            fail(shown, err);
            return nullptr;
        }
    }
    return st;
}

void Connection::release(sqlite3_stmt* st) {
    for (Cached& c : cache_) {
        if (c.stmt == st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            c.busy = false;
            return;
        }
    }
    sqlite3_finalize(st);
}

bool Connection::run(sqlite3_stmt* st, const QString& shown) {
    if (!may_write(shown, st)) return false;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            fail(shown, sqlite_error());
            return false;
        }
    }
}

bool Connection::execute(const QString& jet_sql) { return execute(jet_sql, {}); }

bool Connection::execute(const QString& jet_sql, const QVariantList& params) {
    const QByteArray text = jet_sql.toUtf8();
    bool repeated = false;
    const auto t =
        translate_jet(std::string_view(text.constData(), text.size()), TranslationMode::Statement, &repeated);
    if (!t->ok) {
        fail(jet_sql, QString::fromStdString(t->error));
        return false;
    }
    sqlite3_stmt* st = prepare(t->sql, &params, jet_sql, repeated || !params.isEmpty());
    if (!st) return false;
    const bool ok = run(st, jet_sql);
    release(st);
    return ok;
}

Transaction::Transaction(Connection& c) : c_(c) {
    if (c_.txn_depth_++ > 0) return;
    c_.txn_failed_ = false;
    c_.txn_open_ = false;
    if (c_.db_ && !c_.may_write(QStringLiteral("BEGIN"))) return;
    c_.txn_open_ = c_.exec_plain("BEGIN IMMEDIATE");
    if (!c_.txn_open_) c_.fail(QStringLiteral("BEGIN"), c_.db_ ? c_.sqlite_error() : QStringLiteral("not connected"));
}

Transaction::~Transaction() {
    if (done_) return;
    if (--c_.txn_depth_ > 0) {
        c_.txn_failed_ = true;  // the outermost scope rolls back
        return;
    }
    if (c_.txn_open_) c_.exec_plain("ROLLBACK");
    c_.txn_open_ = false;
}

bool Transaction::commit() {
    if (done_) return false;
    done_ = true;
    if (--c_.txn_depth_ > 0) return !c_.txn_failed_;
    if (!c_.txn_open_) return false;
    c_.txn_open_ = false;
    if (!c_.txn_failed_ && c_.exec_plain("COMMIT")) return true;
    if (!c_.txn_failed_) c_.fail(QStringLiteral("COMMIT"), c_.sqlite_error());
    c_.exec_plain("ROLLBACK");
    return false;
}

Savepoint::Savepoint(Connection& c) : c_(c) {
    if (c_.txn_depth_ == 0 || !c_.txn_open_) return;
    static int counter = 0;
    name_ = "part_" + std::to_string(++counter);
    outer_failed_ = c_.txn_failed_;
    open_ = c_.exec_plain(("SAVEPOINT " + name_).c_str());
    if (!open_) c_.fail(QStringLiteral("SAVEPOINT"), c_.sqlite_error());
}

Savepoint::~Savepoint() {
    if (!done_ && open_) roll_back();
}

void Savepoint::roll_back() {
    const bool undone = c_.exec_plain(("ROLLBACK TO " + name_).c_str()) &&
                        c_.exec_plain(("RELEASE " + name_).c_str());
    // When the engine gave the whole transaction up, the enclosing scope
    // stays failed; otherwise it goes on as it stood before the part.
    c_.txn_failed_ = undone && !sqlite3_get_autocommit(c_.db_) ? outer_failed_ : true;
}

bool Savepoint::commit() {
    if (done_) return false;
    done_ = true;
    if (!open_) return false;
    if (!c_.txn_failed_ && c_.exec_plain(("RELEASE " + name_).c_str())) return true;
    roll_back();
    return false;
}

CacheScope::CacheScope(Connection& c, int mebibytes) : c_(c) {
    if (!c_.db_) return;
    sqlite3_stmt* st = nullptr;
    const bool read = sqlite3_prepare_v2(c_.db_, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
                      sqlite3_step(st) == SQLITE_ROW;
    if (read) before_ = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // Never smaller than it is (a negative size is in KiB).
    const long long wanted = -1024LL * mebibytes;
    if (!read || (before_ < 0 && before_ <= wanted)) return;
    set_ = c_.exec_plain(("PRAGMA cache_size=" + std::to_string(wanted)).c_str());
}

CacheScope::~CacheScope() {
    if (set_ && c_.db_) c_.exec_plain(("PRAGMA cache_size=" + std::to_string(before_)).c_str());
}

int compact_database(const QString& path, const QString& password) {
    if (file_is_held(registry_key(path)) || !QFileInfo(path).isFile()) return 2;
    sqlite3* db = nullptr;
    const QString tmp = path + QStringLiteral(".compact");
    QFile::remove(tmp);
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, guarded_vfs()) ==
                  SQLITE_OK &&
              configure(db) && password_matches(db, password);
    if (ok) {
        sqlite3_stmt* st = nullptr;
        const QByteArray target = QFile::encodeName(tmp);
        ok = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_bind_text(st, 1, target.constData(), static_cast<int>(target.size()), SQLITE_TRANSIENT) ==
                 SQLITE_OK &&
             sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (!ok) {
        QFile::remove(tmp);
        return 2;
    }
    return replace_file(tmp, path) ? 0 : 3;
}

bool create_database_from_sql(const QString& path, const std::string& sql, const QString& password,
                              QString* error) {
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* db = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        guarded_vfs()) != SQLITE_OK ||
        !configure(db)) {
        why = QStringLiteral("cannot create %1: %2").arg(tmp, error_of(db));
    } else if (char* msg = nullptr; sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        why = QString::fromUtf8(msg ? msg : "error");
        sqlite3_free(msg);
    } else if (!store_password(db, password)) {
        why = QStringLiteral("cannot store the password verifier: %1").arg(error_of(db));
    }
    if (sqlite3_close(db) != SQLITE_OK && why.isEmpty()) why = QStringLiteral("cannot close %1").arg(tmp);
    if (why.isEmpty() && !replace_file(tmp, path)) why = QStringLiteral("cannot write %1").arg(path);
    if (why.isEmpty()) return true;
    QFile::remove(tmp);
    if (error) *error = why;
    return false;
}

}  // namespace platform::db
