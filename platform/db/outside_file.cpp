#include "platform/db/outside_file.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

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

    bool exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        return false;
    }

    // The rows of a query, each a list of its columns as text; nothing
    // (with the error kept) when it fails.
    std::optional<std::vector<QStringList>> rows(const char* sql, const QString& param = QString()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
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
// A template table must be declared as the template declares it: a CHECK or
// UNIQUE constraint, a NOT NULL, another default or an unknown collation
// would make the program's own writes fail (or store other values) later.
// Columns added at the end are allowed when they cannot refuse a write.

// The words and single characters of a declaration; quoted names and
// strings are one word each, kept with their quotes.
QStringList tokens_of(const QString& sql) {
    QStringList out;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const QChar close = c == u'\'' ? u'\'' : c == u'"' ? u'"' : c == u'`' ? u'`' : c == u'[' ? u']' : QChar();
        qsizetype end = i + 1;
        if (!close.isNull()) {
            // A doubled quote stands for itself inside '…', "…" and `…`.
            for (;; ++end) {
                if (end >= sql.size()) break;
                if (sql[end] != close) continue;
                if (close != u']' && end + 1 < sql.size() && sql[end + 1] == close) {
                    ++end;
                    continue;
                }
                ++end;
                break;
            }
        } else if (c.isLetterOrNumber() || c == u'_' || c.unicode() > 127) {
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_' || sql[end].unicode() > 127))
                ++end;
        }
        out << sql.mid(i, std::min(end, sql.size()) - i);
        i = end;
    }
    return out;
}

struct Declaration {
    QList<QStringList> parts;  // column definitions and table constraints, in order
    QStringList options;       // what follows the closing parenthesis
};

std::optional<Declaration> declaration_of(const QString& sql) {
    const QStringList t = tokens_of(sql);
    const qsizetype open = t.indexOf(QStringLiteral("("));
    if (open < 0) return std::nullopt;
    Declaration d;
    d.parts.append(QStringList());
    int depth = 0;
    for (qsizetype i = open + 1; i < t.size(); ++i) {
        if (t[i] == u"(") ++depth;
        if (t[i] == u")" && depth-- == 0) {
            d.options = t.mid(i + 1);
            return d;
        }
        if (t[i] == u"," && depth == 0)
            d.parts.append(QStringList());
        else
            d.parts.back() << t[i];
    }
    return std::nullopt;
}

bool same_words(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// A column added after the template's that no write of the program can
// trip over: a type, a default, NULL and a collation the program knows.
bool harmless_added_column(const QStringList& part) {
    static const QStringList kRefused = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "REFERENCES",
                                         "FOREIGN",    "GENERATED", "AS",   "NOT"};
    static const QStringList kCollations = {"BINARY", "NOCASE", "RTRIM", "GBK"};
    if (part.isEmpty() || kRefused.contains(part[0], Qt::CaseInsensitive)) return false;
    for (qsizetype i = 1; i < part.size(); ++i) {
        if (kRefused.contains(part[i], Qt::CaseInsensitive)) return false;
        if (part[i].compare(u"COLLATE", Qt::CaseInsensitive) == 0 &&
            (i + 1 == part.size() || !kCollations.contains(part[i + 1], Qt::CaseInsensitive)))
            return false;
    }
    return true;
}

bool same_declaration(const QString& theirs, const QString& ours) {
    const auto file = declaration_of(theirs), model = declaration_of(ours);
    if (!file || !model || !same_words(file->options, model->options) || file->parts.size() < model->parts.size())
        return false;
    for (qsizetype i = 0; i < model->parts.size(); ++i)
        if (!same_words(file->parts[i], model->parts[i])) return false;
    for (qsizetype i = model->parts.size(); i < file->parts.size(); ++i)
        if (!harmless_added_column(file->parts[i])) return false;
    return true;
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
        if (!same_declaration(table->sql, it.value().sql))
            return QStringLiteral("数据表 %1 的定义与模板不同").arg(it.key());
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
