#pragma once
// A run folder of its own holding the template and one year data set made
// from it, whose detail ledger holds `rows` rows of a year over `accounts`
// receivable accounts and 300 summaries, the same for the same numbers. The
// process's run folder points at it while the object lives.
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/db/jet_functions.h"
#include "platform/paths.h"
#include "shell/db_access.h"

struct LedgerSet {
    std::filesystem::path root;
    std::filesystem::path set;
    QString database;

    LedgerSet(const std::string& name, const QString& folder, int rows, int accounts)
        : root(std::filesystem::temp_directory_path() / name) {
        namespace fs = std::filesystem;
        fs::remove_all(root);
        fs::create_directories(root / "Kvdata/sys");
        fs::create_directories(root / "Kvdata/data");
        platform::set_run_dir_override(QString::fromStdString(root.string()) + '/');
        set = fs::path(shell::set_folder_path(folder).toStdString());
        fs::create_directories(set);
        // The template stays in the run folder too: a restore checks the
        // archive's database against it.
        fs::copy_file(fs::path(VARNEL_BUILD_RUN_DIR) / "Kvdata/sys/sysvnzb.vk", root / "Kvdata/sys/sysvnzb.vk");
        fs::copy_file(fs::path(VARNEL_BUILD_RUN_DIR) / "Kvdata/sys/sysvnzb.vk", set / "vnzb.vk");
        database = QString::fromStdString((set / "vnzb.vk").string());
        fill(rows, accounts, folder.mid(folder.size() - 5, 4).toStdString());
    }
    ~LedgerSet() { std::filesystem::remove_all(root); }
    LedgerSet(const LedgerSet&) = delete;
    LedgerSet& operator=(const LedgerSet&) = delete;

private:
    // The ledger rows, and the parameter row of a set of `year` (a restore
    // takes back only the year's own books).
    void fill(int rows, int accounts, const std::string& year) const {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK) std::abort();
        sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        const std::string parameters = "insert into 基本信息(单位名称, 启用日期, 会计期间) values ('测试公司', '" + year +
                                       "-01-01', '" + year + "-01-01')";
        if (sqlite3_exec(db, parameters.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into 明细账(凭证日期, 凭证编号, 摘要, 科目, 借方, 贷方, 方向, 余额) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr);
        std::mt19937 random(42);
        for (int i = 0; i < rows; ++i) {
            char day[16];
            std::snprintf(day, sizeof day, "2015-%02u-%02u", unsigned(1 + random() % 12), unsigned(1 + random() % 28));
            const std::string summary = "收到客户" + std::to_string(random() % 300) + "货款";
            const std::string account = "应收账款\\客户" + std::to_string(random() % unsigned(accounts));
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
