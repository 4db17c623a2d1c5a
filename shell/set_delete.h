#pragma once
// Deleting one year data set: its folder is packed into the archive
// "<folder>[已删除].zip" in the backup folder and removed only once that
// archive is whole. The login window runs it (登陆::delete_year_double_clicked)
// for the supervisor of the chosen year.
#include <QString>

namespace shell {

// <backup folder>[/]<folder>[已删除].zip
QString deleted_archive_path(const QString& backup_folder, const QString& folder);

enum class YearDeletion {
    deleted,
    odd_folder,           // not one plain folder inside Kvdata/data: nothing touched
    archive_not_written,  // the archive could not be written: the folder stays
    folder_not_removed,   // archived, but the folder could not be removed (wholly)
    held_elsewhere,       // the year's hold refused (another program has the year open): nothing touched
};
// Archives, then removes Kvdata/data/<folder>, then deletes its last-backup
// date (settings 账套备份, key = the folder). No connection may hold its database,
// and refused unless the year's hold is had (shell::ProgramHold: another
// program has the year open, or this one lost it); `hold_refusal` then
// takes the hold's words.
YearDeletion delete_year_data_set(const QString& folder, const QString& backup_folder,
                                  QString* hold_refusal = nullptr);

// The message for a deletion that did not complete; `hold_refusal`, the
// hold's words of a held_elsewhere.
QString year_deletion_failure_text(YearDeletion result, const QString& folder, const QString& backup_folder,
                                   const QString& hold_refusal = {});

}  // namespace shell
