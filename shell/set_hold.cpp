#include "shell/set_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/db/connection.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"
#include "shell/db_access.h"

namespace shell {
namespace {

struct Shared {
    std::unique_ptr<SetHold> hold;
    int users = 0;
};
// Never destroyed: the holds end with the process, whatever order its
// statics go in.
std::map<QString, Shared>& program_holds_table() {
    static auto* table = new std::map<QString, Shared>;
    return *table;
}

std::unique_ptr<ProgramHold>& login_hold() {
    static auto* hold = new std::unique_ptr<ProgramHold>;
    return *hold;
}

// A file system that takes no locks (some network shares) answers flock so.
bool no_locks(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

using platform::text::owner_words;

// The year folder whose hold the file `name` is (".<folder>.hold").
QString folder_of_hold(const QString& name) {
    QString file = QFileInfo(name).fileName();
    return file.mid(1, file.size() - 1 - int(std::strlen(".hold")));
}

// A plain file of another OS user stands under the name: its owner, else -1.
long long other_users_file(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid()) return -1;
    return st.st_uid;
}

// Whether this user may remove another user's file from the folder `dir`:
// the folder may be written, and is not one where only a file's owner (or
// the folder's) removes it (the sticky bit).
bool may_remove_others_file(const QByteArray& dir) {
    struct stat st {};
    return ::stat(dir.constData(), &st) == 0 && ::access(dir.constData(), W_OK | X_OK) == 0 &&
           (!(st.st_mode & S_ISVTX) || st.st_uid == ::geteuid());
}

// The program's own hold of the hold file `key` renewed: taken when it
// still stands or was taken again (and when the program does not hold it);
// otherwise the refusal in `words`: lost to another program, or the file
// cannot be had again.
HoldResult renew_program_hold(const QString& key, const QString& folder, QString* words) {
    auto& table = program_holds_table();
    const auto it = table.find(key);
    if (it == table.end() || !it->second.hold) return HoldResult::taken;
    SetHold& hold = *it->second.hold;
    const HoldResult result = hold.renew();
    // Taken by another OS user's program: that user is named, as a hold
    // taken afresh names it.
    if (words && result == HoldResult::held_elsewhere)
        *words = hold.failure_reason().isEmpty() ? kHoldLostMessage.arg(folder, key) : hold.failure_reason();
    if (words && result == HoldResult::failed) *words = hold.failure_reason();
    return result;
}

}  // namespace

QString hold_file_path(const QString& folder, const QString& data_dir) {
    const QString dir = data_dir.isEmpty() ? data_folder_path() : data_dir;
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath() + u'/' + u'.' + folder + QStringLiteral(".hold"));
}

SetHold::~SetHold() { release(); }

HoldResult SetHold::take(const QString& folder, const QString& data_dir) {
    release();
    reason_.clear();
    const HoldResult result = lock(hold_file_path(folder, data_dir));
    if (result == HoldResult::taken) folder_ = folder;
    return result;
}

HoldResult SetHold::lock(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    const QString dir = QFileInfo(name).absolutePath();
    // The file may have been removed and made again by a program that
    // deleted the year meanwhile: a lock only counts on the file that stands
    // under the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        int error = errno;
        // The file that may not be written, opened only to see whether
        // another program holds it.
        bool read_only = false;
        if (fd < 0 && (error == EACCES || error == EROFS)) {
            // A folder that may not be written may still hold the file
            // another program made; when it does not, the first reason is
            // the true one.
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0 && errno != ENOENT) error = errno;
            read_only = fd >= 0;
        }
        if (fd < 0) {
            // Another user's file this user may not even read: whether it
            // is held cannot be told, so both are said, with its owner.
            // Who may remove it is said as the folder decides.
            const long long owner = error == EACCES ? other_users_file(path) : -1;
            const QString& unreadable = may_remove_others_file(QFile::encodeName(dir))
                                            ? kUnreadableOtherUserMessage
                                            : kUnreadableOtherUserKeptMessage;
            reason_ = error == ELOOP || error == EISDIR || error == ENXIO
                          ? kHoldNotAFileMessage.arg(name)
                      : owner >= 0 ? unreadable.arg(folder_of_hold(name), name, owner_words(uid_t(owner)))
                                   : kHoldNotWritableMessage.arg(dir, platform::text::system_words(error));
            return HoldResult::failed;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            reason_ = kHoldNotAFileMessage.arg(name);
            return HoldResult::failed;
        }
        // A file with another name besides (a hard link someone made to a
        // file of this user's) is that file, not a mark: neither its mode
        // is changed nor its lock trusted.
        if (opened.st_nlink > 1) {
            ::close(fd);
            reason_ = kHoldLinkedMessage.arg(name);
            return HoldResult::failed;
        }
        // A file opened read-only (another user's, or in a folder that may
        // not be written) only shows whether someone holds it: a shared
        // lock tells that as well, and is taken on a read-only file where
        // locks follow the open mode (network shares).
        const bool others_file = opened.st_uid != ::geteuid();
        int locked = 0;
        while ((locked = platform::zip::lock_file(fd, read_only ? LOCK_SH | LOCK_NB : LOCK_EX | LOCK_NB)) != 0 &&
               errno == EINTR) {
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                if (others_file)
                    reason_ = kHeldByOtherUserMessage.arg(folder_of_hold(name), name, owner_words(opened.st_uid));
                return HoldResult::held_elsewhere;
            }
            reason_ = no_locks(error) ? kHoldNoLocksMessage.arg(dir, platform::text::system_words(error))
                                      : kHoldNotWritableMessage.arg(dir, platform::text::system_words(error));
            return HoldResult::failed;
        }
        if (read_only && platform::zip::is_named_file(fd, path.constData())) {
            // No one holds it: a program that ended without letting go left
            // it. It is no one's, and goes, so that the next round makes a
            // file of this hold's own; where it cannot go (a read-only
            // folder) the year is refused, whatever the folder holds: no
            // write could follow there.
            // Another user's file in a folder where only its owner may
            // remove it (the sticky bit) is still that user's to remove.
            const bool removed = ::unlink(path.constData()) == 0 || errno == ENOENT;
            const int unlink_error = errno;
            ::close(fd);
            if (removed) continue;
            reason_ = others_file && unlink_error == EPERM
                          ? kLeftByOtherUserMessage.arg(folder_of_hold(name), name, owner_words(opened.st_uid))
                          : kHoldNotWritableMessage.arg(dir, platform::text::system_words(error));
            return HoldResult::failed;
        }
        if (platform::zip::is_named_file(fd, path.constData())) {
            // Readable by every user whatever the umask: another user's
            // program tells by it whether the year is held.
            constexpr mode_t kReadable = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
            if ((opened.st_mode & kReadable) != kReadable) ::fchmod(fd, (opened.st_mode & 07777) | kReadable);
            if (fd_ >= 0) ::close(fd_);
            fd_ = fd;
            path_ = name;
            return HoldResult::taken;
        }
        ::close(fd);
    }
    reason_ = kHoldNotWritableMessage.arg(dir, platform::text::system_words(EAGAIN));
    return HoldResult::failed;
}

