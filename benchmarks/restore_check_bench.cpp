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
#include "platform/paths.h"
#include "platform/text/dates.h"
#include "shell/backup.h"
#include "shell/db_access.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLedgerRows = 1000000;
const QString kFolder = QStringLiteral("测试公司(2015)");

// A run folder with the template and one year data set made from it, whose
// ledger holds a year of rows over 2,000 accounts and 300 summaries.
struct Books {
    fs::path root = fs::temp_directory_path() / "varnel_restore_check_bench";
    fs::path set;
    QString database;
    QString template_database;
    QString backup_folder;
    QString archive;

    Books() {
        fs::remove_all(root);
        fs::create_directories(root / "Kvdata/sys");
        fs::create_directories(root / "Kvdata/data");
        platform::set_run_dir_override(QString::fromStdString(root.string()) + '/');
        set = fs::path(shell::set_folder_path(kFolder).toStdString());
        fs::create_directories(set);
        fs::copy_file(fs::path(VARNEL_BUILD_RUN_DIR) / "Kvdata/sys/sysvnzb.vk", root / "Kvdata/sys/sysvnzb.vk");
        fs::copy_file(fs::path(VARNEL_BUILD_RUN_DIR) / "Kvdata/sys/sysvnzb.vk", set / "vnzb.vk");
        database = QString::fromStdString((set / "vnzb.vk").string());
        template_database = shell::template_database_path();
        fill(database);
        platform::text::OleDate day = 0;
        platform::text::ole_from_ymd(2015, 11, 6, day);
        backup_folder = QString::fromStdString((root / "备份").string());
        if (!shell::back_up_set(kFolder, backup_folder, day)) std::abort();
        archive = shell::backup_archive_path(backup_folder, kFolder, day);
        std::printf("database: %d ledger rows, %.1f MB; archive %.1f MB\n", kLedgerRows,
                    double(fs::file_size(set / "vnzb.vk")) / (1 << 20), double(QFile(archive).size()) / (1 << 20));
    }
    ~Books() { fs::remove_all(root); }

    static void fill(const QString& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) std::abort();
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into 明细账(凭证日期, 凭证编号, 摘要, 科目, 借方, 贷方, 方向, 余额) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr);
        std::mt19937 random(42);
        for (int i = 0; i < kLedgerRows; ++i) {
            char day[16];
            std::snprintf(day, sizeof day, "2015-%02u-%02u", unsigned(1 + random() % 12), unsigned(1 + random() % 28));
            const std::string summary = "收到客户" + std::to_string(random() % 300) + "货款";
            const std::string account = "应收账款\\客户" + std::to_string(random() % 2000);
            const double amount = double(random() % 10000000) / 100;
            const bool debit = random() % 2;
            sqlite3_bind_text(st, 1, day, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, int(1 + random() % 400));
            sqlite3_bind_text(st, 3, summary.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, account.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 5, debit ? amount : 0.0);
            sqlite3_bind_double(st, 6, debit ? 0.0 : amount);
            sqlite3_bind_text(st, 7, debit ? "借" : "贷", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 8, double(random() % 100000000) / 100);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        sqlite3_close(db);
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
