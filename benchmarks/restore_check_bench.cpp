// The restore's check of a year data set of 1,000,000 ledger rows: the check
// of the file's pages (quick_check), SQLite's own comparison of every index
// with its table by a lookup per row and index (integrity_check, for
// comparison), the whole check of the file against the template (which
// compares the indexes by reading each once), and the whole restore of a
// backup of the set.
//   build/bin/restore_check_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/db/jet_functions.h"
#include "platform/db/outside_file.h"
#include "platform/text/dates.h"
#include "bench_ledger_set.h"
#include "shell/backup.h"
#include "shell/db_access.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLedgerRows = 1000000;
const QString kFolder = QStringLiteral("测试公司(2015)");

// The set, and a backup of it made by the program.
struct Books {
    LedgerSet ledger{"varnel_restore_check_bench", kFolder, kLedgerRows, 2000};
    QString database = ledger.database;
    QString template_database = shell::template_database_path();
    QString backup_folder = QString::fromStdString((ledger.root / "备份").string());
    QString archive;

    Books() {
        platform::text::OleDate day = 0;
        platform::text::ole_from_ymd(2015, 11, 6, day);
        if (!shell::back_up_set(kFolder, backup_folder, day)) std::abort();
        archive = shell::backup_archive_path(backup_folder, kFolder, day);
        // The books each restore replaces are kept beside the backups.
        shell::write_backup_folder_setting(backup_folder);
        std::printf("database: %d ledger rows, %.1f MB; archive %.1f MB\n", kLedgerRows,
                    double(fs::file_size(ledger.set / "vnzb.vk")) / (1 << 20), double(QFile(archive).size()) / (1 << 20));
    }
};

Books& books() {
    static Books b;
    return b;
}

// One pragma on a connection that reads the set as the check does.
void run_pragma(benchmark::State& state, const char* pragma) {
    Books& b = books();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
        std::string verdict;
        if (sqlite3_step(st) == SQLITE_ROW) verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (verdict != "ok") {
            state.SkipWithError((std::string(pragma) + ": " + verdict).c_str());
            break;
        }
    }
    sqlite3_close(db);
}

void BM_PagesOnly(benchmark::State& state) { run_pragma(state, "PRAGMA quick_check"); }
void BM_PagesAndIndexes(benchmark::State& state) { run_pragma(state, "PRAGMA integrity_check"); }

void BM_WholeCheck(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) {
        const QString problem = platform::db::outside_database_problem(b.database, b.template_database);
        if (!problem.isEmpty()) {
            state.SkipWithError(problem.toStdString().c_str());
            break;
        }
    }
}

void BM_RestoreSet(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state) {
        QString why;
        if (!shell::restore_set(b.archive, kFolder, {}, &why)) {
            state.SkipWithError(("restore failed: " + why.toStdString()).c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_PagesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagesAndIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreSet)->Unit(benchmark::kMillisecond)->Iterations(3);
