#include "platform/db/outside_file.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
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

struct SchemaObject {
    QString type;  // table, index, view, trigger
    QString sql;
};

// SQLite compares names without regard to ASCII case.
QString key_of(const QString& name) { return name.toLower(); }

std::optional<QHash<QString, SchemaObject>> schema_of(Reader& r) {
    const auto rows = r.rows("SELECT type, name, coalesce(sql, '') FROM sqlite_schema");
    if (!rows) return std::nullopt;
    QHash<QString, SchemaObject> objects;
    for (const QStringList& row : *rows) objects.insert(key_of(row[1]), {row[0], row[2]});
    return objects;
}

bool is_virtual(const SchemaObject& o) {
    return o.sql.simplified().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive);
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
    return known.contains(name, Qt::CaseInsensitive);
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

struct Column {
    QString name, type, default_value, collation;  // default_value null: none declared
    QString not_null, primary_key, hidden;
    int autoincrement = 0;

    bool same_as(const Column& o) const {
        return name.compare(o.name, Qt::CaseInsensitive) == 0 && type.compare(o.type, Qt::CaseInsensitive) == 0 &&
               default_value == o.default_value && default_value.isNull() == o.default_value.isNull() &&
               collation.compare(o.collation, Qt::CaseInsensitive) == 0 && not_null == o.not_null &&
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
    QString name, sql;
    QStringList shape;  // unique, origin, partial, then each key column's cid, order and collation

    bool harmless() const {
        if (shape.value(0) != u"0" || shape.value(1) != u"c" || shape.value(2) != u"0") return false;
        for (qsizetype i = 3; i + 2 < shape.size(); i += 3)
            if (shape[i].toInt() < 0 || !known_collation(shape[i + 2])) return false;
        return true;
    }
    bool same_as(const Index& o) const {
        return key_of(name) == key_of(o.name) && sql == o.sql && shape == o.shape;
    }
};

std::optional<std::vector<Index>> table_indexes(Reader& r, const QString& table,
                                                const QHash<QString, SchemaObject>& schema) {
    const auto list = r.rows("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)", table);
    if (!list) return std::nullopt;
    std::vector<Index> out;
    for (const QStringList& row : *list) {
        Index index{row[0], schema.value(key_of(row[0])).sql, {row[1], row[2].toLower(), row[3]}};
        const auto keys =
            r.rows("SELECT cid, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno", row[0]);
        if (!keys) return std::nullopt;
        for (const QStringList& key : *keys) index.shape << key[0] << key[1] << key[2].toUpper();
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
bool same_table(Reader& file, Reader& model, const QString& table, const QHash<QString, SchemaObject>& theirs,
                const QHash<QString, SchemaObject>& ours, const std::vector<Column>& want, bool exact) {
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

QString schema_problem(Reader& file, Reader& model) {
    const auto theirs = schema_of(file);
    if (!theirs) return QStringLiteral("不是可读的数据库文件：") + file.error();
    const auto ours = schema_of(model);
    if (!ours) return QStringLiteral("无法读取模板数据库：") + model.error();

    const auto verifier = theirs->constFind(key_of(kVerifierTable));
    if (verifier == theirs->cend() || verifier->type != QLatin1String("table") || is_virtual(*verifier))
        return QStringLiteral("密码校验表 %1 不是数据表").arg(kVerifierTable);

    for (auto it = theirs->cbegin(); it != theirs->cend(); ++it) {
        const SchemaObject& o = it.value();
        const auto same = ours->constFind(it.key());
        const bool in_template = same != ours->cend() && same->type == o.type && same->sql == o.sql;
        if (o.type == QLatin1String("trigger") && !in_template)
            return QStringLiteral("含有模板没有的触发器 ") + it.key();
        if (o.type == QLatin1String("view") && !in_template) return QStringLiteral("含有模板没有的视图 ") + it.key();
        if (o.type == QLatin1String("table") && is_virtual(o)) return QStringLiteral("含有虚拟表 ") + it.key();
    }

    // Tables the template declares alike are copied into each other whole
    // ("insert into … select *"): a column more in one breaks the copy.
    QHash<QString, std::vector<Column>> model_columns;
    QHash<QString, QStringList> alike;
    for (auto it = ours->cbegin(); it != ours->cend(); ++it) {
        if (it.value().type != QLatin1String("table") || it.key().startsWith(QLatin1String("sqlite_"))) continue;
        const auto columns = table_columns(model, it.key());
        if (!columns) return QStringLiteral("无法读取模板数据库：") + model.error();
        QStringList signature;
        for (const Column& c : *columns) signature << key_of(c.name) << c.type.toLower();
        alike[signature.join(u'\x1f')] << it.key();
        model_columns.insert(it.key(), *columns);
    }
    QSet<QString> copied_whole;
    for (const QStringList& tables : std::as_const(alike))
        if (tables.size() > 1)
            for (const QString& t : tables) copied_whole.insert(t);

    for (auto it = ours->cbegin(); it != ours->cend(); ++it) {
        if (it.value().type != QLatin1String("table") || it.key().startsWith(QLatin1String("sqlite_"))) continue;
        const auto table = theirs->constFind(it.key());
        if (table == theirs->cend() || table->type != QLatin1String("table"))
            return QStringLiteral("缺少数据表 ") + it.key();
        const auto want = columns_of(model, it.key());
        const auto have = columns_of(file, it.key());
        if (!want) return QStringLiteral("无法读取模板数据库：") + model.error();
        if (!have) return QStringLiteral("无法读取数据表 ") + it.key() + QStringLiteral("：") + file.error();
        for (const QString& column : *want)
            if (!have->contains(column)) return QStringLiteral("数据表 %1 缺少列 %2").arg(it.key(), column);
        const std::vector<Column>& columns = model_columns[it.key()];
        if (!same_table(file, model, it.key(), *theirs, *ours, columns, copied_whole.contains(it.key())))
            return QStringLiteral("数据表 %1 的定义与模板不同").arg(it.key());
        if (numbers_used_up(file, it.key(), columns)) return QStringLiteral("数据表 %1 的编号已用尽").arg(it.key());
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
    }
    if (file.out_of_time() || model.out_of_time()) return QStringLiteral("检查数据库文件超时");
    return problem;
}

}  // namespace platform::db
