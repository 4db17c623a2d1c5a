#pragma once
// The accounting program's start and end: the process entry, and the plain
// routines of the shut-down (mnemonic codes, the automatic backup of the open
// year folder, the exit delay) that the main window runs when it closes.
#include <QString>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace shell {

// The process entry: program-wide values in their start state, the main
// window created and shown, the event loop until that window is destroyed.
int program_entry(int argc, char** argv);

// Section 账套备份 of the settings file, as the exit reads it. `folder_key`
// names the year folder whose last-backup date is read.
struct BackupSettings {
    QString path;         // 路径: the folder receiving the archives
    double frequency = 0; // 频率: days between automatic backups
    QString mode;         // 方式: "自动" makes automatic backups
    QString delay;        // 备份延迟时间: milliseconds to wait at exit
    platform::text::OleDate last_backup = 0;
};
BackupSettings read_backup_settings(const QString& folder_key);
// Where archives go when no path is set: the folder 备份 in the user's home.
QString default_backup_path();

// The automatic backup is due when at least `frequency` whole days passed
// since the last one and the mode is "自动".
bool backup_due(const BackupSettings& s, platform::text::OleDate today);
// "<path>[/]<folder>-<yyyymmdd>.zip": the archive lies directly inside `path`.
QString backup_archive_path(const QString& path, const QString& folder, platform::text::OleDate today);

// The automatic backup at exit for the open year folder (g_set_folder_copy)
// while a user is logged in. The last-backup date is written only once the
// archive is whole. The text to show when the backup failed, else empty.
QString automatic_backup_at_exit(platform::text::OleDate today);

// The exit delay in milliseconds: the whole number of 备份延迟时间 while a
// user is logged in, never below 1500.
int exit_delay_ms();

// Writes every account's mnemonic code, all in one transaction.
void recompute_mnemonic_codes(platform::db::Connection& c);

}  // namespace shell
