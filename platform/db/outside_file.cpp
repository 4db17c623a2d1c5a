#include "platform/db/outside_file.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/jet_functions.h"
#include "platform/db/side_files.h"

namespace platform::db {

namespace {

using namespace std::chrono_literals;

constexpr const char* kVerifierTable = "__password_verifier";

// One database file opened for reading its schema, every statement bounded.
class Reader {
public:
    Reader(const QString& path, bool writable, std::chrono::milliseconds budget) {
        const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, guarded_vfs()) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return;
        }
        // Nothing the file declares runs while it is read: no functions from
        // its schema unless harmless, no triggers, no views, no extensions.
        int ignored = 0;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, &ignored);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, &ignored);
        // The indexes of the books sort under this collation.
        sqlite3_create_collation(db_, "GBK", SQLITE_UTF8, nullptr, gbk_collation);
        budget_ = std::make_unique<StatementBudget>(db_, budget);
        ok_ = exec("PRAGMA trusted_schema=OFF") && exec("PRAGMA cell_size_check=ON") && exec("PRAGMA mmap_size=0");
    }
    ~Reader() {
        budget_.reset();
        sqlite3_close_v2(db_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    void keep_error() { error_ = QString::fromUtf8(sqlite3_errmsg(db_)); }
    bool out_of_time() const { return budget_ && budget_->exceeded(); }
    sqlite3* handle() const { return db_; }

    bool exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        return false;
    }

    // The rows of a query, each a list of its columns as text; nothing
    // (with the error kept) when it fails.
    std::optional<std::vector<QStringList>> rows(const QString& sql, const QString& param = QString()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return std::nullopt;
        }
        const QByteArray p = param.toUtf8();
        if (!param.isNull()) sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        std::vector<QStringList> out;
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return std::nullopt;
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementBudget> budget_;
    QString error_;
    bool ok_ = false;
};

// SQLite compares the names of tables, columns, indexes and collations
// without regard to case in ASCII letters only: "É" and "é" are two names to
// it, as are "GBK" and "GB\u212A" (a Kelvin sign), which a Unicode folding
// would take for one.
QString key_of(const QString& name) {
    QString key = name;
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}
bool same_name(const QString& a, const QString& b) { return key_of(a) == key_of(b); }

// What SQLite builds from a row of sqlite_schema. It reads the row's
// statement, not its type text (a trigger typed "TRIGGER" is loaded and
// fires all the same); a row without a statement is an index that a
// table's constraint made.
enum class Kind { Table, VirtualTable, Index, View, Trigger, Unknown };

struct SchemaObject {
    Kind kind;
    QString name;  // SQLite loads a row only when its statement gives this name
    QString sql;
};

// The words of a statement as SQLite's tokenizer splits them: white space
// and both kinds of comment between words skipped, a word running over
// letters, digits, "_", "$" and every byte of a non-ASCII character.
class Words {
public:
    explicit Words(QByteArray text) : s_(std::move(text)) {}