HoldResult SetHold::renew() {
    if (fd_ < 0) return HoldResult::failed;
    if (platform::zip::is_named_file(fd_, QFile::encodeName(path_).constData())) return HoldResult::taken;
    // Removed or renamed under the holder: the old lock keeps no one out any
    // more. Taken again under the name, or lost to the program that took it.
    reason_.clear();
    return lock(path_);
}

void SetHold::release() {
    if (fd_ >= 0) {
        // Removed while still locked: a program that opened the file before
        // finds it gone once it gets the lock, and makes a new one. Only the
        // file this hold locked goes: one that replaced it under the name is
        // another program's.
        const QByteArray path = QFile::encodeName(path_);
        if (platform::zip::is_named_file(fd_, path.constData())) ::unlink(path.constData());
        ::close(fd_);
    }
    fd_ = -1;
    folder_.clear();
    path_.clear();
}

ProgramHold::ProgramHold(const QString& folder) : folder_(folder), key_(hold_file_path(folder)) {
    // From the first hold on, every write asks whether the hold still stands.
    static const bool guarded = (platform::db::set_write_guard(&check_hold_before_write), true);
    (void)guarded;
    Shared& s = program_holds_table()[key_];
    if (s.users == 0) {
        s.hold = std::make_unique<SetHold>();
        result_ = s.hold->take(folder);
        reason_ = s.hold->failure_reason();
        if (result_ != HoldResult::taken) {
            program_holds_table().erase(key_);
            return;
        }
    } else if (const HoldResult renewed = renew_program_hold(key_, folder, &reason_); renewed != HoldResult::taken) {
        // The program's hold was lost meanwhile (its file removed or
        // renamed, and another program in since): refused as a write is.
        result_ = renewed;
        return;
    }
    result_ = HoldResult::taken;
    ++s.users;
}

ProgramHold::~ProgramHold() {
    if (result_ != HoldResult::taken) return;
    auto& table = program_holds_table();
    auto it = table.find(key_);
    if (it == table.end()) return;
    if (--it->second.users > 0) return;
    table.erase(it);
}

QString ProgramHold::refusal() const {
    switch (result_) {
    case HoldResult::taken:
        return {};
    case HoldResult::held_elsewhere:
        // Lost while held: the words of a refused write.
        if (!reason_.isEmpty()) return reason_;
        return QStringLiteral("【") + folder_ + QStringLiteral("】") + kSetHeldElsewhereMessage;
    case HoldResult::failed:
        break;
    }
    return reason_;
}

QString check_hold_before_write(const QString& database_path) {
    if (program_holds_table().empty()) return {};
    const QFileInfo year(QFileInfo(database_path).absolutePath());
    QString refusal;
    renew_program_hold(hold_file_path(year.fileName(), year.absolutePath()), year.fileName(), &refusal);
    return refusal;
}

bool program_holds(const QString& folder) { return program_holds_table().count(hold_file_path(folder)) > 0; }

bool held_by_another_program(const QString& folder) {
    if (program_holds(folder))
        return renew_program_hold(hold_file_path(folder), folder, nullptr) == HoldResult::held_elsewhere;
    SetHold probe;
    return probe.take(folder) == HoldResult::held_elsewhere;
}

QString hold_login_set(const QString& folder) {
    if (login_hold() && login_hold()->folder() == folder) return {};
    release_login_set();
    auto hold = std::make_unique<ProgramHold>(folder);
    if (!hold->ok()) return hold->refusal();
    login_hold() = std::move(hold);
    return {};
}

void release_login_set() { login_hold().reset(); }

void renew_login_set() {
    if (login_hold()) renew_program_hold(hold_file_path(login_hold()->folder()), login_hold()->folder(), nullptr);
}

}  // namespace shell
