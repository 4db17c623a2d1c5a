#include "shell/interrupted_work.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/zip/staging.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "shell/login_context.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

struct Leftover {
    QString name;    // the hidden entry
    QString folder;  // the year folder it belongs to
    QString tag;
    fs::path path;
    bool is_dir = false;
};

fs::path to_path(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

std::vector<Leftover> leftovers(const QString& data_dir) {
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.([a-z]+)-[0-9a-f]{12}$"));
    std::vector<Leftover> found;
    const QDir dir(data_dir);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        const QString tag = m.captured(2);
        const fs::path path = to_path(dir.filePath(name));
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(path, ec);
        const bool is_dir = fs::is_directory(st);
        const bool folder_tag = tag == kRestoreTag || tag == kDiscardTag || tag == kOldTag ||
                                tag == kDeletingTag || tag == kYearEndCopyTag;
        // Only what this program makes: folders for the folder tags, plain
        // files for a file being written.
        if ((folder_tag && is_dir) || (tag == kPartTag && fs::is_regular_file(st)))
            found.push_back({name, m.captured(1), tag, path, is_dir});
    }
    return found;
}

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A year-end copy that committed: its own 基本信息 starts on 1 January of
// its year (an interrupted commit rolls the staged file back to the emptied
// template), and the year before it holds its carry-over rows.
bool committed_year_end_copy(const QString& data_dir, const Leftover& l) {
    const int year = year_of_folder(l.folder);
    if (year <= 0) return false;
    const QString previous = data_dir + QLatin1Char('/') + year_folder(set_name_of_folder(l.folder), year - 1);
    platform::db::Connection staged, before;
    if (!staged.open(QString::fromStdString((l.path / "vnzb.vk").string()), database_password()) ||
        !before.open(previous + QStringLiteral("/vnzb.vk"), database_password()))
        return false;
    platform::text::OleDate first = 0;
    platform::text::ole_from_ymd(year, 1, 1, first);
    int starts = 0, carried = 0;
    {
        Recordset rs(staged);
        if (!rs.open(QStringLiteral("select count(*) as n from 基本信息 where 启用日期=? and 会计期间=?"),
                     {platform::text::ole_to_iso(first), platform::text::ole_to_iso(first)}))
            return false;
        rs.read_int(QStringLiteral("n"), starts);
    }
    {
        Recordset rs(before);
        if (!rs.open(QStringLiteral("select count(*) as n from 明细账 where 摘要='结转下年'"))) return false;
        rs.read_int(QStringLiteral("n"), carried);
    }
    return starts == 1 && carried > 0;
}

}  // namespace

QStringList finish_interrupted_work(const QString& data_dir) {
    const std::vector<Leftover> found = leftovers(data_dir);
    const fs::path dir = to_path(data_dir);
    QStringList handled;
    // A folder moved aside whose replacement never arrived goes back first.
    for (const Leftover& l : found) {
        if (l.tag != kOldTag) continue;
        const fs::path folder = dir / to_path(l.folder);
        if (!present(folder) &&
            ::renameat2(AT_FDCWD, l.path.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) {
            platform::zip::sync_to_disk(dir);
            handled << l.name;
        }
    }
    // A year end that committed before its copy was moved into place.
    for (const Leftover& l : found) {
        if (l.tag != kYearEndCopyTag) continue;
        const fs::path folder = dir / to_path(l.folder);
        if (!present(folder) && committed_year_end_copy(data_dir, l) &&
            ::renameat2(AT_FDCWD, l.path.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) {
            platform::zip::sync_to_disk(dir);
            handled << l.name;
        }
    }
    for (const Leftover& l : found) {
        if (handled.contains(l.name)) continue;
        std::error_code ec;
        fs::remove_all(l.path, ec);
        if (ec) continue;
        if (l.tag == kDeletingTag && !present(dir / to_path(l.folder))) forget_backup_date(l.folder);
        handled << l.name;
    }
    if (!handled.isEmpty()) platform::zip::sync_to_disk(dir);
    return handled;
}

}  // namespace shell
