#include "shell/set_delete.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "platform/zip/staging.h"
#include "platform/zip/zip.h"
#include "shell/account_sets.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/interrupted_work.h"
#include "shell/set_hold.h"
#include "shell/settings.h"

namespace shell {

QString deleted_archive_path(const QString& backup_folder, const QString& folder, int attempt) {
    return backup_folder + (backup_folder.endsWith('/') ? QString() : QStringLiteral("/")) + folder +
           QStringLiteral("[已删除]") + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString()) +
           QStringLiteral(".zip");
}

YearDeletion delete_year_data_set(const QString& folder, const QString& backup_folder, QString* refusal,
                                  QString* archive) {
    // The name comes from a list of folders, but a recursive delete must never
    // reach beyond the one folder: no separators, no "..", no link.
    const QFileInfo info(data_folder_path() + folder);
    if (!is_plain_folder_name(folder) || !info.isDir() || info.isSymLink()) return YearDeletion::odd_folder;
    const std::filesystem::path path = QFile::encodeName(info.absoluteFilePath()).toStdString();
    ProgramHold hold(folder);
    if (!hold.ok()) {
        if (refusal) *refusal = hold.refusal();
        return YearDeletion::held_elsewhere;
    }
    // An archive inside this year folder would be removed with it, one
    // inside another year's with that year when it is restored or deleted.
    if (const QString problem = backup_folder_problem(backup_folder); !problem.isEmpty()) {
        if (refusal) *refusal = problem;
        return YearDeletion::backup_folder_refused;
    }

    const auto name = [&](int attempt) {
        return std::filesystem::path(QFile::encodeName(deleted_archive_path(backup_folder, folder, attempt)).toStdString());
    };
    platform::zip::make_folders(name(1).parent_path());
    // An archive of an earlier deletion of a year of this name is kept.
    const auto written = platform::zip::compress_folder_new(path, name, kNumberedArchiveNames);
    if (!written) return YearDeletion::archive_not_written;
    if (archive) *archive = QFile::decodeName(written->c_str());

    // Moved aside in one step before its content goes: a kill part way leaves
    // no half-emptied year under the set's name, and the next start finishes
    // the removal (shell/interrupted_work.h).
    if (!platform::zip::discard_folder(path, kDeletingTag, nullptr)) return YearDeletion::folder_not_removed;
    forget_backup_date(folder);
    return YearDeletion::deleted;
}

QString year_deletion_failure_text(YearDeletion result, const QString& folder, const QString& backup_folder,
                                   const QString& refusal, const QString& archive) {
    switch (result) {
    case YearDeletion::odd_folder:
        return QStringLiteral("【") + folder + QStringLiteral("】不是套账文件夹，没有删除任何数据！");
    case YearDeletion::archive_not_written:
        return QStringLiteral("无法写入备份文件") + deleted_archive_path(backup_folder, folder) +
               QStringLiteral("，【") + folder + QStringLiteral("】的账簿数据没有删除！");
    case YearDeletion::folder_not_removed:
        return QStringLiteral("【") + folder + QStringLiteral("】的账簿数据已备份到") +
               (archive.isEmpty() ? deleted_archive_path(backup_folder, folder) : archive) +
               QStringLiteral("，但文件夹没能完全删除！");
    case YearDeletion::held_elsewhere:
        return (refusal.isEmpty() ? kSetHeldElsewhereMessage : refusal) + QStringLiteral("【") + folder +
               QStringLiteral("】的账簿数据没有删除！");
    case YearDeletion::backup_folder_refused:
        return (refusal.isEmpty() ? backup_folder_problem(backup_folder) : refusal) + QStringLiteral("。【") +
               folder + QStringLiteral("】的账簿数据没有删除！");
    case YearDeletion::deleted:
        break;
    }
    return {};
}

QString year_deleted_text(const QString& folder, const QString& archive) {
    return QStringLiteral("【") + folder + QStringLiteral("】已删除，其账簿数据已备份到") + archive +
           QStringLiteral("。");
}

}  // namespace shell
