#pragma once
// Deleting one year data set: its folder is packed into the archive
// "<folder>[已删除].zip" (or the first free of "<folder>[已删除]-2.zip" …)
// in the backup folder and removed only once that archive is whole. The login window runs it (登陆::delete_year_double_clicked)
// for the supervisor of the chosen year.
#include <QString>

namespace shell {

// <backup folder>[/]<folder>[已删除].zip; "-2", "-3" … before ".zip" for
// the later attempts, as a restore's kept archives are numbered.
QString deleted_archive_path(const QString& backup_folder, const QString& folder, int attempt = 1);

enum class YearDeletion {
    deleted,
    odd_folder,           // not one plain folder inside Kvdata/data: nothing touched
    archive_not_written,  // the archive could not be written: the folder stays
    folder_not_removed,   // archived, but the folder could not be removed (wholly)
    held_elsewhere,       // the year's hold refused (another program has the year open): nothing touched
    backup_folder_refused,  // the backup folder lies in a year folder (shell::backup_folder_problem): nothing touched
};
// Archives, then removes Kvdata/data/<folder>, then deletes its last-backup
// date (settings 账套备份, key = the folder). No connection may hold its database,
// and refused unless the year's hold is had (shell::ProgramHold: another
// program has the year open, or this one lost it) and the backup folder
// lies in no year folder; `refusal` then takes the hold's or the backup
// folder's words. The archive takes the first name of deleted_archive_path
// that nothing has, by a step that never replaces anything, so an archive
// of an earlier deletion of a year of that name stays; `archive` takes the
// name it got.
YearDeletion delete_year_data_set(const QString& folder, const QString& backup_folder, QString* refusal = nullptr,
                                  QString* archive = nullptr);

// The message for a deletion that did not complete; `refusal`, the words of
// a held_elsewhere or backup_folder_refused, `archive` the archive written.
QString year_deletion_failure_text(YearDeletion result, const QString& folder, const QString& backup_folder,
                                   const QString& refusal = {}, const QString& archive = {});
// The message for a deletion that completed, naming the archive written.
QString year_deleted_text(const QString& folder, const QString& archive);

}  // namespace shell
