#include "shell/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/failure_words.h"
#include "platform/db/outside_file.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"
#include "platform/zip/zip.h"
#include "shell/account_sets.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/login_context.h"
#include "shell/set_hold.h"
#include "shell/settings.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

const QString kSection = QStringLiteral("账套备份");
const QString kFolderKey = QStringLiteral("路径");
const QString kFrequencyKey = QStringLiteral("频率");
const QString kModeKey = QStringLiteral("方式");
const QString kDelayKey = QStringLiteral("备份延迟时间");
const QString kAutomatic = QStringLiteral("自动");
const QString kDatabaseFile = QStringLiteral("vnzb.vk");
// The longest account name a question shows.
constexpr int kMaxShownAccountName = 40;

fs::path to_path(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

bool fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

bool fail(QString* error, const QString& what, const std::string& why) {
    return fail(error, what + QStringLiteral("（") + QString::fromStdString(why) + QStringLiteral("）"));
}

// A year folder name never leads out of Kvdata/data nor names the data folder
// itself: an empty name would make a backup pack, and a restore replace,
// every account set at once.
bool valid_set_folder(const QString& set_folder) {
    return !set_folder.isEmpty() && set_folder != QStringLiteral(".") && set_folder != QStringLiteral("..") &&
           !set_folder.contains(u'/');
}

// The archive's entries are all safe to unpack and hold the database where a
// backup puts it.
bool is_set_backup(const fs::path& archive, QString* error) {
    std::string why;
    const auto entries = platform::zip::inspect(archive, &why);
    if (!entries) return fail(error, QStringLiteral("所选文件不能作为账套备份恢复"), why);
    const std::string database = kDatabaseFile.toStdString();
    for (const platform::zip::Entry& e : *entries)
        if (!e.is_dir && e.name == database) return true;
    return fail(error, QStringLiteral("所选文件不是账套备份：其中没有账套数据库 ") + kDatabaseFile);
}

// "<set>(<yyyy>)": the name of a year folder.
bool is_year_folder_name(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^[^.].*\\(\\d{4}\\)$"));
    return form.match(name).hasMatch();
}

// Whether `path` is `folder` or lies inside it (both absolute, normalised).
bool at_or_under(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

QString backup_folder_problem(const QString& backup_folder) {
    std::error_code ec;
    // Links resolved, as far as the folder exists; what is still to be made
    // is taken as written.
    const fs::path backups = fs::weakly_canonical(fs::absolute(to_path(backup_folder), ec), ec);
    if (ec) return {};
    const fs::path data = fs::weakly_canonical(fs::absolute(to_path(data_folder_path()), ec), ec);
    QString year;
    if (!ec && at_or_under(backups, data)) {
        // The step inside the data folder: a year folder by its name, made or not.
        const fs::path rel = backups.lexically_relative(data);
        if (const QString first = QFile::decodeName(rel.begin()->c_str()); is_year_folder_name(first)) year = first;
    }
    // A year folder may be a link to a folder elsewhere.
    for (const QString& folder : year_folders()) {
        if (!year.isEmpty()) break;
        if (!is_year_folder_name(folder)) continue;
        const fs::path real = fs::canonical(to_path(set_folder_path(folder)), ec);
        if (!ec && at_or_under(backups, real)) year = folder;
    }
    return year.isEmpty() ? QString() : kBackupFolderInYearRefusal.arg(backup_folder, year);
}

QString default_backup_path() { return QDir::homePath() + QStringLiteral("/备份/"); }

BackupSettings read_backup_settings(const QString& folder_key) {
    BackupSettings s;
    s.path = backup_folder_setting();
    s.frequency = platform::text::leading_number(backup_frequency_setting());
    s.mode = read_setting(kSection, kModeKey, kAutomatic);
    s.delay = read_setting(kSection, kDelayKey, QStringLiteral("2000"));
    // A date that does not read as one counts as the default: long ago.
    if (!platform::text::date_text_to_ole(read_setting(kSection, folder_key, QStringLiteral("2014年10月7日")),
                                          s.last_backup))
        platform::text::ole_from_ymd(2014, 10, 7, s.last_backup);
    return s;
}

bool backup_due(const BackupSettings& s, platform::text::OleDate today) {
    const double days = std::floor(today) - std::floor(s.last_backup);
    // A last backup "after today" was stamped by a clock once ahead: waiting
    // for that day would stop the backups for as long.
    return (days < 0 || days - s.frequency >= -platform::text::kAmountTolerance) && s.mode == kAutomatic;
}

QString backup_archive_path(const QString& path, const QString& folder, platform::text::OleDate today) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(today, y, m, d);
    const QString stamp = QStringLiteral("%1%2%3").arg(y, 4, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
    return path + (path.endsWith('/') ? QString() : QStringLiteral("/")) + folder + '-' + stamp +
           QStringLiteral(".zip");
}

QString replaced_books_archive_path(const QString& backup_folder, const QString& folder, const QDateTime& moment,
                                    int attempt) {
    return backup_folder + (backup_folder.endsWith('/') ? QString() : QStringLiteral("/")) + folder +
           QStringLiteral("[恢复前]-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString()) + QStringLiteral(".zip");
}

QString replaced_books_words(const ReplacedBooks& replaced) {
    if (replaced.kept.isEmpty()) return {};
    // Damaged books are kept byte for byte, but no restore takes them back.
    if (replaced.unreadable)
        return QStringLiteral("恢复前的账簿已损坏、无法读出，已原样保存为 %1（不能再恢复，可留待修复）。")
            .arg(replaced.kept);
    return QStringLiteral("恢复前的账簿已保存为 %1，恢复这个文件即可撤销这次恢复。").arg(replaced.kept);
}

QString backup_folder_setting() {
    return read_setting(kSection, kFolderKey, default_backup_path());
}
void write_backup_folder_setting(const QString& folder) { write_setting(kSection, kFolderKey, folder); }

QString backup_frequency_setting() { return read_setting(kSection, kFrequencyKey, QStringLiteral("2")); }
void write_backup_frequency_setting(const QString& days) { write_setting(kSection, kFrequencyKey, days); }

bool automatic_backup_setting() { return read_setting(kSection, kModeKey, kAutomatic) == kAutomatic; }
void write_automatic_backup_setting(bool automatic) {
    write_setting(kSection, kModeKey, automatic ? kAutomatic : QStringLiteral("手动"));
}

void reset_backup_delay_setting() { write_setting(kSection, kDelayKey, QStringLiteral("2000")); }

void record_backup_date(const QString& set_folder, platform::text::OleDate day) {
    write_setting(kSection, set_folder, platform::text::ole_to_date_text(day));
}

void record_first_backup_date(const QString& set_folder, platform::text::OleDate day) {
    if (read_setting(kSection, set_folder).isEmpty()) record_backup_date(set_folder, day);
}

void forget_backup_date(const QString& set_folder) { delete_setting(kSection, set_folder); }

bool back_up_set(const QString& set_folder, const QString& backup_folder, platform::text::OleDate day,
                 QString* error) {
    if (!valid_set_folder(set_folder)) return fail(error, QStringLiteral("没有打开的账套"));
    if (const QString problem = backup_folder_problem(backup_folder); !problem.isEmpty()) return fail(error, problem);
    const QString archive = backup_archive_path(backup_folder, set_folder, day);
    platform::zip::make_folders(to_path(backup_folder));
    // A file another program is writing would be packed half-changed.
    ProgramHold hold(set_folder);
    if (!hold.ok()) return fail(error, hold.refusal());
    std::string why;
    if (!platform::zip::compress_folder(to_path(set_folder_path(set_folder)), to_path(archive), &why)) {
        // A full disk or a folder that may not be written, said in words.
        const QString words = platform::db::folder_write_problem(
            QFileInfo(archive).absolutePath(), QFileInfo(year_database_path(set_folder)).size());
        return fail(error, QStringLiteral("未能写入 ") + archive + (words.isEmpty() ? QString() : QStringLiteral("：") + words),
                    why);
    }
    record_backup_date(set_folder, day);
    return true;
}

namespace {

// The temporary copy of a restore goes unless it took the year folder's
// place, whichever way the restore ends.
struct RemovedUnlessSwapped {
    fs::path copy;
    bool swapped = false;
    ~RemovedUnlessSwapped() {
        std::error_code ec;
        if (!swapped && !copy.empty()) fs::remove_all(copy, ec);
    }
};

// Whose books a database holds, and of which year: 基本信息's company, the
// year of its period (0 without one: such books open in no month of any
// year) and the set's start date (启用日期, that of the set's first year,
// 1 January in the years a year end made).
struct BooksIdentity {
    bool read = false;
    QString company;
    int year = 0;
    platform::text::OleDate start = 0;
};

BooksIdentity identity_of(platform::db::Connection& c) {
    BooksIdentity id;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 单位名称, 会计期间, 启用日期 from 基本信息")) || rs.eof()) return id;
    platform::text::OleDate day = 0;
    int y = 0, m = 0, d = 0;
    if (rs.read_date(QStringLiteral("会计期间"), day) && day > 0) {
        platform::text::ymd_from_ole(day, y, m, d);
        id.year = y;
    }
    if (!rs.read_date(QStringLiteral("启用日期"), id.start) || id.start < 0) id.start = 0;
    rs.read_text(QStringLiteral("单位名称"), id.company);
    id.company = id.company.trimmed();
    id.read = true;
    return id;
}

// The year's books as they stand, read-only; nothing when they cannot be
// read (a damaged file is what a restore is for).
BooksIdentity identity_of_year(const QString& set_folder) {
    platform::db::Connection c;
    if (!c.open(year_database_path(set_folder), database_password(), platform::db::OpenMode::ReadOnly)) return {};
    return identity_of(c);
}

// A name from the archive's books as the messages show it: an archive from
// elsewhere may hold any text there, so it is cut to `longest` characters
// (a company's: the longest name a set takes) and shown on one line.
QString shown_company(const QString& name, int longest = kMaxCompanyNameLength) {
    QString shown = name.left(longest);
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control) c = u' ';
    return shown.size() < name.size() ? shown + QStringLiteral("…") : shown;
}

// The year folder an archive was backed up from, as a backup names it
// ("<folder>-<yyyymmdd>.zip") or a restore the books it replaced
// (replaced_books_archive_path); empty when the file is named otherwise.
QString folder_of_archive_name(const QString& archive) {
    static const QRegularExpression form(
        QStringLiteral("^(.+\\(\\d{4}\\))(?:-\\d{8}|\\[恢复前\\]-\\d{8}-\\d{6}(?:-\\d+)?)\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QFileInfo(archive).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}

// What shows the archive's books to be another set's than the year's, of the
// same company: the set its name gives, or a start date of the books other
// than the year's. Empty when nothing tells them apart.
QString other_set_sign(const QString& archive, const QString& set_folder, const BooksIdentity& from,
                       const BooksIdentity& here) {
    const QString named = folder_of_archive_name(archive);
    if (!named.isEmpty() && set_name_of_folder(named) != set_name_of_folder(set_folder))
        return QStringLiteral("备份文件名表明它是账套【%1】的").arg(shown_company(set_name_of_folder(named)));
    if (here.read && here.start > 0 && from.start > 0 && std::floor(here.start) != std::floor(from.start))
        return QStringLiteral("其启用日期是%1，本账套的是%2")
            .arg(platform::text::ole_to_date_text(from.start), platform::text::ole_to_date_text(here.start));
    return {};
}

// The set's year folders after this one ("<set>(<yyyy>)" of a later year),
// oldest first: their opening figures come from the years before them.
QStringList later_year_folders(const QString& set_folder) {
    const int year = year_of_folder(set_folder);
    const QString set = set_name_of_folder(set_folder);
    QStringList later;
    if (year <= 0) return later;
    for (const QString& folder : year_folders()) {
        const int y = year_of_folder(folder);
        if (y > year && folder == year_folder(set, y)) later << folder;
    }
    return later;
}

// The set's year folder before this one, when it exists; else empty.
QString year_before_folder(const QString& set_folder) {
    const int year = year_of_folder(set_folder);
    if (year <= 1) return {};
    const QString before = year_folder(set_name_of_folder(set_folder), year - 1);
    return year_folder_exists(before) ? before : QString();
}

// The folders as a question names them: up to three by name, more as the
// first to the last with their count.
QString named_folders(const QStringList& folders) {
    const auto named = [](const QString& folder) { return QStringLiteral("【") + folder + QStringLiteral("】"); };
    if (folders.size() > 3)
        return named(folders.first()) + QStringLiteral("至") + named(folders.last()) +
               QStringLiteral("（共%1个年度）").arg(folders.size());
    QStringList shown;
    for (const QString& folder : folders) shown << named(folder);
    return shown.join(QStringLiteral("、"));
}

// Whether the archive's books may take the year folder's place: the same
// year always (another year's books under this year's name lose it);
// another company's or another set's, books whose opening figures do not
// follow the year before's carry-over (another set's of the same company and
// start, named like the year's own backups or named anyhow), and any restore
// of a year whose later years exist (their opening figures do not follow
// it), only when the person says so.
bool books_fit_the_year(platform::db::Connection& archived, const QString& archive, const QString& set_folder,
                        const RestoreQuestion& ask, QString* error) {
    const BooksIdentity from = identity_of(archived);
    if (!from.read || from.year <= 0)
        return fail(error, QStringLiteral("无法读出所选备份中账簿的年度，它不能作为【") + set_folder +
                               QStringLiteral("】的备份恢复"));
    const int year = year_of_folder(set_folder);
    if (year > 0 && from.year != year)
        return fail(error, kOtherYearRefusal.arg(from.year).arg(set_folder).arg(year));
    const BooksIdentity here = identity_of_year(set_folder);
    if (here.read && from.company != here.company) {
        const QString theirs = shown_company(from.company), ours = shown_company(here.company);
        if (!(ask && ask(kOtherCompanyQuestion.arg(theirs, set_folder, ours))))
            return fail(error, kOtherCompanyRefusal.arg(theirs, set_folder, ours));
    } else if (const QString sign = other_set_sign(archive, set_folder, from, here); !sign.isEmpty()) {
        if (!(ask && ask(kOtherSetQuestion.arg(sign, set_folder))))
            return fail(error, kOtherSetRefusal.arg(sign, set_folder));
    } else if (const QString before = year_before_folder(set_folder); !before.isEmpty()) {
        const CarriedComparison opening = compare_opening_with_carried(archived, before);
        if (opening.read && opening.carried && !opening.differing.isEmpty()) {
            // An account's name is cut like a company's: the archive may hold any text there.
            const QString count = QString::number(opening.differing.size());
            const QString one = shown_company(opening.differing.first(), kMaxShownAccountName);
            if (!(ask && ask(kOtherOpeningQuestion.arg(before, count, one, set_folder))))
                return fail(error, kOtherOpeningRefusal.arg(before, count, one));
        }
    }
    if (const QStringList later = later_year_folders(set_folder); !later.isEmpty()) {
        const QString named = named_folders(later);
        if (!(ask && ask(kLaterYearsQuestion.arg(named, set_folder))))
            return fail(error, kLaterYearsRefusal.arg(named, set_folder));
    }
    return true;
}

// Packs the year's books as they stand into a kept archive in the backup
// folder, flushed, before a restore replaces them. Books that cannot be read
// are kept too, byte for byte (a damaged year is what a restore is for, but
// what is left of it may still be worth repairing); only a year folder that
// is not there keeps nothing. False, with the reason, when the archive could
// not be written: the restore must not go on.
bool keep_replaced_books(const QString& set_folder, const QString& backups, ReplacedBooks& replaced,
                         QString* error) {
    const fs::path folder = to_path(set_folder_path(set_folder));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return true;
    replaced.unreadable = !identity_of_year(set_folder).read;
    platform::zip::make_folders(to_path(backups));
    const QDateTime moment = platform::text::now();
    const auto name = [&](int attempt) {
        return to_path(replaced_books_archive_path(backups, set_folder, moment, attempt));
    };
    // A free name, taken by a step that never replaces: an archive kept
    // before, or by another installation sharing the folder in the same
    // second, is never replaced.
    std::string why;
    bool all_taken = false;
    const auto kept = platform::zip::compress_folder_new(folder, name, kNumberedArchiveNames, &why, &all_taken);
    if (all_taken)
        return fail(error, QStringLiteral("未能保存恢复前的账簿：备份文件夹 ") + backups +
                               QStringLiteral(" 中同一时刻的存档已有太多"));
    if (!kept) {
        const QString first = QFile::decodeName(name(1).c_str());
        const QString words = platform::db::folder_write_problem(QFileInfo(first).absolutePath(),
                                                                 QFileInfo(year_database_path(set_folder)).size());
        return fail(error,
                    QStringLiteral("未能把恢复前的账簿保存为 ") + first +
                        (words.isEmpty() ? QString() : QStringLiteral("：") + words),
                    why);
    }
    replaced.kept = QFile::decodeName(kept->c_str());
    return true;
}

bool restore_checked(const QString& archive, const QString& set_folder, const std::function<void()>& before_swap,
                     const RestoreQuestion& ask, ReplacedBooks& replaced, QString* error) {
    if (!valid_set_folder(set_folder)) return fail(error, QStringLiteral("没有打开的账套"));
    // Where the books replaced cannot be kept, nothing is read, asked or closed.
    const QString backups = backup_folder_setting();
    if (const QString problem = backup_folder_problem(backups); !problem.isEmpty()) return fail(error, problem);
    const fs::path source = to_path(archive);
    if (!is_set_backup(source, error)) return false;

    const fs::path target = to_path(set_folder_path(set_folder));
    platform::zip::make_folders(target.parent_path());
    RemovedUnlessSwapped guard{platform::zip::create_sibling(target, "restore", true)};
    const fs::path& copy = guard.copy;
    if (copy.empty()) return fail(error, QStringLiteral("无法建立临时文件夹"), target.parent_path().string());

    bool ok = false;
    std::string why;
    const QString database = QFile::decodeName((copy / kDatabaseFile.toStdString()).c_str());
    if (!platform::zip::unpack_into(source, copy, &why)) {
        fail(error, QStringLiteral("所选文件未能完整解压"), why);
    } else if (const QString problem = platform::db::outside_database_problem(database, template_database_path());
               !problem.isEmpty()) {
        fail(error, QStringLiteral("其中的账套数据库不是本系统的账套，无法打开（") + problem + QStringLiteral("）"));
    } else {
        platform::db::Connection check;
        if (!check.open(database, database_password())) {
            fail(error, QStringLiteral("其中的账套数据库无法打开（密码不符或文件已损坏）"));
        } else if (!books_fit_the_year(check, archive, set_folder, ask, error)) {
            check.close();
        } else {
            check.close();
            // Whoever could open the year's books opens the restored ones.
            if (!give_year_database_permissions(database, set_folder))
                return fail(error, QStringLiteral("无法设置账套文件的权限"), platform::text::system_words_utf8(errno));
            if (before_swap) before_swap();
            // The books replaced are kept first: no restore discards them.
            ok = keep_replaced_books(set_folder, backups, replaced, error) &&
                 (platform::zip::replace_folder(copy, target, &why) ||
                  fail(error, QStringLiteral("无法替换账套文件夹"), why));
        }
    }
    guard.swapped = ok;
    return ok;
}

}  // namespace

bool restore_set(const QString& archive, const QString& set_folder, const std::function<void()>& before_swap,
                 QString* error, const RestoreQuestion& ask, ReplacedBooks* replaced) {
    ReplacedBooks unused;
    ReplacedBooks& told = replaced ? *replaced : unused;
    told = {};
    // Another program working on the year would go on writing into the old
    // file once it is replaced. The hold stays this program's until the
    // restore is done, even when before_swap logs out of the set.
    ProgramHold hold(set_folder);
    if (!hold.ok()) return fail(error, hold.refusal());
    // A hostile archive may ask for more than there is; that is a refusal
    // like any other, never an exception out of the restore.
    try {
        return restore_checked(archive, set_folder, before_swap, ask, told, error);
    } catch (const std::bad_alloc&) {
        return fail(error, QStringLiteral("所选文件不能作为账套备份恢复（内存不足）"));
    } catch (const std::exception& e) {
        return fail(error, QStringLiteral("所选文件不能作为账套备份恢复"), e.what());
    }
}

}  // namespace shell