    // The next word in ASCII lower case; empty when the next token is no
    // word or the text ends.
    QByteArray next() {
        skip_blanks();
        const qsizetype start = at_;
        while (at_ < s_.size() && word_byte(static_cast<unsigned char>(s_[at_]))) ++at_;
        QByteArray word = s_.mid(start, at_ - start);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return word;
    }

private:
    static bool word_byte(unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c >= 0x80;
    }
    void skip_blanks() {
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == ' ' || (c >= '\t' && c <= '\r')) {
                ++at_;
            } else if (s_.mid(at_, 2) == "--") {
                const qsizetype end = s_.indexOf('\n', at_);
                at_ = end < 0 ? s_.size() : end + 1;
            } else if (s_.mid(at_, 2) == "/*") {
                const qsizetype end = s_.indexOf("*/", at_ + 2);
                at_ = end < 0 ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    QByteArray s_;
    qsizetype at_ = 0;
};

// The kind of object a schema statement makes: the word after CREATE, past
// TEMP or TEMPORARY. SQLite refuses to load a file one of whose statements
// it cannot parse, so every row that is read was parsed as such a statement.
Kind kind_of(const QByteArray& sql) {
    if (sql.isEmpty()) return Kind::Index;
    Words words(sql);
    if (words.next() != "create") return Kind::Unknown;
    QByteArray word = words.next();
    if (word == "temp" || word == "temporary") word = words.next();
    if (word == "table") return Kind::Table;
    if (word == "virtual") return Kind::VirtualTable;
    if (word == "index" || word == "unique") return Kind::Index;
    if (word == "view") return Kind::View;
    if (word == "trigger") return Kind::Trigger;
    return Kind::Unknown;
}

// Every row of sqlite_schema on its own, in the file's order: none is merged
// with another by its name, whatever the rows' names.
std::optional<std::vector<SchemaObject>> schema_of(Reader& r) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(r.handle(), "SELECT name, sql FROM sqlite_schema", -1, &st, nullptr) != SQLITE_OK) {
        r.keep_error();
        return std::nullopt;
    }
    std::vector<SchemaObject> objects;
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Read as SQLite hands the statement to its parser: up to a NUL.
        const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        objects.push_back({kind_of(sql), QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                           QString::fromUtf8(sql)});
    }
    if (rc != SQLITE_DONE) r.keep_error();
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return objects;
}

// The statement of the index SQLite calls `name`; nothing unless exactly
// one row declares it.
std::optional<QString> index_sql(const std::vector<SchemaObject>& schema, const QString& name) {
    std::optional<QString> sql;
    int found = 0;
    for (const SchemaObject& o : schema)
        if (o.kind == Kind::Index && same_name(o.name, name) && ++found == 1) sql = o.sql;
    return found == 1 ? sql : std::nullopt;
}

std::optional<QSet<QString>> columns_of(Reader& r, const QString& table) {
    const auto rows = r.rows("SELECT name FROM pragma_table_info(?)", table);
    if (!rows) return std::nullopt;
    QSet<QString> names;
    for (const QStringList& row : *rows) names.insert(key_of(row[0]));
    return names;
}

// ---- table declarations ----
//
// A template table must mean to SQLite what the template's means: the
// program's later writes must neither fail (a CHECK, a NOT NULL, a UNIQUE
// index, a function the program's connections lack, a default that fails
// when it is computed) nor do something else (another default, collation or
// conflict clause). What is compared is SQLite's own reading of the file,
// never its declarations' text: the columns as pragma table_xinfo and the
// column metadata give them, the indexes as pragma index_list and
// index_xinfo give them, and the programs SQLite compiles for an insert, an
// update and a delete of the table, which hold every check a write goes
// through however the declaration is written (comments, quotes, brackets).
// Compiling runs nothing and writes nothing, whatever the file's size.
// More columns are accepted where no write can trip over them: no
// constraint, a collation the program registers, a literal default.

