// Backup and restore of a year data set whose database holds 200,000 ledger
// rows, against zip -r and unzip of the same folder in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariantList>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/db/connection.h"
#include "platform/paths.h"
#include "platform/text/dates.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "bench_ledger_set.h"

namespace fs = std::filesystem;

namespace {

// The 200,000 rows are spread over 300 receivable accounts by the LedgerSet below.
constexpr int kLedgerRows = 200000;
// LedgerSet reads the year from this name, taking four characters starting five from the end:
// "2015".
const QString kFolder = QStringLiteral("测试公司(2015)");

// A run folder holding one year data set made from the template, with a
// year's detail ledger of varied accounts, summaries and amounts.
struct Books {
    // root and set refer into this member, so they must be declared after it.
    LedgerSet ledger{"varnel_backup_bench", kFolder, kLedgerRows, 300};
    const fs::path& root = ledger.root;
    const fs::path& set = ledger.set;
    // The backups go under the run folder, so they are removed with it.
    QString backup_folder = QString::fromStdString((root / "备份").string());
    QString archive;
    fs::path tool_archive = root / "tool.zip";
    platform::text::OleDate day = 0;

    Books() {
        // Backup day 6 November 2015. The archive path is derived from this day, so BM_BackUpSet
        // measures the file it writes.
        platform::text::ole_from_ymd(2015, 11, 6, day);
        archive = shell::backup_archive_path(backup_folder, kFolder, day);
        // The books each restore replaces are kept beside the backups.
        shell::write_backup_folder_setting(backup_folder);
        // Zips the set once here, outside timing, so BM_UnzipProgram has an archive to unpack.
        run("zip -qr '" + tool_archive.string() + "' .", set);
        std::printf("database: %d ledger rows, %.1f MB\n", kLedgerRows,
                    double(fs::file_size(set / "vnzb.vk")) / (1 << 20));
    }

    // Runs a shell command inside `in`, with the paths single-quoted. Any nonzero exit aborts the
    // whole benchmark.
    static void run(const std::string& command, const fs::path& in) {
        const std::string line = "cd '" + in.string() + "' && " + command;
        if (std::system(line.c_str()) != 0) std::abort();
    }
};

Books& books() {
    static Books b;
    return b;
}

// Each of the five runs writes the archive for the same day.
void BM_BackUpSet(benchmark::State& state) {
    Books& b = books();
    for (auto _ : state)
        if (!shell::back_up_set(kFolder, b.backup_folder, b.day)) state.SkipWithError("backup failed");
    state.counters["archive_MB"] = double(QFile(b.archive).size()) / (1 << 20);
}

void BM_ZipProgram(benchmark::State& state) {
    Books& b = books();
    const fs::path out = b.root / "by-zip.zip";
    for (auto _ : state) {
        // Removes the previous archive so that zip builds a new one instead of updating the old.
        fs::remove(out);
        Books::run("zip -qr '" + out.string() + "' .", b.set);
    }
    state.counters["archive_MB"] = double(fs::file_size(out)) / (1 << 20);
}

void BM_RestoreSet(benchmark::State& state) {
    Books& b = books();
    // One untimed backup first, so the restores have an archive.
    shell::back_up_set(kFolder, b.backup_folder, b.day);
    for (auto _ : state) {
        QString why;
        // Stops at the first failure and reports the reason restore_set gives.
        if (!shell::restore_set(b.archive, kFolder, {}, &why)) {
            state.SkipWithError(("restore failed: " + why.toStdString()).c_str());
            break;
        }
    }
}

void BM_UnzipProgram(benchmark::State& state) {
    Books& b = books();
    const fs::path target = b.root / "by-unzip";
    for (auto _ : state) {
        // Recreating an empty target is paused, so only unzip is timed.
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        Books::run("unzip -qo '" + b.tool_archive.string() + "'", target);
    }
}

}  // namespace

// Fixed at five iterations, so the tool runs and the program's own runs compare over equal counts.
BENCHMARK(BM_BackUpSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZipProgram)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestoreSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnzipProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

