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
