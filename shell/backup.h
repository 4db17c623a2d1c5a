#pragma once
// Backups of year data sets: the settings of section 账套备份, the archive a
// backup writes, and the checked restore of an archive into a year folder.
//
// A backup packs everything inside Kvdata/data/<folder> into the archive
// named by backup_archive_path, "<backup folder>/<folder>-
// <yyyymmdd>.zip", with entry names relative to the year folder, so the
// database lies at the top of the archive as "vnzb.vk".
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/text/dates.h"

namespace shell {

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

// The automatic backup is due when the mode is "自动" and at least
// `frequency` whole days passed since the last one, or the last one is dated
// after today (a clock that was ahead).
bool backup_due(const BackupSettings& s, platform::text::OleDate today);
// "<path>[/]<folder>-<yyyymmdd>.zip": the archive lies directly inside `path`.
QString backup_archive_path(const QString& path, const QString& folder, platform::text::OleDate today);

// The single settings of section 账套备份. The backup window edits the path,
// the frequency and the mode as soon as they change; the exit reads them.
QString backup_folder_setting();  // 路径: default_backup_path()
void write_backup_folder_setting(const QString& folder);
QString backup_frequency_setting();  // 频率: days between automatic backups, default "2"
void write_backup_frequency_setting(const QString& days);
bool automatic_backup_setting();  // 方式 reads "自动" (the default)
void write_automatic_backup_setting(bool automatic);
// 备份延迟时间: the exit's wait; every run of the backup window resets it to "2000".
void reset_backup_delay_setting();
// The key named by the year folder: the date text of its last backup.
void record_backup_date(const QString& set_folder, platform::text::OleDate day);
// The same, only for a folder that has no date yet.
void record_first_backup_date(const QString& set_folder, platform::text::OleDate day);
// Removes the folder's key (the year data set is gone).
void forget_backup_date(const QString& set_folder);

// The archives kept under numbered names (a restore's replaced books, a
// deleted year) take the first free one of this many.
inline constexpr int kNumberedArchiveNames = 1000;

// %1: the backup folder as set, %2: the year folder it lies in.
inline const QString kBackupFolderInYearRefusal = QStringLiteral(
    "备份文件夹 %1 位于账套文件夹【%2】中，恢复或删除该账套时，其中的备份会随之丢失。请另选一个备份文件夹");
// Why `backup_folder` cannot keep archives (kBackupFolderInYearRefusal):
// it is a year folder ("<set>(<yyyy>)" directly inside Kvdata/data, made
// already or not) or lies inside one, links resolved, the folder's own
// year or another's. A restore replaces a year folder whole and a deletion
// removes it, with whatever archives lie in it. Empty when it may.
QString backup_folder_problem(const QString& backup_folder);

// Packs the year folder into its archive of `day` (replacing one of the same
// name), creating the backup folder when it is missing; a backup folder
// inside a year folder is refused (backup_folder_problem). Only when the archive
// was written whole is the day recorded as the folder's last backup. False,
// with a reason in `error`, otherwise; an older archive of the day stays.
bool back_up_set(const QString& set_folder, const QString& backup_folder, platform::text::OleDate day,
                 QString* error = nullptr);

// %1: the archive's year, %2: the year folder, %3: its year.
inline const QString kOtherYearRefusal = QStringLiteral(
    "所选备份中是 %1 年度的账簿，而【%2】是 %3 年度的账套：另一个年度的账簿不能替换本年度的账簿"
    "（本年度的期初数和凭证会因此丢失）。请选择【%2】自己的备份（文件名形如“%2-年月日.zip”）");
// %1: the archive's company, %2: the year folder, %3: its company.
inline const QString kOtherCompanyQuestion = QStringLiteral(
    "所选备份中是【%1】的账簿，而【%2】是【%3】的账套。恢复后本账套的全部数据将被【%1】的账簿替换。"
    "确实要恢复吗？");
inline const QString kOtherCompanyRefusal =
    QStringLiteral("所选备份中是【%1】的账簿，不是【%2】（【%3】）的，没有恢复");
// %1: what tells the sets apart, %2: the year folder.
inline const QString kOtherSetQuestion = QStringLiteral(
    "所选备份中是另一个账套的账簿（%1），不是【%2】的。恢复后本账套的全部数据将被那个账套的账簿替换。"
    "确实要恢复吗？");
inline const QString kOtherSetRefusal =
    QStringLiteral("所选备份中是另一个账套的账簿（%1），不是【%2】的，没有恢复");
// %1: the later year folders of the set, %2: the year folder.
inline const QString kLaterYearsQuestion = QStringLiteral(
    "本账套以后的年度%1已经存在，其年初余额是上一年度上次结转下年时的期末数，不会随恢复改变。"
    "恢复后须在【%2】重新做12月的期末结账、结转下年（以后各年度也依次重新结转），"
    "以后年度的年初余额才会与恢复的账簿一致。确实要恢复吗？");
inline const QString kLaterYearsRefusal = QStringLiteral(
    "本账套以后的年度%1已经存在，其年初余额不会随【%2】的恢复改变，没有恢复");

// %1: the year before's folder, %2: how many accounts differ, %3: one of
// them, %4: the year folder.
inline const QString kOtherOpeningQuestion = QStringLiteral(
    "所选备份中账簿的年初余额与上一年度【%1】结转下年的期末数不一致（%2个科目，如%3），它可能是另一个账套的账簿。"
    "恢复后【%4】的年初余额将不再接续【%1】的期末数。确实要恢复吗？");
inline const QString kOtherOpeningRefusal = QStringLiteral(
    "所选备份中账簿的年初余额与上一年度【%1】结转下年的期末数不一致（%2个科目，如%3），没有恢复");

// The archive a restore keeps the books it replaces in:
// "<backup folder>[/]<folder>[恢复前]-<yyyymmdd>-<hhmmss>.zip", the moment
// of the restore; "-2", "-3" … before ".zip" when the name is taken (up
// to kNumberedArchiveNames), also when it is taken as the archive is put in
// place, by a step that never replaces anything. Not
// the form of a regular backup, so no backup of the day replaces it, and
// restoring it gives the year back as it was before the restore.
QString replaced_books_archive_path(const QString& backup_folder, const QString& folder, const QDateTime& moment,
                                    int attempt = 1);

// What a restore did with the books it replaced.
struct ReplacedBooks {
    QString kept;             // the archive holding them; empty when none was kept
    bool unreadable = false;  // they could not be read as books (kept as they were all the same)
};
// What the restore's closing message says of them ("" when there were none).
QString replaced_books_words(const ReplacedBooks& replaced);

// Asks the person a Yes/No question (No the default); true on Yes.
using RestoreQuestion = std::function<bool(const QString& question)>;

// Makes the year folder hold exactly the content of `archive`, which must be
// a backup of this program: entries only inside the folder (no absolute path,
// no "..", no link), the database "vnzb.vk" at its top, that database
// opening with the database password, and its books those of the folder's
// year (the year of their open period, 基本信息.会计期间): another year's and
// books without a period are refused (kOtherYearRefusal). The rest goes
// ahead only when `ask` says Yes (no question: refused): another company's
// books (kOtherCompanyQuestion), another set's of the same company
// (kOtherSetQuestion: the archive's name, as a backup or a kept archive
// names it, gives another set, or its books started on another day than the
// year's), else books whose opening figures differ from what the set's year
// before carried forward (kOtherOpeningQuestion), and any restore of a year
// whose later years exist (kLaterYearsQuestion: their opening figures stay
// those of the year's last carry-over). The archive is unpacked and checked
// in a temporary folder beside the year folder (a backup folder where the
// replaced books cannot be kept, backup_folder_problem, is refused before
// the archive is read); `before_swap` then runs (to
// free the database file), the year's books as they stand are packed into
// the backup folder (backup_folder_setting(), replaced_books_archive_path,
// flushed) when they can be read as books, and the checked copy takes the
// year folder's place in one move. On any failure, a keep that cannot be
// written included, the year folder is left as it was, `before_swap` has not
// run when the archive was refused or a question answered No, and `error`
// says why. `replaced` tells what became of the books replaced.
bool restore_set(const QString& archive, const QString& set_folder, const std::function<void()>& before_swap,
                 QString* error = nullptr, const RestoreQuestion& ask = {}, ReplacedBooks* replaced = nullptr);

}  // namespace shell
