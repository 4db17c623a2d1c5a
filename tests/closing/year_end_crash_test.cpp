// The year end (both branches) and both undos killed at seeded points of
// their runs: each year is left untouched or complete, never half made, and
// a kill between the commit and the move leaves a copy that the next start
// puts in place.
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/zip/staging.h"
#include "shell/interrupted_work.h"
#include "support/crash_harness.h"
#include "support/power_cut.h"
#include "year_end_support.h"

namespace {

namespace fs = std::filesystem;

class YearEndCrash : public yearend::YearBooks {
protected:
    QString path() const { return shell::year_database_path(QStringLiteral("测试(2015)")); }
    QString next_path() const { return next_file(); }
    fs::path next_folder() const { return shell::set_folder_path(QStringLiteral("测试(2016)")).toStdString(); }
    QStringList entries() const {
        return QDir(shell::data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                         QDir::Name);
    }
    static QStringList dump_of(const QString& file) {
        platform::db::Connection c;
        if (!c.open(file, shell::database_password())) return {QStringLiteral("missing")};
        QStringList rows = testsupport::dump_tables(
            c, {"明细账", "凭证库", "会计科目", "科目余额表", "账务初始化", "总账库", "基本信息", "用户", "日记账库"});
        const QStringList broken = testsupport::ledger_invariant_violations(c);
        if (!broken.isEmpty()) rows << QStringLiteral("broken:") + broken.join(';');
        return rows;
    }
    // Both years as files hold them, after the next start finished any
    // interrupted work.
    QStringList state() {
        shell::finish_interrupted_work(shell::data_folder_path());
        return dump_of(path()) + QStringList{QStringLiteral("--")} + dump_of(next_path()) + entries();
    }
    struct Saved {
        QByteArray current, next;
    };
    Saved save() {
        Saved s;
        QFile a(path()), b(next_path());
        if (a.open(QIODevice::ReadOnly)) s.current = a.readAll();
        if (b.open(QIODevice::ReadOnly)) s.next = b.readAll();
        return s;
    }
    void put_back(const Saved& s) {
        // Whatever a run left, in the year's folder too (a super-journal).
        for (const QString& e : entries()) fs::remove_all(shell::set_folder_path(e).toStdString());
        fs::create_directories(fs::path(path().toStdString()).parent_path());
        QFile a(path());
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(s.current);
        a.close();
        if (s.next.isEmpty()) return;
        fs::create_directories(next_folder());
        QFile b(next_path());
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(s.next);
    }
    // Kills `op` at the first and last statements and at seeded points in
    // between; every run leaves the state before or the state after it.
    void kill_through(const char* what, const testsupport::BooksOperation& op, std::mt19937& draw) {
        SCOPED_TRACE(what);
        const QString password = shell::database_password();
        const Saved pristine = save();
        const QStringList untouched = state();
        const int statements = testsupport::count_statements(path(), password, op);
        ASSERT_GT(statements, 5);
        const QStringList complete = state();
        ASSERT_NE(complete, untouched);
        std::vector<int> points = {1, statements - 1, statements};
        for (int i = 0; i < 6; ++i) points.push_back(std::uniform_int_distribution<int>(1, statements)(draw));
        for (int at : points) {
            SCOPED_TRACE(at);
            ASSERT_NO_FATAL_FAILURE(put_back(pristine));
            ASSERT_EQ(testsupport::run_killed_at(path(), password, at, op), testsupport::CrashEnd::killed);
            const QStringList left = state();
            EXPECT_TRUE(left == untouched || left == complete) << left.join('\n').toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(put_back(pristine));
        const int again = testsupport::count_statements(path(), password, op);
        ASSERT_EQ(again, statements);
    }
    static void close_december(platform::db::Connection& c) {
        closing::ClosingRun run = closing::closing_run_of_login();
        run.year_end = true;
        run.set_folder = QStringLiteral("测试(2015)");
        closing::close_month(c, run);
    }
};

TEST_F(YearEndCrash, KilledYearEndsAndUndosLeaveEachYearUntouchedOrComplete) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
    c_.close();
    std::mt19937 draw(20151231);
    ASSERT_NO_FATAL_FAILURE(kill_through("copy branch", close_december, draw));

