#include "shell/interrupted_work.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/db/side_files.h"
#include "platform/text/system_words.h"
#include "platform/zip/regular_file.h"
#include "platform/zip/staging.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "shell/login_context.h"
#include "shell/set_hold.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

struct Leftover {
    QString name;    // the hidden entry
    QString folder;  // the year folder it belongs to
    QString tag;
    fs::path path;
    bool is_dir = false;
};

fs::path to_path(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString to_qstring(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

std::vector<Leftover> leftovers(const QString& data_dir) {
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.([a-z]+)-[0-9a-f]{12}$"));
    std::vector<Leftover> found;
    const QDir dir(data_dir);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        const QString tag = m.captured(2);
        const fs::path path = to_path(dir.filePath(name));
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(path, ec);
        const bool is_dir = fs::is_directory(st);
        const bool folder_tag = tag == kRestoreTag || tag == kDiscardTag || tag == kOldTag ||
                                tag == kDeletingTag || tag == kYearEndCopyTag || tag == kNewSetTag;
        // Only what this program makes: folders for the folder tags, plain
        // files for a file being written.
        if ((folder_tag && is_dir) || (tag == kPartTag && fs::is_regular_file(st)))
            found.push_back({name, m.captured(1), tag, path, is_dir});
    }
    return found;
}

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whether a year-end copy committed: its own 基本信息 starts on 1 January
// of its year (an interrupted commit rolls the staged file back to the
// emptied template), and the year before it holds its carry-over rows.
// Nothing when the copy opens but cannot be read, or the year before cannot
// be: the copy then stays.
std::optional<bool> committed_year_end_copy(const QString& data_dir, const Leftover& l) {
    const int year = year_of_folder(l.folder);
    if (year <= 0) return false;
    const QString previous = data_dir + QLatin1Char('/') + year_folder(set_name_of_folder(l.folder), year - 1);
    platform::db::Connection staged, before;
    // Read-write: a journal the kill left is rolled back first. A copy that
    // does not open as a database was never committed (killed while it was
    // being made).
    if (!staged.open(QString::fromStdString((l.path / "vnzb.vk").string()), database_password())) return false;
    // No year before it: no year end made this copy.
    if (!QFileInfo::exists(previous + QStringLiteral("/vnzb.vk"))) return false;
    if (!before.open(previous + QStringLiteral("/vnzb.vk"), database_password())) return std::nullopt;
    platform::text::OleDate first = 0;
    platform::text::ole_from_ymd(year, 1, 1, first);
    int starts = 0, carried = 0;
    {
        Recordset rs(staged);
        if (!rs.open(QStringLiteral("select count(*) as n from 基本信息 where 启用日期=? and 会计期间=?"),
                     {platform::text::ole_to_iso(first), platform::text::ole_to_iso(first)}))
            return std::nullopt;
        rs.read_int(QStringLiteral("n"), starts);
    }
    {
        Recordset rs(before);
        if (!rs.open(QStringLiteral("select count(*) as n from 明细账 where 摘要='结转下年'"))) return std::nullopt;
        rs.read_int(QStringLiteral("n"), carried);
    }
    return starts == 1 && carried > 0;
}

// Whether a new set's staging was written whole: its database opens (a
// journal the kill left rolled back) and holds the one 基本信息 row and a
// supervisor, which one transaction writes.
bool complete_new_set(const Leftover& l) {
    platform::db::Connection staged;
    if (!staged.open(QString::fromStdString((l.path / "vnzb.vk").string()), database_password())) return false;
    Recordset rs(staged);
    int rows = 0, supervisors = 0;
    return rs.open(QStringLiteral("select (select count(*) from 基本信息) as n, "
                                  "(select count(*) from 用户 where 权限=1) as s")) &&
           rs.read_int(QStringLiteral("n"), rows) && rs.read_int(QStringLiteral("s"), supervisors) && rows == 1 &&
           supervisors > 0;
}

// Whether a year's books stand under the name: a folder (no link) holding
// the database.
bool holds_books(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec)) &&
           fs::is_regular_file(fs::symlink_status(folder / "vnzb.vk", ec));
}

// Whether the year folder's name is free for a leftover to take: nothing
// there, or an empty folder, which is the claim of a move to a free name
// killed part way (platform::zip::move_to_free_name) and holds no books; that
// claim is removed here.
bool name_free(const fs::path& folder) {
    if (!present(folder)) return true;
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec)) && fs::is_empty(folder, ec) && !ec &&
           ::rmdir(folder.c_str()) == 0;
}