// The collations every connection of the program has.
bool known_collation(const QString& name) {
    static const QStringList known = {"BINARY", "NOCASE", "RTRIM", "GBK"};
    return std::any_of(known.begin(), known.end(), [&](const QString& k) { return same_name(k, name); });
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

struct Column {
    QString name, type, default_value, collation;  // default_value null: none declared
    QString not_null, primary_key, hidden;
    int autoincrement = 0;

    bool same_as(const Column& o) const {
        return same_name(name, o.name) && same_name(type, o.type) && default_value == o.default_value &&
               default_value.isNull() == o.default_value.isNull() && same_name(collation, o.collation) &&
               not_null == o.not_null &&
               primary_key == o.primary_key && hidden == o.hidden && autoincrement == o.autoincrement;
    }
};

// A default stored as it stands (NULL, a number, a string, a blob): nothing
// is computed when a row takes it.
bool literal_default(const QString& text) {
    static const QRegularExpression literal(
        QStringLiteral(R"(^(?:NULL|TRUE|FALSE|[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|)"
                       R"('(?:[^']|'')*'|[xX]'(?:[0-9a-fA-F]{2})*')$)"),
        QRegularExpression::CaseInsensitiveOption);
    return text.isNull() || literal.match(text).hasMatch();
}

// A column that rows written without naming it can always take.
bool harmless_added_column(const Column& c) {
    return c.not_null == u"0" && c.primary_key == u"0" && c.hidden == u"0" && c.autoincrement == 0 &&
           known_collation(c.collation) && literal_default(c.default_value);
}

std::optional<std::vector<Column>> table_columns(Reader& r, const QString& table) {
    const auto rows =
        r.rows("SELECT name, type, dflt_value, \"notnull\", pk, hidden FROM pragma_table_xinfo(?) ORDER BY cid", table);
    if (!rows) return std::nullopt;
    std::vector<Column> out;
    const QByteArray t = table.toUtf8();
    for (const QStringList& row : *rows) {
        Column c{row[0], row[1], row[2], {}, row[3], row[4], row[5]};
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(r.handle(), "main", t.constData(), row[0].toUtf8().constData(), nullptr,
                                          &collation, nullptr, nullptr, &c.autoincrement) != SQLITE_OK)
            return std::nullopt;
        c.collation = QString::fromUtf8(collation);
        out.push_back(std::move(c));
    }
    return out;
}

// How SQLite stores the table: a rowid table or not, STRICT or not.
std::optional<QStringList> table_kind(Reader& r, const QString& table) {
    const auto rows = r.rows("SELECT type, wr, strict FROM pragma_table_list(?) WHERE schema = 'main'", table);
    if (!rows || rows->size() != 1) return std::nullopt;
    return rows->front();
}

struct Index {
    QString name;
    std::optional<QString> sql;  // nothing when no single row declares it
    QStringList shape;           // unique, origin, partial, then each key column's cid, order and collation

    bool harmless() const {
        if (shape.value(0) != u"0" || shape.value(1) != u"c" || shape.value(2) != u"0") return false;
        for (qsizetype i = 3; i + 2 < shape.size(); i += 3)
            if (shape[i].toInt() < 0 || !known_collation(shape[i + 2])) return false;
        return true;
    }
    bool same_as(const Index& o) const {
        return same_name(name, o.name) && sql && o.sql && *sql == *o.sql && shape == o.shape;
    }
};

std::optional<std::vector<Index>> table_indexes(Reader& r, const QString& table,
                                                const std::vector<SchemaObject>& schema) {
    const auto list = r.rows("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)", table);
    if (!list) return std::nullopt;
    std::vector<Index> out;
    for (const QStringList& row : *list) {
        Index index{row[0], index_sql(schema, row[0]), {row[1], row[2].toLower(), row[3]}};
        const auto keys =
            r.rows("SELECT cid, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno", row[0]);
        if (!keys) return std::nullopt;
        for (const QStringList& key : *keys) index.shape << key[0] << key[1] << key_of(key[2]);
        out.push_back(std::move(index));
    }
    return out;
}

