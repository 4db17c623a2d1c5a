#pragma once
// Kills an operation on the books part-way and looks at what it left. The
// operation runs in a child process (fork) on its own connection to a
// database file; the harness counts the SQL statements it starts (an
// sqlite3_trace_v2 hook on Connection::handle(), triggers' statements
// included) and kills the child with SIGKILL as the drawn one begins. The
// caller then compares the file with the books before the operation and
// after an uninterrupted run.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Connection;
}

namespace testsupport {

using BooksOperation = std::function<void(platform::db::Connection&)>;

// What the kill points count: the statements the operation starts, or
// steps of the engine's program (one point every kStepsPerKillPoint of
// them, progress handler), which also fall inside a long statement (one
// that writes many rows at once).
enum class KillPoints { statements, steps };
inline constexpr int kStepsPerKillPoint = 100;

// Runs `operation` here on the file and counts its kill points (the
// statements it starts, unless told otherwise). -1 when the file cannot be
// opened.
int count_statements(const QString& path, const QString& password, const BooksOperation& operation,
                     KillPoints points = KillPoints::statements);

enum class CrashEnd {
    killed,    // died as statement (kill point) `kill_at` began
    finished,  // ran to its end with fewer statements
    failed,    // the child could not open the file or ended otherwise
};
// Runs `operation` in a child process on the file and kills it as its
// statement (or kill point) number `kill_at` (from 1) begins.
CrashEnd run_killed_at(const QString& path, const QString& password, int kill_at, const BooksOperation& operation,
                       KillPoints points = KillPoints::statements);

// The rows of tables of the file, each row its columns' texts joined by
// "|", in rowid order, one block per table ("<table>:" first): equal dumps
// are equal books.
QStringList dump_tables(platform::db::Connection& c, const QStringList& tables);

}  // namespace testsupport
