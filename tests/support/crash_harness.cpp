/*
 * Counts or interrupts an operation on the books. watch puts a hook on the connection: an SQL
 * trace call for each statement, or a progress handler every kStepsPerKillPoint steps. Either
 * callback bumps a Counter and raises SIGKILL when the count reaches kill_at. count_statements
 * runs the operation here to learn how many kill points it has. run_killed_at runs it in a forked
 * child and reads from the child's end status whether the kill came. dump_tables turns tables into
 * text so files can be compared.
 */
#include "support/crash_harness.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/connection.h"

namespace testsupport {

namespace {

struct Counter {
    int seen = 0;
    // Counts from 1: kill_at 3 kills as the third statement or step batch begins, because seen is
    // raised before the test.
    int kill_at = 0;  // 0: only count
};

int on_statement(unsigned, void* context, void*, void*) {
    auto* counter = static_cast<Counter*>(context);
    ++counter->seen;
    // SIGKILL cannot be caught, so no handler or clean-up runs in the child once the count is
    // reached.
    if (counter->kill_at > 0 && counter->seen == counter->kill_at) raise(SIGKILL);
    return 0;
}

int on_steps(void* context) {
    on_statement(0, context, nullptr, nullptr);
    // Returns 0 so the statement goes on; a nonzero value would make sqlite interrupt it.
    return 0;
}

void watch(platform::db::Connection& c, KillPoints points, Counter* counter) {
    // A null counter removes the hook, through an interval of 0 or a trace mask of 0.
    if (points == KillPoints::steps)
        sqlite3_progress_handler(c.handle(), counter ? kStepsPerKillPoint : 0, counter ? on_steps : nullptr, counter);
    else
        sqlite3_trace_v2(c.handle(), counter ? SQLITE_TRACE_STMT : 0, counter ? on_statement : nullptr, counter);
}

}  // namespace

int count_statements(const QString& path, const QString& password, const BooksOperation& operation,
                     KillPoints points) {
    platform::db::Connection c;
    if (!c.open(path, password)) return -1;
    Counter counter;
    watch(c, points, &counter);
    operation(c);
    // The hook is taken off before the local Counter goes out of scope, so the connection never
    // calls back into it afterwards.
    watch(c, points, nullptr);
    return counter.seen;
}

CrashEnd run_killed_at(const QString& path, const QString& password, int kill_at, const BooksOperation& operation,
                       KillPoints points) {
    const pid_t child = fork();
    if (child < 0) return CrashEnd::failed;
    if (child == 0) {
        platform::db::Connection c;
        // Exit code 2 marks an unopened file and comes out as CrashEnd::failed in the parent.
        if (!c.open(path, password)) _exit(2);
        Counter counter{0, kill_at};
        watch(c, points, &counter);
        operation(c);
        // No clean-up of the parent's objects in the child.
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return CrashEnd::failed;
    // Only a SIGKILL counts as the planned kill; any other signal, or a nonzero exit, is failed.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return CrashEnd::killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return CrashEnd::finished;
    return CrashEnd::failed;
}

QStringList dump_tables(platform::db::Connection& c, const QStringList& tables) {
    QStringList out;
    for (const QString& table : tables) {
        out << table + u':';
        const QByteArray sql = QStringLiteral("select * from \"%1\" order by rowid").arg(table).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            out << QStringLiteral("unreadable");
            continue;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList fields;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            out << fields.join(u'|');
        }
        sqlite3_finalize(stmt);
    }
    return out;
}

}  // namespace testsupport