// What SQLite compiled into the writes the program makes to a table (rows
// inserted naming the template's columns or none, rows updated in every
// template column, rows deleted): each check that can stop a write (the
// constraint halts, with their kind, conflict action and column) and each
// function a write calls. Nothing when a write does not compile.
std::optional<QStringList> write_checks(Reader& r, const QString& table, const std::vector<Column>& columns) {
    QStringList names, values, sets;
    for (const Column& c : columns) {
        names << quoted(c.name);
        values << QStringLiteral("?");
        sets << quoted(c.name) + QStringLiteral(" = ?");
    }
    const QString t = quoted(table);
    const QString writes[] = {
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, names.join(u','), values.join(u',')),
        QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t),
        QStringLiteral("UPDATE %1 SET %2 WHERE ?").arg(t, sets.join(u',')),
        QStringLiteral("DELETE FROM %1 WHERE ?").arg(t),
    };
    QStringList checks;
    for (int w = 0; w < int(std::size(writes)); ++w) {
        // addr, opcode, p1, p2, p3, p4, p5, comment
        const auto program = r.rows(QStringLiteral("EXPLAIN ") + writes[w]);
        if (!program) return std::nullopt;
        for (const QStringList& op : *program) {
            const QString& code = op[1];
            if ((code == u"Halt" && op[2] != u"0") || code == u"HaltIfNull")
                checks << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(w).arg(code, op[2], op[3], op[5].toLower(), op[6]);
            else if (code == u"Function" || code == u"PureFunc")
                checks << QStringLiteral("%1 call %2").arg(w).arg(op[5].toLower());
        }
    }
    checks.sort();
    return checks;
}

// Whether the file's `table` means to SQLite what the template's does; its
// columns beyond the template's are refused when `exact` (the table is
// copied whole into another).
bool same_table(Reader& file, Reader& model, const QString& table, const std::vector<SchemaObject>& theirs,
                const std::vector<SchemaObject>& ours, const std::vector<Column>& want, bool exact) {
    const auto have = table_columns(file, table);
    if (!have || have->size() < want.size() || (exact && have->size() != want.size())) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (!(*have)[i].same_as(want[i])) return false;
    for (size_t i = want.size(); i < have->size(); ++i)
        if (!harmless_added_column((*have)[i])) return false;

    if (table_kind(file, table) != table_kind(model, table)) return false;
    const auto rules = file.rows("SELECT * FROM pragma_foreign_key_list(?)", table);
    if (!rules || rules != model.rows("SELECT * FROM pragma_foreign_key_list(?)", table)) return false;

    // Indexes the template has, or ones that cannot refuse a write: over
    // plain columns, with known collations, neither unique nor partial. A
    // set made before an index joined the template lacks it.
    const auto indexes = table_indexes(file, table, theirs);
    const auto template_indexes = table_indexes(model, table, ours);
    if (!indexes || !template_indexes) return false;
    for (const Index& index : *indexes)
        if (!index.harmless() && std::none_of(template_indexes->begin(), template_indexes->end(),
                                              [&](const Index& o) { return o.same_as(index); }))
            return false;

    const auto checks = write_checks(file, table, want);
    return checks && checks == write_checks(model, table, want);
}

// Whether a table that never reuses a row's number (AUTOINCREMENT) has given
// out numbers so near the largest integer that SQLite refuses new rows
// ("database or disk is full"). A set of ours never comes near.
bool numbers_used_up(Reader& file, const QString& table, const std::vector<Column>& columns) {
    if (std::none_of(columns.begin(), columns.end(), [](const Column& c) { return c.autoincrement != 0; }))
        return false;
    const auto rows = file.rows(
        QStringLiteral("SELECT (SELECT coalesce(max(CAST(seq AS INTEGER)), 0) FROM sqlite_sequence WHERE name = ?1 "
                       "COLLATE NOCASE) >= 4611686018427387904 OR "
                       "(SELECT coalesce(max(rowid), 0) FROM %1) >= 4611686018427387904")
            .arg(quoted(table)),
        table);
    return !rows || rows->size() != 1 || rows->front().value(0) != u"0";
}

// Whether SQLite reads `name` in the file as an ordinary table (not a view,
// a virtual table or a virtual table's shadow).
bool ordinary_table(Reader& file, const QString& name) {
    const auto kind = table_kind(file, name);
    return kind && kind->value(0) == u"table";
}

