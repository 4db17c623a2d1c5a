#include "shell/set_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/zip/staging.h"
#include "shell/db_access.h"

namespace shell {
namespace {

QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

}  // namespace

QString hold_file_path(const QString& folder, const QString& data_dir) {
    QString dir = data_dir.isEmpty() ? data_folder_path() : data_dir;
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir + u'.' + folder + QStringLiteral(".hold");
}

SetHold::~SetHold() { release(); }

HoldResult SetHold::take(const QString& folder, const QString& data_dir) {
    release();
    reason_.clear();
    const QString name = hold_file_path(folder, data_dir);
    const QByteArray path = QFile::encodeName(name);
    // The file may have been removed and made again by a program that
    // deleted the year meanwhile: a lock only counts on the file that stands
    // under the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            reason_ = system_reason(errno);
            return HoldResult::failed;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            reason_ = system_reason(errno ? errno : EINVAL);
            ::close(fd);
            return HoldResult::failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return HoldResult::held_elsewhere;
            reason_ = system_reason(error);
            return HoldResult::failed;
        }
        if (platform::zip::is_named_file(fd, path.constData())) {
            fd_ = fd;
            folder_ = folder;
            path_ = name;
            return HoldResult::taken;
        }
        ::close(fd);
    }
    reason_ = system_reason(EAGAIN);
    return HoldResult::failed;
}

void SetHold::release() {
    if (fd_ >= 0) {
        // Removed while still locked: a program that opened the file before
        // finds it gone once it gets the lock, and makes a new one.
        ::unlink(QFile::encodeName(path_).constData());
        ::close(fd_);
    }
    fd_ = -1;
    folder_.clear();
    path_.clear();
}

ProgramHold::ProgramHold(const QString& folder) : folder_(folder), key_(hold_file_path(folder)) {
    Shared& s = program_holds_table()[key_];
    if (s.users == 0) {
        s.hold = std::make_unique<SetHold>();
        result_ = s.hold->take(folder);
        reason_ = s.hold->failure_reason();
        if (result_ != HoldResult::taken) {
            program_holds_table().erase(key_);
            return;
        }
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
        return QStringLiteral("【") + folder_ + QStringLiteral("】") + kSetHeldElsewhereMessage;
    case HoldResult::failed:
        break;
    }
    return kHoldNotWritableMessage.arg(data_folder_path(), reason_);
}

bool program_holds(const QString& folder) { return program_holds_table().count(hold_file_path(folder)) > 0; }

bool held_by_another_program(const QString& folder) {
    if (program_holds(folder)) return false;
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

}  // namespace shell
