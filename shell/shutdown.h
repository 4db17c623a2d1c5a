#pragma once
// The plain routines of the accounting program's shut-down that the main
// window runs when it closes: the mnemonic codes, the automatic backup of the
// open year folder and the exit delay. After the backup the window lets go
// of the year's hold (shell::release_login_set).
#include <QString>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace shell {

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