QString schema_problem(Reader& file, Reader& model) {
    const auto theirs = schema_of(file);
    if (!theirs) return QStringLiteral("不是可读的数据库文件：") + file.error();
    const auto ours = schema_of(model);
    if (!ours) return QStringLiteral("无法读取模板数据库：") + model.error();

    if (!ordinary_table(file, kVerifierTable)) return QStringLiteral("密码校验表 %1 不是数据表").arg(kVerifierTable);

    // The template has no trigger and no view, and the program uses none:
    // any in the file is refused, whatever its name or case.
    for (const SchemaObject& o : *theirs) {
        switch (o.kind) {
        case Kind::Trigger: return QStringLiteral("含有触发器 ") + o.name;
        case Kind::View: return QStringLiteral("含有视图 ") + o.name;
        case Kind::VirtualTable: return QStringLiteral("含有虚拟表 ") + o.name;
        case Kind::Unknown: return QStringLiteral("含有无法识别的对象 ") + o.name;
        case Kind::Table:
        case Kind::Index: break;
        }
    }

    // The template's tables, by the names SQLite gives them.
    QStringList template_tables;
    for (const SchemaObject& o : *ours)
        if (o.kind == Kind::Table && !key_of(o.name).startsWith(QLatin1String("sqlite_"))) template_tables << o.name;

    // Tables the template declares alike are copied into each other whole
    // ("insert into … select *"): a column more in one breaks the copy.
    QHash<QString, std::vector<Column>> model_columns;
    QHash<QString, QStringList> alike;
    for (const QString& table : std::as_const(template_tables)) {
        const auto columns = table_columns(model, table);
        if (!columns) return QStringLiteral("无法读取模板数据库：") + model.error();
        QStringList signature;
        for (const Column& c : *columns) signature << key_of(c.name) << key_of(c.type);
        alike[signature.join(u'\x1f')] << table;
        model_columns.insert(table, *columns);
    }
    QSet<QString> copied_whole;
    for (const QStringList& tables : std::as_const(alike))
        if (tables.size() > 1)
            for (const QString& t : tables) copied_whole.insert(t);

    for (const QString& table : std::as_const(template_tables)) {
        if (!ordinary_table(file, table)) return QStringLiteral("缺少数据表 ") + table;
        const auto want = columns_of(model, table);
        const auto have = columns_of(file, table);
        if (!want) return QStringLiteral("无法读取模板数据库：") + model.error();
        if (!have) return QStringLiteral("无法读取数据表 ") + table + QStringLiteral("：") + file.error();
        for (const QString& column : *want)
            if (!have->contains(column)) return QStringLiteral("数据表 %1 缺少列 %2").arg(table, column);
        const std::vector<Column>& columns = model_columns[table];
        if (!same_table(file, model, table, *theirs, *ours, columns, copied_whole.contains(table)))
            return QStringLiteral("数据表 %1 的定义与模板不同").arg(table);
        if (numbers_used_up(file, table, columns)) return QStringLiteral("数据表 %1 的编号已用尽").arg(table);
    }
    return {};
}

// ---- indexes against their tables ----
//
// An index must hold its table's rows: one entry per row with the row's key
// columns and rowid, in the index's order. A stale index (rows changed while
// it was out of the schema) passes quick_check, and the books then read
// through it rows the table no longer holds. integrity_check finds that by
// looking every row up in every index, some 20 s on a ledger of 1,000,000
// rows; here each index and its table are read once instead: the entries
// and the rows, each as its columns and rowid, are counted and hashed with a
// key drawn for this check (SipHash, so a crafted file cannot aim at a
// collision) and summed, and the entries must come in the index's order
// under its collations. Indexes read otherwise (over expressions, partial,
// with a collation of another program, or of a table without rowid, all
// only possible in tables the template lacks) leave their table to
// integrity_check alone.

// The index_entries(order, rowid, key...) aggregate: "<count> <sum>" of the
// rows it saw, or "disorder" when `order` (a collation and a direction per
// key, "GBK+ BINARY-") is given and a row did not come after the one before.
struct EntryKey {
    unsigned char bytes[crypto_shorthash_KEYBYTES];
};

// A value kept from one row to the next without SQLite's allocations.
struct Kept {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;

