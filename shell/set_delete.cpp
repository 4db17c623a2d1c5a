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

QString deleted_archive_path(const QString& backup_folder, const QString& folder) {
    return backup_folder + (backup_folder.endsWith('/') ? QString() : QStringLiteral("/")) + folder +
           QStringLiteral("[已删除].zip");
}

YearDeletion delete_year_data_set(const QString& folder, const QString& backup_folder, QString* hold_refusal) {
    // The name comes from a list of folders, but a recursive delete must never
    // reach beyond the one folder: no separators, no "..", no link.
    const QFileInfo info(data_folder_path() + folder);
    if (!is_plain_folder_name(folder) || !info.isDir() || info.isSymLink()) return YearDeletion::odd_folder;
    const std::filesystem::path path = QFile::encodeName(info.absoluteFilePath()).toStdString();
    ProgramHold hold(folder);
    if (!hold.ok()) {
        if (hold_refusal) *hold_refusal = hold.refusal();
        return YearDeletion::held_elsewhere;
    }

    const QString archive = deleted_archive_path(backup_folder, folder);
    const QString archive_folder = QFileInfo(archive).absolutePath();
    platform::zip::make_folders(QFile::encodeName(archive_folder).toStdString());
    // An archive inside the year folder would be removed with it.
    if ((QFileInfo(archive_folder).canonicalFilePath() + u'/').startsWith(info.canonicalFilePath() + u'/') ||
        !platform::zip::compress_folder(path, QFile::encodeName(archive).toStdString()))
        return YearDeletion::archive_not_written;

    // Moved aside in one step before its content goes: a kill part way leaves
    // no half-emptied year under the set's name, and the next start finishes
    // the removal (shell/interrupted_work.h).
    if (!platform::zip::discard_folder(path, kDeletingTag, nullptr)) return YearDeletion::folder_not_removed;
    forget_backup_date(folder);
    return YearDeletion::deleted;
}

QString year_deletion_failure_text(YearDeletion result, const QString& folder, const QString& backup_folder,
                                   const QString& hold_refusal) {
    switch (result) {
    case YearDeletion::odd_folder:
        return QStringLiteral("【") + folder + QStringLiteral("】不是套账文件夹，没有删除任何数据！");
    case YearDeletion::archive_not_written:
        return QStringLiteral("无法写入备份文件") + deleted_archive_path(backup_folder, folder) +
               QStringLiteral("，【") + folder + QStringLiteral("】的账簿数据没有删除！");
    case YearDeletion::folder_not_removed:
        return QStringLiteral("【") + folder + QStringLiteral("】的账簿数据已备份到") +
               deleted_archive_path(backup_folder, folder) + QStringLiteral("，但文件夹没能完全删除！");
    case YearDeletion::held_elsewhere:
        return (hold_refusal.isEmpty() ? kSetHeldElsewhereMessage : hold_refusal) + QStringLiteral("【") + folder +
               QStringLiteral("】的账簿数据没有删除！");
    case YearDeletion::deleted:
        break;
    }
    return {};
}

}  // namespace shell