// ---- super-journals ----
//
// A transaction over two data sets (the year end writes the closed year and
// the next one together) commits through a super-journal "<db>-mj<9 hex
// digits>" beside the main file: it lists the transaction's journals, each of
// which then records the super-journal's path at its end; deleting it is the
// commit. A hot journal naming an existing super-journal is rolled back when
// its data set is next opened, and SQLite removes the super-journal once no
// journal names it any more. Killed after writing the super-journal but
// before any journal named it, the transaction left a file that nothing will
// ever remove, and that backups would carry.

const QRegularExpression& super_journal_name() {
    static const QRegularExpression pattern(QStringLiteral("^.+-mj[0-9A-F]{9}$"));
    return pattern;
}

// The super-journal a rollback journal names at its end.
std::optional<fs::path> super_journal_of(const fs::path& journal) {
    const auto name = platform::db::super_journal_named(to_qstring(journal));
    if (!name || name->isEmpty()) return std::nullopt;
    return fs::path(name->toStdString());
}

bool names(const fs::path& journal, const fs::path& super) {
    const auto named = super_journal_of(journal);
    std::error_code ec;
    return named && fs::equivalent(*named, super, ec);
}

// Whether `path` lies inside `folder` (both existing).
bool inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec), f = fs::weakly_canonical(folder, ec);
    const auto [f_end, p_at] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return f_end == f.end();
}

// Every journal that may name a super-journal of the data folder: those
// beside the data sets (year folders and their hidden siblings) and those
// the super-journal lists.
std::vector<fs::path> journals_for(const fs::path& data_dir, const fs::path& super) {
    std::vector<fs::path> journals;
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(data_dir, ec)) {
        if (!folder.is_directory(ec)) continue;
        for (const auto& file : fs::directory_iterator(folder.path(), ec))
            if (file.path().filename().string().ends_with("-journal")) journals.push_back(file.path());
    }
    // The list may come from elsewhere (a backup carries the super-journal
    // of a year end killed at its commit): it is read only as a regular
    // file and only so far, and of what it names only the journals of data
    // sets in the data folder count (our year end writes no other); those
    // are read only as regular files too (see super_journal_named), so that
    // no FIFO, terminal or file elsewhere it lists holds the start or keeps
    // the super-journal.
    const platform::zip::RegularFile file(to_qstring(super));
    for (const QByteArray& listed : file.read_at(0, 1 << 20).split('\0')) {
        if (listed.isEmpty()) continue;
        const fs::path journal(listed.toStdString());
        if (inside(journal.parent_path(), data_dir)) journals.push_back(journal);
    }
    return journals;
}

// Opens the data sets whose hot journals name `super`, so that SQLite rolls
// them back (only data sets of the data folder: nothing outside it is
// opened), then removes `super` when no hot journal names it any more. A
// super-journal still named by a hot journal that could not be rolled back
// stays: without it that journal would no longer count as hot and its
// half-written transaction would stand. A journal that names it but is not
// hot (killed before its header was written: nothing of the transaction
// reached its data set) is never rolled back; in the data folder it goes
// first, so that a later change cannot write over its start and leave the
// name at its end for a rollback to find.
bool remove_if_orphan(const fs::path& data_dir, const fs::path& super) {
    for (const fs::path& journal : journals_for(data_dir, super)) {
        if (!names(journal, super) || !inside(journal, data_dir)) continue;
        std::string db = journal.string();
        db.resize(db.size() - std::string_view("-journal").size());
        platform::db::Connection c;
        if (c.open(to_qstring(db), database_password())) {
            Recordset rs(c);
            rs.open(QStringLiteral("select count(*) as n from sqlite_master"));
        }
    }
    std::error_code ec;
    if (!fs::exists(super, ec)) return true;  // the rollback removed it
    std::vector<fs::path> dead;
    for (const fs::path& journal : journals_for(data_dir, super)) {
        if (!names(journal, super)) continue;
        if (platform::db::journal_is_hot(to_qstring(journal))) return false;
        if (inside(journal, data_dir)) dead.push_back(journal);
    }
    for (const fs::path& journal : dead)
        if (fs::exists(journal, ec) && !fs::remove(journal, ec)) return false;
    return fs::remove(super, ec);
}

}  // namespace

