// Connections and recordsets over a database with the template's schema.
// The input is a little script, one operation a line: the first character
// names it, the rest is its text (a statement, a table, a field, a value).
//
//   X<sql>            execute            P<sql>\t<p>\t…   execute with parameters
//   O<sql>            open a recordset   T<table>         open a whole table
//   S                 the other recordset (there are two)
//   N F E C           move next, move first, end/count/fields, close
//   R<field>          read the field as every kind (a number k: the k-th field)
//   W<field>\t<v>     write a value      A U D            add new, update, delete
//   Q<criteria>       find               B K L            begin, commit, leave a scope
//
// Parameters and written values are typed by their first character: i
// integer, d double, b truth value, n null (parameters), D a date (day
// number), anything else a text.
//
// Whatever the script, nothing crashes or hangs, a scope left without commit
// (or whose commit fails) leaves the books as they were when it began, and
// the file afterwards is a whole database that opens with the password.
// When the script changed the schema and the restore's check of files from
// outside still accepts the file, the program's writes to every template
// table work on it.
#include <sqlite3.h>

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/db/connection.h"
#include "platform/db/outside_file.h"
#include "platform/db/password.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"

using platform::db::Connection;
using platform::db::Recordset;
using platform::db::Transaction;

namespace {

constexpr size_t kMaxOperations = 64;
// Work one statement may do (SQLite virtual machine steps, in thousands)
// before the harness stops it: fuzzer-written queries may loop for ever.
constexpr int kStepBudget = 2000;

struct Harness {
    std::string path;
    std::string pristine;  // the template database's bytes
    std::string template_path;   // a copy of them the scripts never touch
    std::set<std::string> template_tables;  // their names in ASCII lower case
    std::string pristine_schema;  // the template's declarations of them
    QString password = platform::db::default_database_password();
    int steps_left = 0;
    bool allow_transactions = false;
    // VARNEL_FUZZ_TRACE set: each operation and the failures it reported
    // are printed (to replay an input).
    bool trace = std::getenv("VARNEL_FUZZ_TRACE") != nullptr;
};

Harness& harness() {
    static Harness h;
    return h;
}

// What fuzzer-written statements may not do: leave the file (ATTACH, VACUUM
// INTO), change the engine's settings, touch the password verifier, or open
// and close transactions behind the scopes' back.
int authorize(void*, int action, const char* a, const char* b, const char*, const char*) {
    auto verifier = [](const char* s) { return s && sqlite3_strnicmp(s, "__password_verifier", 19) == 0; };
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return harness().allow_transactions ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return b && sqlite3_stricmp(b, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return verifier(a) || verifier(b) ? SQLITE_DENY : SQLITE_OK;
    }
}

int progress(void*) { return --harness().steps_left < 0; }

void confine(sqlite3* db) {
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_progress_handler(db, 1000, progress, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
    sqlite3_busy_timeout(db, 10);
}

// The books' content: the schema and every row of every table.
std::string content(sqlite3* db) {
    std::string out;
    const int saved = harness().steps_left;
    harness().steps_left = 1 << 30;
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY type, name", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            out += t ? t : "(null)";
            out += '\x1f';
        }
        if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "table")
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
        if (t.rfind("__password_verifier", 0) == 0) continue;
        std::string q = "\"";
        for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + q + "\" ORDER BY rowid").c_str(), -1, &st, nullptr) !=
            SQLITE_OK) {
            // tables without rowid
            sqlite3_finalize(st);
            st = nullptr;
            sqlite3_prepare_v2(db, ("SELECT * FROM " + q + "\"").c_str(), -1, &st, nullptr);
        }
        out += "\n" + t + ":";
        while (st && sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                out += std::to_string(sqlite3_column_type(st, i)) + ":";
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_blob(st, i));
                out.append(v ? v : "", size_t(sqlite3_column_bytes(st, i)));
                out += '\x1f';
            }
        sqlite3_finalize(st);
    }
    harness().steps_left = saved;
    return out;
}

QVariant parameter(std::string_view s) {
    const std::string rest(s.substr(s.empty() ? 0 : 1));
    switch (s.empty() ? 't' : s[0]) {
    case 'i': return QVariant::fromValue<qlonglong>(std::strtoll(rest.c_str(), nullptr, 10));
    case 'd': return std::strtod(rest.c_str(), nullptr);
    case 'b': return rest == "1";
    case 'n': return QVariant();
    default: return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t e = s.find(sep, start);
        parts.push_back(s.substr(start, e - start));
        if (e == std::string_view::npos) return parts;
        start = e + 1;
    }
}

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A field by name, or the k-th field of the recordset when the text is a number.
QString field(Recordset& rs, std::string_view s) {
    if (!s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string_view::npos)
        return rs.field_count() ? rs.field_name(std::stoi(std::string(s)) % rs.field_count()) : QString();
    return text_of(s);
}

