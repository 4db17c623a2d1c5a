// Backs up and restores a year data set too big for 32-bit ZIP fields:
//   big_backup_check <work folder> [database GiB] [attachment GiB]
// The set's database is the template grown by rows of random bytes to the
// given size (default 2.2 GiB, an entry past 2 GiB), beside an attachment of
// random bytes (default 2.0 GiB), so the archive passes 4 GiB. The set is
// backed up, changed, restored from the archive, and compared byte for byte
// with what was backed up. Needs about three times the set's size free in
// the work folder, which is removed at the end. Not part of the test suite:
// it takes minutes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text/dates.h"
#include "platform/zip/zip.h"
#include "shell/backup.h"
#include "shell/db_access.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Random bytes that deflate cannot shrink.
void fill_random(std::vector<char>& block, std::mt19937_64& random) {
    auto* words = reinterpret_cast<std::uint64_t*>(block.data());
    for (size_t i = 0; i < block.size() / 8; ++i) words[i] = random();
}

bool write_random_file(const fs::path& path, std::uint64_t bytes, std::mt19937_64& random) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::uint64_t done = 0; done < bytes && out; done += block.size()) {
        fill_random(block, random);
        out.write(block.data(), std::streamsize(std::min<std::uint64_t>(block.size(), bytes - done)));
    }
    return bool(out);
}

bool grow_database(const fs::path& path, std::uint64_t bytes, std::mt19937_64& random) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    // The parameter row of a set of 2015: a restore takes back only the year's own books.
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE 填充(数据 BLOB);"
                               "INSERT INTO 基本信息(单位名称, 启用日期, 会计期间) VALUES ('大账套', '2015-01-01', '2015-01-01');"
                               "BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO 填充 VALUES (?)", -1, &st, nullptr) == SQLITE_OK;
    std::vector<char> block(1 << 20);
    for (std::uint64_t done = 0; ok && done < bytes; done += block.size()) {
        fill_random(block, random);
        sqlite3_bind_blob(st, 1, block.data(), int(block.size()), SQLITE_STATIC);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool same_files(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    }
    return fa.eof() && fb.eof();
}

int fail(const char* what) {
    std::fprintf(stderr, "big_backup_check: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return fail("usage: big_backup_check <work folder> [database GiB] [attachment GiB]");
    const double db_gib = argc > 2 ? std::atof(argv[2]) : 2.2;
    const double pad_gib = argc > 3 ? std::atof(argv[3]) : 2.0;
    const fs::path work = fs::path(argv[1]) / "big_backup_check";
    fs::remove_all(work);
    const QString run = QString::fromStdString(work.string()) + "/run/";
    if (!QDir().mkpath(run + "Kvdata/sys") || !QDir().mkpath(run + "Kvdata/data")) return fail("cannot make the run folder");
    const QString template_file = QCoreApplication::applicationDirPath() + "/../run/Kvdata/sys/sysvnzb.vk";
    if (!QFile::copy(template_file, run + "Kvdata/sys/sysvnzb.vk")) return fail("no template database beside the build");
    platform::set_run_dir_override(run);

    const QString folder = QStringLiteral("大账套(2015)");
    const fs::path set = fs::path(shell::set_folder_path(folder).toStdString());
    fs::create_directories(set);
    fs::copy_file(template_file.toStdString(), set / "vnzb.vk");
    std::mt19937_64 random(20151106);
    auto started = Clock::now();
    if (!grow_database(set / "vnzb.vk", std::uint64_t(db_gib * (1ULL << 30)), random)) return fail("cannot grow the database");
    if (!write_random_file(set / "附件.bin", std::uint64_t(pad_gib * (1ULL << 30)), random)) return fail("cannot write the attachment");
    std::printf("set made: database %.2f GiB, attachment %.2f GiB (%.1f s)\n",
                double(fs::file_size(set / "vnzb.vk")) / (1ULL << 30),
                double(fs::file_size(set / "附件.bin")) / (1ULL << 30), seconds_since(started));
    const fs::path reference = work / "reference";
    fs::create_directories(reference);
    fs::copy(set, reference, fs::copy_options::recursive);

    const platform::text::OleDate today = platform::text::today();
    const QString backups = run + "备份";
    QString why;
    started = Clock::now();
    if (!shell::back_up_set(folder, backups, today, &why)) return fail(("backup failed: " + why).toUtf8().constData());
    const QString archive = shell::backup_archive_path(backups, folder, today);
    std::printf("backup: %.2f GiB archive in %.1f s\n", double(QFileInfo(archive).size()) / (1ULL << 30),
                seconds_since(started));
    std::string error;
    const auto entries = platform::zip::inspect(archive.toStdString(), &error);
    if (!entries) return fail(("the archive is refused: " + error).c_str());
    for (const auto& e : *entries) std::printf("  entry %s: %llu bytes\n", e.name.c_str(), (unsigned long long)e.size);

    // Change the set, then restore the backup over it.
    fs::remove(set / "附件.bin");
    std::ofstream(set / "后来的.txt") << "after the backup";
    // The restore keeps the books it replaces beside the backup.
    shell::write_backup_folder_setting(backups);
    started = Clock::now();
    if (!shell::restore_set(archive, folder, {}, &why)) return fail(("restore failed: " + why).toUtf8().constData());
    std::printf("restore: %.1f s\n", seconds_since(started));

    bool same = !fs::exists(set / "后来的.txt");
    for (const char* name : {"vnzb.vk", "附件.bin"}) same = same && same_files(set / name, reference / name);
    std::printf("%s\n", same ? "restored set is byte-identical" : "RESTORED SET DIFFERS");
    fs::remove_all(work);
    return same ? 0 : 1;
}