    void keep(sqlite3_value* v) {
        type = sqlite3_value_type(v);
        if (type == SQLITE_INTEGER) i = sqlite3_value_int64(v);
        else if (type == SQLITE_FLOAT) d = sqlite3_value_double(v);
        else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            bytes.assign(static_cast<const char*>(p), size_t(sqlite3_value_bytes(v)));
        }
    }
};

struct Entries {
    std::uint64_t count = 0, sum = 0;
    bool disorder = false;
    bool started = false;
    std::vector<QByteArray> collations;  // of each key, when the order is checked
    std::vector<bool> descending;
    std::vector<Kept> previous;    // rowid, then the keys
    std::string bytes;             // the row being hashed
};

int compare_text(const QByteArray& collation, const char* a, size_t la, const char* b, size_t lb) {
    if (collation == "gbk") return gbk_collation(nullptr, int(la), a, int(lb), b);
    if (collation == "rtrim") {
        while (la > 0 && a[la - 1] == ' ') --la;
        while (lb > 0 && b[lb - 1] == ' ') --lb;
    }
    const bool nocase = collation == "nocase";
    const size_t n = std::min(la, lb);
    for (size_t k = 0; k < n; ++k) {
        int x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        if (nocase) {
            if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        }
        if (x != y) return x - y;
    }
    return la < lb ? -1 : la > lb;
}

// SQLite's order of a kept value and a value: NULL, numbers, texts (under
// the collation), blobs.
int compare_values(const Kept& a, sqlite3_value* b, const QByteArray& collation) {
    const auto rank = [](int type) {
        return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1;
    };
    const int tb = sqlite3_value_type(b);
    if (rank(a.type) != rank(tb)) return rank(a.type) - rank(tb);
    switch (rank(a.type)) {
    case 0: return 0;
    case 1: {
        if (a.type == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const sqlite3_int64 y = sqlite3_value_int64(b);
            return a.i < y ? -1 : a.i > y;
        }
        const long double x = a.type == SQLITE_INTEGER ? (long double)a.i : a.d;
        const long double y = tb == SQLITE_INTEGER ? (long double)sqlite3_value_int64(b) : sqlite3_value_double(b);
        return x < y ? -1 : x > y;
    }
    case 2:
        return compare_text(collation, a.bytes.data(), a.bytes.size(), reinterpret_cast<const char*>(sqlite3_value_text(b)),
                            size_t(sqlite3_value_bytes(b)));
    default: {
        const size_t lb = size_t(sqlite3_value_bytes(b));
        const int c = lb == 0 || a.bytes.empty() ? 0 : std::memcmp(a.bytes.data(), sqlite3_value_blob(b), std::min(a.bytes.size(), lb));
        return c != 0 ? c : a.bytes.size() < lb ? -1 : a.bytes.size() > lb;
    }
    }
}

// A value as bytes for the hash: numbers by their value (an index may hold
// as an integer what the table gives as a real), texts and blobs whole.
void append_value(std::string& out, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        const bool whole = sqlite3_value_type(v) == SQLITE_INTEGER ||
                           (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::trunc(d) == d);
        const std::int64_t i = sqlite3_value_type(v) == SQLITE_INTEGER ? sqlite3_value_int64(v) : std::int64_t(d);
        out += whole ? 'i' : 'r';
        if (whole) out.append(reinterpret_cast<const char*>(&i), sizeof i);
        else out.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
        const void* p = text ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        out += text ? 't' : 'b';
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (n > 0) out.append(static_cast<const char*>(p), size_t(n));
        return;
    }
    default:
        out += 'n';
    }
}