void write(Recordset& rs, std::string_view arg) {
    const size_t tab = arg.find('\t');
    const QString f = field(rs, arg.substr(0, tab));
    const std::string_view v = tab == std::string_view::npos ? std::string_view() : arg.substr(tab + 1);
    const std::string rest(v.substr(v.empty() ? 0 : 1));
    switch (v.empty() ? 't' : v[0]) {
    case 'i': rs.write_int(f, std::strtoll(rest.c_str(), nullptr, 10)); break;
    case 'd': rs.write_double(f, std::strtod(rest.c_str(), nullptr)); break;
    case 'b': rs.write_bool(f, rest == "1"); break;
    case 'D': {
        // a day of the calendar the program knows (years 100 to 9999)
        const double day = std::strtod(rest.c_str(), nullptr);
        if (std::isfinite(day) && day >= -657434 && day <= 2958465) rs.write_date(f, day);
        break;
    }
    default: rs.write_text(f, text_of(v));
    }
}

void read(Recordset& rs, std::string_view arg) {
    const QString f = field(rs, arg);
    QString t;
    int i = 0;
    double d = 0;
    bool b = false;
    platform::text::OleDate date = 0;
    rs.read_text(f, t);
    rs.read_int(f, i);
    rs.read_double(f, d);
    rs.read_bool(f, b);
    rs.read_date(f, date);
}

struct Scope {
    std::unique_ptr<Transaction> txn;
    std::string before;  // the books when the outermost scope began
};

void run_script(Connection& c, std::string_view script) {
    Recordset rs[2] = {Recordset(c), Recordset(c)};
    int cur = 0;
    std::vector<Scope> scopes;
    auto end_scope = [&](bool commit) {
        Scope s = std::move(scopes.back());
        scopes.pop_back();
        harness().allow_transactions = true;
        const bool committed = commit && s.txn->commit();
        s.txn.reset();
        harness().allow_transactions = false;
        if (scopes.empty() && !committed && content(c.handle()) != s.before)
            fuzz::fail("a scope that did not commit changed the books");
    };
    size_t done = 0;
    for (const std::string_view line : split(script, '\n')) {
        if (line.empty()) continue;
        if (++done > kMaxOperations) break;
        harness().steps_left = kStepBudget;
        const std::string_view arg = line.substr(1);
        Recordset& r = rs[cur];
        switch (line[0]) {
        case 'X': c.execute(text_of(arg)); break;
        case 'P': {
            const auto parts = split(arg, '\t');
            QVariantList params;
            for (size_t k = 1; k < parts.size(); ++k) params.push_back(parameter(parts[k]));
            c.execute(text_of(parts[0]), params);
            break;
        }
        case 'O': r.open(text_of(arg)); break;
        case 'T': r.open_table(text_of(arg)); break;
        case 'S': cur = 1 - cur; break;
        case 'N': r.move_next(); break;
        case 'F': r.move_first(); break;
        case 'E':
            r.eof();
            r.record_count();
            for (int k = 0; k < r.field_count(); ++k) (void)r.field_name(k).size();
            break;
        case 'C': r.close(); break;
        case 'R': read(r, arg); break;
        case 'W': write(r, arg); break;
        case 'A': r.add_new(); break;
        case 'U': r.update(); break;
        case 'D': r.delete_current(); break;
        case 'Q': r.find(text_of(arg)); break;
        case 'B': {
            Scope s;
            if (scopes.empty()) s.before = content(c.handle());
            harness().allow_transactions = true;
            s.txn = std::make_unique<Transaction>(c);
            harness().allow_transactions = false;
            scopes.push_back(std::move(s));
            break;
        }
        case 'K':
        case 'L':
            if (!scopes.empty()) end_scope(line[0] == 'K');
            break;
        default: break;
        }
        if (harness().trace) {
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
            if (const QString e = platform::db::last_sql_error_text(); !e.isEmpty())
                std::fprintf(stderr, "  -> %s\n", e.section(QStringLiteral("出错的语句："), 1).toUtf8().constData());
            platform::db::clear_sql_error_text();
        }
    }
    // Scopes still open are left without commit; recordsets go first (a
    // pending change is dropped with them).
    harness().steps_left = kStepBudget;
    rs[0].close();
    rs[1].close();
    while (!scopes.empty()) end_scope(false);
}

