#pragma once
// The files SQLite keeps beside a database: its rollback journal
// "<db>-journal", "<db>-wal" and "<db>-shm", and the super-journal
// "<db>-mj<9 hex digits>" of a transaction over several databases.
//
// A rollback journal may end with the path of a super-journal. When SQLite
// rolls such a journal back it reads the file at that path as a list of
// journals and then deletes it, whatever it is. A journal that came with a
// file from outside (a backup, a table file) could so name any file the
// program may delete. Two guards stand against it:
//
// - before a file from outside is first opened, side_file_problem() looks at
//   the journal beside it: one that would be rolled back and names a
//   super-journal is refused; one that would not be rolled back is harmless
//   to SQLite as it stands but not to a later transaction that writes over
//   its start, so it is removed;
// - every connection of the program opens its file through guarded_vfs(),
//   which deletes nothing but side files of an existing database.
//
// A journal without a super-journal (an interrupted change of one file) is
// rolled back as SQLite always does.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::db {

// The name of the VFS every connection of the program uses: the system's,
// except that it deletes only "<db>-journal", "<db>-wal", "<db>-shm" and
// "<db>-mj<9 hex digits>" where <db> is an existing file (SQLite deletes
// nothing else). Registered, and made the default, on first use.
const char* guarded_vfs();

// Why the flush of a journal's folder after its removal (the commit, at
// synchronous=EXTRA) failed when a commit on this thread last failed with
// SQLITE_IOERR_DIR_FSYNC: the system's error number, which SQLite does not
// keep. The flush takes a file system's answer that it flushes no folders
// (EINVAL) as done, as every folder flush of the program does
// (platform::zip::sync_folder).
int journal_folder_flush_error();

// The super-journal a rollback journal names at its end, when it names one
// (the bytes up to the first NUL; SQLite may ignore a name whose checksum is
// wrong, this counts it all the same). Nothing when the file is missing,
// unreadable, no regular file or ends otherwise; it is opened without
// blocking, so a FIFO or a terminal in its place holds nobody.
std::optional<QByteArray> super_journal_named(const QString& journal);

// Whether SQLite would roll the journal back on the next open of its
// database: it is not empty and does not begin with a zero byte. A journal
// whose header was never written (the first bytes stay zero until the
// records are synced) is not, nor is anything but a regular file.
bool journal_is_hot(const QString& journal);

// Why the database file at `database`, which comes from outside, may not be
// opened because of the journal beside it, or the empty text when it may.
// A journal that names a super-journal and is not hot is removed here.
QString side_file_problem(const QString& database);

}  // namespace platform::db