QStringList finish_interrupted_work(const QString& data_dir, QStringList* kept) {
    // What another running program is in the middle of (a restore, a year
    // end, a deletion, a transaction's journals) is no interrupted work: the
    // folders it holds are left to it. The ones this start handles are held
    // meanwhile, so no program logs in to them half-repaired. A hold that
    // cannot be had at all (another user's mark it may not read, something
    // else at the mark's name) proves nobody's absence: that work is left
    // for a later start too.
    std::map<QString, std::unique_ptr<SetHold>> holds;
    auto ours = [&](const QString& folder) {
        auto it = holds.find(folder);
        if (it == holds.end()) {
            auto hold = std::make_unique<SetHold>();
            const bool free = hold->take(folder, data_dir) == HoldResult::taken;
            it = holds.emplace(folder, free ? std::move(hold) : nullptr).first;
        }
        return it->second != nullptr;
    };
    std::vector<Leftover> found = leftovers(data_dir);
    // A file being written is told by its own lock, whoever writes it (an
    // archive written into the data folder is named like no year).
    std::erase_if(found, [&](const Leftover& l) { return l.tag != kPartTag && !ours(l.folder); });
    const fs::path dir = to_path(data_dir);
    QStringList handled;
    // Books that could not be put back stay as they are, and so does what
    // lies beside them for the same year (a restore's copy): never deleted,
    // the person is told.
    QStringList kept_folders, kept_names;
    const auto keep = [&](const Leftover& l, const QString& work, const QString& why) {
        kept_folders << l.folder;
        kept_names << l.name;
        if (kept)
            *kept << kLeftoverKeptMessage.arg(l.folder, work, to_qstring(l.path), why,
                                              to_qstring(dir / to_path(l.folder)));
    };
    const auto put_back = [&](const Leftover& l, const QString& work) {
        int error = 0;
        if (platform::zip::move_to_free_name(l.path, dir / to_path(l.folder), &error)) {
            platform::zip::sync_to_disk(dir);
            handled << l.name;
        } else {
            keep(l, work, platform::text::system_words(error));
        }
    };
    // A folder moved aside whose replacement never arrived goes back first.
    // Where the year's name holds something that is no year's books, it
    // cannot go back, and is not removed either.
    for (const Leftover& l : found) {
        if (l.tag != kOldTag) continue;
        const fs::path folder = dir / to_path(l.folder);
        if (name_free(folder))
            put_back(l, QStringLiteral("恢复"));
        else if (!holds_books(folder))
            keep(l, QStringLiteral("恢复"), platform::text::system_words(EEXIST));
    }
    // A year end that committed before its copy was moved into place.
    for (const Leftover& l : found) {
        if (l.tag != kYearEndCopyTag) continue;
        const fs::path folder = dir / to_path(l.folder);
        const bool free = name_free(folder);
        if (!free && holds_books(folder)) continue;  // an attempt beside the year's books: removed below
        const std::optional<bool> committed = committed_year_end_copy(data_dir, l);
        if (!committed)
            keep(l, QStringLiteral("年末结账"), QStringLiteral("无法读出它的年末结账是否已经完成"));
        else if (*committed && free)
            put_back(l, QStringLiteral("年末结账"));
        else if (*committed)
            keep(l, QStringLiteral("年末结账"), platform::text::system_words(EEXIST));
    }
    // A new set made whole whose naming was all that was left; one that
    // cannot be named (the name taken meanwhile) or was not made whole is
    // removed below.
    for (const Leftover& l : found) {
        if (l.tag != kNewSetTag || !complete_new_set(l)) continue;
        int error = 0;
        // Flushed with the rest below.
        if (name_free(dir / to_path(l.folder)) &&
            platform::zip::move_to_free_name(l.path, dir / to_path(l.folder), &error))
            handled << l.name;
    }
    for (const Leftover& l : found) {
        if (handled.contains(l.name) || kept_names.contains(l.name) ||
            (l.tag == kRestoreTag && kept_folders.contains(l.folder)))
            continue;
        if (l.tag == kPartTag) {
            if (platform::zip::remove_abandoned_file(l.path)) handled << l.name;
            continue;
        }
        std::error_code ec;
        fs::remove_all(l.path, ec);
        if (ec) continue;
        if (l.tag == kDeletingTag && !present(dir / to_path(l.folder))) forget_backup_date(l.folder);
        handled << l.name;
    }
    if (kept && !kept_folders.isEmpty())
        for (const Leftover& l : found)
            if (l.tag == kRestoreTag && kept_folders.contains(l.folder))
                *kept << kRestoreCopyKeptMessage.arg(l.folder, to_qstring(l.path));
    // Super-journals in the year folders, once the folders are in place.
    std::vector<fs::path> supers;
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(dir, ec)) {
        if (!folder.is_directory(ec) || folder.path().filename().string().starts_with('.')) continue;
        if (!ours(to_qstring(folder.path().filename()))) continue;
        for (const auto& file : fs::directory_iterator(folder.path(), ec))
            if (file.is_regular_file(ec) && super_journal_name().match(to_qstring(file.path().filename())).hasMatch())
                supers.push_back(file.path());
    }
    for (const fs::path& super : supers)
        if (remove_if_orphan(dir, super))
            handled << to_qstring(super.parent_path().filename() / super.filename());
    if (!handled.isEmpty()) platform::zip::sync_to_disk(dir);
    return handled;
}

}  // namespace shell