    ASSERT_NO_FATAL_FAILURE(kill_through(
        "undo posting", [](platform::db::Connection& c) { closing::undo_month_posting_books(c, g_current_period); },
        draw));
    {
        shell::Connection c;
        ASSERT_TRUE(c.open(path(), shell::database_password()));
        ASSERT_TRUE(closing::undo_month_posting_books(c, g_current_period));
        c.close();
        const Saved unposted = save();
        // December's vouchers unposted: 反结账 may run.
        ASSERT_NO_FATAL_FAILURE(kill_through(
            "undo closing",
            [](platform::db::Connection& k) {
                platform::text::OleDate b = 0;
                closing::undo_period_close_books(k, g_current_period, b);
            },
            draw));
        ASSERT_NO_FATAL_FAILURE(put_back(unposted));
    }
    ASSERT_TRUE(c_.open(path(), shell::database_password()));
    add_page(12, 25, 3, {{"补记", "库存现金", 400, 0, 0}, {"补记", "主营业务收入", 0, 400, 0}});
    post();
    carry();
    c_.close();
    ASSERT_TRUE(QFileInfo::exists(next_path()));
    ASSERT_NO_FATAL_FAILURE(kill_through("renewal branch", close_december, draw));
}

TEST_F(YearEndCrash, KillBetweenCommitAndMoveIsFinishedByTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
    c_.close();
    const QString password = shell::database_password();
    const Saved pristine = save();
    const int statements = testsupport::count_statements(path(), password, close_december);
    const QStringList complete = state();
    ASSERT_NO_FATAL_FAILURE(put_back(pristine));
    // The detach after the commit is the last statement.
    ASSERT_EQ(testsupport::run_killed_at(path(), password, statements, close_december), testsupport::CrashEnd::killed);
    // The killed program left its copy, and the file of its hold on the next
    // year (its lock went with it).
    const QStringList before_start = entries();
    ASSERT_EQ(before_start.size(), 3) << before_start.join(' ').toStdString();
    EXPECT_TRUE(before_start.value(0).startsWith(".测试(2016).copy-")) << before_start.join(' ').toStdString();
    EXPECT_EQ(before_start.value(1), ".测试(2016).hold");
    EXPECT_FALSE(QFileInfo::exists(next_path()));
    EXPECT_EQ(state(), complete);
    EXPECT_EQ(entries(), (QStringList{"测试(2015)", "测试(2016)"}));
}

// A power cut at any moment of the year end. What is on the disk changes
// only at a flush, so a cut right after each flush (and one before the
// first) gives every state a cut can leave; the steps of the move and the
// commit's statements fall between them. After the next start each leaves
// the year before it or the year after it, never the closed year without
// the next, in both branches.
TEST_F(YearEndCrash, PowerCutAfterEveryFlushLeavesTheYearBeforeOrAfter) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
    c_.close();
    const QString password = shell::database_password();
    const fs::path data = shell::data_folder_path().toStdString();
    const Saved first = save();
    testsupport::count_statements(path(), password, close_december);
    const Saved renewal{first.current, save().next};
    for (const auto& [branch, pristine] : {std::pair{"copy branch", first}, std::pair{"renewal branch", renewal}}) {
        SCOPED_TRACE(branch);
        ASSERT_NO_FATAL_FAILURE(put_back(pristine));
        const QStringList untouched = state();
        testsupport::count_statements(path(), password, close_december);
        const QStringList complete = state();
        ASSERT_NE(complete, untouched);
        for (int after = 0;; ++after) {
            SCOPED_TRACE(after);
            ASSERT_LT(after, 500);
            ASSERT_NO_FATAL_FAILURE(put_back(pristine));
            const testsupport::CutEnd end = testsupport::run_cut_after(data, after, [&] {
                platform::db::Connection c;
                if (c.open(path(), password)) close_december(c);
            });
            ASSERT_NE(end, testsupport::CutEnd::failed);
            const QStringList left = state();
            if (end == testsupport::CutEnd::ended) {
                EXPECT_EQ(left, complete) << "a cut after the year end returned";
                EXPECT_GT(after, 5) << "the cut sees the year end's flushes";
                break;
            }
            EXPECT_TRUE(left == untouched || left == complete) << left.join('\n').toStdString();
        }
    }
}

const char* g_die_at_step = nullptr;
void die_at_step(const char* step) {
    if (g_die_at_step && std::strcmp(step, g_die_at_step) == 0) raise(SIGKILL);
}

// On a folder whose rename takes no flags (a network share, a FUSE mount)
// the year end still puts the next year in place, and a kill at any
// statement or at any step of the move (the copy staged, its name claimed
// by an empty folder, moved) leaves, after the next start, the year before
// or after it: nothing is deleted, nothing left over.
TEST_F(YearEndCrash, WithoutRenameFlagsEveryKillLeavesTheYearBeforeOrAfter) {
    ASSERT_NO_FATAL_FAILURE(reach_december_year_end());
    c_.close();
    platform::zip::set_naming_limits(1);
    const QString password = shell::database_password();
    const Saved pristine = save();
    const QStringList untouched = state();
    testsupport::count_statements(path(), password, close_december);
    EXPECT_EQ(entries(), (QStringList{"测试(2015)", "测试(2016)"})) << "the next year is in place at once";
    const QStringList complete = state();
    ASSERT_NE(complete, untouched);

    std::mt19937 draw(20261215);
    ASSERT_NO_FATAL_FAILURE(put_back(pristine));
    ASSERT_NO_FATAL_FAILURE(kill_through("copy branch without rename flags", close_december, draw));
    for (const char* step : {"staged", "claimed", "exchanged"}) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(put_back(pristine));
        g_die_at_step = step;
        platform::zip::set_step_hook(die_at_step);
        EXPECT_EQ(testsupport::run_killed_at(path(), password, 1 << 30, close_december),
                  testsupport::CrashEnd::killed);
        platform::zip::set_step_hook(nullptr);
        QStringList kept;
        shell::finish_interrupted_work(shell::data_folder_path(), &kept);
        EXPECT_EQ(kept, QStringList{});
        EXPECT_EQ(state(), complete);
    }
    platform::zip::set_naming_limits(0);
}

}  // namespace