void entries_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto** slot = static_cast<Entries**>(sqlite3_aggregate_context(ctx, sizeof(Entries*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new Entries;
    Entries& e = **slot;
    if (!e.started) {
        const QByteArray order(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
        if (!order.isEmpty())
            for (const QByteArray& k : order.split(' ')) {
                e.collations.push_back(k.chopped(1));
                e.descending.push_back(k.endsWith('-'));
            }
        e.started = true;
    }
    if (!e.collations.empty() && argc >= 2) {
        if (!e.disorder && !e.previous.empty()) {
            // Keys in their order and direction, then the rowid: strictly after.
            int c = 0;
            for (size_t k = 0; c == 0 && k < e.collations.size() && int(k) + 2 < argc; ++k) {
                c = compare_values(e.previous[k + 1], argv[k + 2], e.collations[k]);
                if (e.descending[k]) c = -c;
            }
            static const QByteArray binary("binary");
            if (c == 0) c = compare_values(e.previous[0], argv[1], binary);
            if (c >= 0) e.disorder = true;
        }
        e.previous.resize(size_t(argc - 1));
        for (int i = 1; i < argc; ++i) e.previous[size_t(i - 1)].keep(argv[i]);
    }
    e.bytes.clear();
    for (int i = 1; i < argc; ++i) append_value(e.bytes, argv[i]);
    std::uint64_t hash = 0;
    crypto_shorthash(reinterpret_cast<unsigned char*>(&hash), reinterpret_cast<const unsigned char*>(e.bytes.data()),
                     static_cast<unsigned long long>(e.bytes.size()),
                     static_cast<const EntryKey*>(sqlite3_user_data(ctx))->bytes);
    e.sum += hash;
    ++e.count;
}

void entries_final(sqlite3_context* ctx) {
    auto** slot = static_cast<Entries**>(sqlite3_aggregate_context(ctx, 0));
    Entries* e = slot ? *slot : nullptr;
    const QByteArray text = e && e->disorder ? QByteArray("disorder")
                                             : QByteArray::number(e ? e->count : 0) + ' ' + QByteArray::number(e ? e->sum : 0);
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    delete e;
}

// The index of a table read by its entries: its key columns' names and
// the "order" argument, or nothing when it is read otherwise.
struct ReadableIndex {
    QString name;
    QStringList columns;
    QString order;
};

// Why an index of the file disagrees with its table, or the empty text.
QString index_problem(Reader& file) {
    if (sodium_init() < 0) return QStringLiteral("无法比较索引");
    EntryKey key;
    randombytes_buf(key.bytes, sizeof key.bytes);
    if (sqlite3_create_function_v2(file.handle(), "index_entries", -1, SQLITE_UTF8, &key, nullptr, entries_step,
                                   entries_final, nullptr) != SQLITE_OK)
        return QStringLiteral("无法比较索引");
    const auto tables = file.rows("SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type = 'table'");
    const auto encoding = file.rows("PRAGMA encoding");
    if (!tables || !encoding) return QStringLiteral("无法比较索引：") + file.error();
    // Texts are compared here as UTF-8: BINARY orders UTF-16 otherwise.
    const bool utf8 = encoding->size() == 1 && encoding->front().value(0) == u"UTF-8";
    for (const QStringList& table : *tables) {
        const QString& t = table[0];
        const auto indexes = file.rows("SELECT name, partial FROM pragma_index_list(?)", t);
        const auto columns = file.rows("SELECT name FROM pragma_table_xinfo(?)", t);
        if (!indexes || !columns) return QStringLiteral("无法比较索引：") + file.error();
        if (indexes->empty()) continue;
        // "rowid" must name the row's number, not a column.
        bool readable = utf8 && table[1] == u"0";
        for (const QStringList& c : *columns)
            for (const char* alias : {"rowid", "_rowid_", "oid"})
                if (same_name(c[0], QString::fromLatin1(alias))) readable = false;
        std::vector<ReadableIndex> read;
        for (const QStringList& index : *indexes) {
            const auto keys = file.rows("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno",
                                        index[0]);
            if (!keys) return QStringLiteral("无法比较索引：") + file.error();
            ReadableIndex r{index[0], {}, {}};
            QStringList order;
            bool plain = index[1] == u"0";
            for (const QStringList& k : *keys) {
                plain = plain && k[0].toInt() >= 0 && known_collation(k[3]);
                r.columns << quoted(k[1]);
                order << key_of(k[3]) + (k[2] == u"1" ? u'-' : u'+');
            }
            r.order = order.join(u' ');
            if (!plain) readable = false;
            read.push_back(std::move(r));
        }
        if (!readable) {
            const auto check = file.rows(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoted(t)));
            if (!check) return QStringLiteral("数据库文件无法检查：") + file.error();
            if (check->size() != 1 || check->front().value(0) != u"ok")
                return QStringLiteral("数据库文件已损坏：") + (check->empty() ? QString() : check->front().value(0));
            continue;
        }
        QStringList sums;
        for (const ReadableIndex& r : read)
            sums << QStringLiteral("index_entries('', rowid, %1)").arg(r.columns.join(u','));
        const auto rows = file.rows(QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(sums.join(u','), quoted(t)));
        if (!rows || rows->size() != 1) return QStringLiteral("数据库文件无法检查：") + file.error();
        for (size_t i = 0; i < read.size(); ++i) {
            const ReadableIndex& r = read[i];
            const auto entries = file.rows(QStringLiteral("SELECT index_entries('%1', rowid, %2) FROM %3 INDEXED BY %4")
                                               .arg(r.order, r.columns.join(u','), quoted(t), quoted(r.name)));
            if (!entries || entries->size() != 1) return QStringLiteral("数据库文件无法检查：") + file.error();
            if (entries->front().value(0) != rows->front().value(qsizetype(i)))
                return QStringLiteral("数据库文件已损坏：索引 %1 与数据表 %2 不符").arg(r.name, t);
        }
    }
    return {};
}

}  // namespace

StatementBudget::StatementBudget(sqlite3* db, std::chrono::milliseconds limit)
    : db_(db), deadline_(std::chrono::steady_clock::now() + limit) {
    sqlite3_progress_handler(db_, 10000, &StatementBudget::on_progress, this);
}

StatementBudget::~StatementBudget() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int StatementBudget::on_progress(void* self) {
    auto* budget = static_cast<StatementBudget*>(self);
    if (std::chrono::steady_clock::now() < budget->deadline_) return 0;
    budget->exceeded_ = true;
    return 1;
}

std::chrono::milliseconds outside_check_budget(std::uint64_t bytes) {
    // 20 s, and 1 s more per 20 MB.
    return 20s + std::chrono::milliseconds(bytes / (20 * 1000));
}

QString outside_database_problem(const QString& path, const QString& template_path) {
    return outside_database_problem(path, template_path, outside_check_budget(QFileInfo(path).size()));
}

QString outside_database_problem(const QString& path, const QString& template_path,
                                 std::chrono::milliseconds budget) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink()) return QStringLiteral("找不到数据库文件");
    // The first open rolls back a journal beside the file: never one that
    // names a super-journal, which SQLite would delete afterwards.
    if (const QString problem = side_file_problem(path); !problem.isEmpty()) return problem;
    Reader file(path, true, budget);
    if (!file.ok()) return QStringLiteral("不是可读的数据库文件：") + file.error();
    Reader model(template_path, false, budget);
    if (!model.ok()) return QStringLiteral("无法读取模板数据库：") + model.error();

    QString problem = schema_problem(file, model);
    if (problem.isEmpty()) {
        const auto check = file.rows("PRAGMA quick_check");
        if (!check)
            problem = QStringLiteral("数据库文件无法检查：") + file.error();
        else if (check->size() != 1 || check->front().value(0) != QLatin1String("ok"))
            problem = QStringLiteral("数据库文件已损坏：") + (check->empty() ? QString() : check->front().value(0));
        else
            problem = index_problem(file);
    }
    if (file.out_of_time() || model.out_of_time()) return QStringLiteral("检查数据库文件超时");
    return problem;
}

}  // namespace platform::db