// The file opens with the password, is a whole database, and has no
// transaction left in its journal.
void check_file() {
    Harness& h = harness();
    if (std::ifstream(h.path + "-journal").good()) fuzz::fail("a journal was left beside the database");
    Connection again;
    if (!again.open(QString::fromStdString(h.path), h.password))
        fuzz::fail("the database no longer opens", again.error_list().toStdString());
    sqlite3_stmt* st = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(again.handle(), "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
        verdict = sqlite3_errmsg(again.handle());
    sqlite3_finalize(st);
    if (verdict != "ok") fuzz::fail("the database is damaged", verdict);
}

// The declarations of a database file that concern the template's tables
// (all of them when `tables` is empty), read without running any of them.
std::string schema_text(const std::string& path, const std::set<std::string>& tables = {}) {
    sqlite3* db = nullptr;
    std::string out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT lower(tbl_name), type, name, sql FROM sqlite_schema ORDER BY type, name", -1,
                           &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!tables.empty() && !tables.count(table ? table : "")) continue;
            for (int i = 1; i < 4; ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                out += t ? t : "(null)";
                out += '\x1f';
            }
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// What the program writes, as a connection of the program makes it: a row
// of defaults inserted into every template table, updated in each of the
// template's columns and deleted; the opening figures copied whole into the
// balance table and back. All of it rolled back.
void check_writes_work() {
    Harness& h = harness();
    std::vector<std::pair<std::string, std::string>> tables;  // name, "c1" = "c1", …
    {
        sqlite3* model = nullptr;
        sqlite3_stmt* st = nullptr;
        sqlite3_open_v2(h.template_path.c_str(), &model, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(model,
                           "SELECT m.name, group_concat('\"' || p.name || '\" = \"' || p.name || '\"', ', ') "
                           "FROM sqlite_schema m, pragma_table_info(m.name) p WHERE m.type = 'table' AND "
                           "m.name NOT LIKE 'sqlite%' AND m.name <> '__password_verifier' GROUP BY m.name",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        sqlite3_close(model);
    }
    Connection c;
    if (!c.open(QString::fromStdString(h.path), h.password))
        fuzz::fail("a file the check accepts does not open", c.error_list().toStdString());
    sqlite3* db = c.handle();
    auto run = [&](const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string why = message ? message : "";
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            fuzz::fail("a file the restore's check accepts refuses a write of the program", sql + ": " + why);
    };
    run("BEGIN");
    for (const auto& [table, columns] : tables) {
        const std::string t = "\"" + table + "\"";
        run("INSERT INTO " + t + " DEFAULT VALUES");
        run("UPDATE " + t + " SET " + columns + " WHERE rowid = last_insert_rowid()");
        run("DELETE FROM " + t + " WHERE rowid = last_insert_rowid()");
    }
    run("INSERT INTO 科目余额表 SELECT * FROM 账务初始化");
    run("INSERT INTO 账务初始化 SELECT * FROM 科目余额表");
    run("ROLLBACK");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Harness& h = harness();
    h.path = (fuzz::scratch_dir() / "books.vk").string();
    std::ifstream in(VARNEL_TEMPLATE_SQL, std::ios::binary);
    std::stringstream sql;
    sql << in.rdbuf();
    QString error;
    if (!in || !platform::db::create_database_from_sql(QString::fromStdString(h.path), sql.str(), h.password, &error))
        fuzz::fail("cannot build the template database", error.toStdString());
    std::ifstream db(h.path, std::ios::binary);
    h.pristine.assign(std::istreambuf_iterator<char>(db), std::istreambuf_iterator<char>());
    h.template_path = (fuzz::scratch_dir() / "template.vk").string();
    fuzz::write_file(h.template_path, h.pristine.data(), h.pristine.size());
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        sqlite3_open_v2(h.template_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "SELECT lower(name) FROM sqlite_schema WHERE type = 'table'", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            h.template_tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    h.pristine_schema = schema_text(h.template_path, h.template_tables);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = harness();
    fuzz::write_file(h.path, h.pristine.data(), h.pristine.size());
    std::remove((h.path + "-journal").c_str());
    {
        Connection c;
        if (!c.open(QString::fromStdString(h.path), h.password))
            fuzz::fail("the template database does not open", c.error_list().toStdString());
        confine(c.handle());
        run_script(c, std::string_view(reinterpret_cast<const char*>(data), size));
    }
    check_file();
    // Only a changed declaration of a template table can make the check
    // accept what the program cannot write.
    if (schema_text(h.path, h.template_tables) != h.pristine_schema &&
        platform::db::outside_database_problem(QString::fromStdString(h.path), QString::fromStdString(h.template_path))
            .isEmpty())
        check_writes_work();
    return 0;
}
