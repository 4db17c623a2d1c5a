#pragma once
// Work on year folders that a kill or a power cut can interrupt, and how the
// next start of the program finishes or undoes it.
//
// Every step that replaces, removes or makes a year folder Kvdata/data/<X>
// works on hidden siblings named ".<X>.<tag>-<12 hex digits>"
// (platform/zip/staging.h) and changes <X> itself only by a single rename,
// so <X> is always either missing or a complete folder. The tag says what a
// leftover sibling holds:
//
//   restore   a restore's staging folder: the unpacked archive before the
//             swap, or the set's old content after the swap exchanged the
//             two. Either way the restore never reported success, or <X>
//             already holds the new content: removed.
//   discard   content already replaced, being removed: removed.
//   old       the old content of <X> moved aside by a two-step swap (file
//             systems without the exchange, and earlier versions): put back
//             as <X> when <X> is missing, removed when <X> holds a year's
//             books (the swap was done), kept otherwise.
//   deleting  a year being deleted (its archive was already written whole):
//             removed, and its last-backup date forgotten when <X> is gone.
//   copy      the next year's folder being made at year end, before it is
//             renamed into place. When <X> is missing, the copy committed
//             (its own start date is 1 January of its year) and the year
//             before <X> is carried forward, the year end died between its
//             commit and the move: the copy is moved into place as <X>.
//             Otherwise it is a failed attempt: removed, so the closing
//             makes it again. A committed copy whose place holds anything
//             but a year's books, and a copy whose files cannot be read,
//             stay.
//   new       a new account set being made, before it is renamed into
//             place. When its database holds the set's 基本信息 row and its
//             supervisor (the one transaction that writes them committed)
//             and <X> is missing, only the naming was left: it is moved
//             into place as <X>. Otherwise removed: it holds nothing but
//             the template and what the person typed, and 新建 makes it
//             again.
//
// "Missing" counts an empty folder <X> too: the claim of a move to a free
// name (platform::zip::move_to_free_name, on file systems whose rename takes
// no flags) killed between its two steps. Books that should be put back as
// <X> but cannot be (the move refused) are never removed: they stay where
// they are, with a restore's copy of the same year beside them, and the
// start tells the person, naming the folders.
//   part      a file being written under a temporary name: removed when
//             its writer is gone, as the clean-up of abandoned files tells
//             it (platform::zip::remove_abandoned_file: the file's own lock
//             taken). A living writer's stays, whatever year its name seems
//             to belong to (a backup folder set to the data folder puts
//             ".<folder>-<date>.zip.part-…" there).
//
// Names that do not follow this pattern are left alone.
//
// Inside the year folders: a transaction over two data sets (the year end)
// commits through a super-journal "<db>-mj<9 hex digits>" that the journals
// of both files name until the commit. A kill before any journal named it
// leaves one that SQLite never removes; so does a kill after a journal named
// it but before that journal's header was written (the journal begins with
// zero bytes and is not hot). The start opens the data sets whose hot
// journals name a super-journal (SQLite rolls them back and removes it), then
// removes a super-journal that no hot journal names, together with the
// journals in Kvdata/data that name it without being hot. One still named by
// a hot journal it could not roll back (a file outside Kvdata/data is never
// opened) stays: without it that journal would no longer count as hot.
#include <QString>
#include <QStringList>

namespace shell {

inline constexpr const char* kRestoreTag = "restore";
inline constexpr const char* kDiscardTag = "discard";
inline constexpr const char* kOldTag = "old";
inline constexpr const char* kDeletingTag = "deleting";
inline constexpr const char* kYearEndCopyTag = "copy";
inline constexpr const char* kNewSetTag = "new";
inline constexpr const char* kPartTag = "part";

// %1: the year folder, %2: the work ("恢复", "年末结账"), %3: the leftover,
// %4: why it could not be put back, %5: the year folder's path.
inline const QString kLeftoverKeptMessage = QStringLiteral(
    "【%1】上次没有做完的%2留下了账簿文件夹 %3，本系统没能把它放回原处（%4），已原样保留，没有删除任何数据。"
    "请退出本系统后把它改名为 %5（那里如有别的文件或文件夹，先把它移走），或请技术人员处理。");
// %1: the year folder, %2: the restore's copy.
inline const QString kRestoreCopyKeptMessage =
    QStringLiteral("【%1】恢复到一半的备份副本 %2 也原样保留着。");

// Finishes or undoes what an interrupted restore, year deletion or year-end
// copy left in `data_dir` (Kvdata/data), as described above. Runs at start-up,
// before the selection window lists the sets; the years another running
// program holds are left to it. The names of the leftovers it handled; in
// `kept`, what it left in place and why, in words for the person.
QStringList finish_interrupted_work(const QString& data_dir, QStringList* kept = nullptr);

}  // namespace shell
