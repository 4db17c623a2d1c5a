#pragma once
// Writes into a year's books refused for a cause outside the program, staged
// in this process for one test:
// - hold_lost: the year's hold file removed and the year taken by another
//   hold, as a second program takes it (shell/set_hold.h); the guard then
//   refuses every write;
// - read_only: the year folder on a file system mounted read-only;
// - disk_full: the year folder on a small file system filled up.
// The two file systems are mounted over the year folder with a copy of its
// files, so only connections opened after the staging see them: stage
// before the window under test connects. Mounting needs root (the test
// programs' own mount name space, see outside_writes.h); elsewhere ok() is
// false and the test skips the cause. Everything goes when the object does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "shell/db_access.h"
#include "shell/set_hold.h"

namespace testsupport {

enum class RefusedCause { hold_lost, read_only, disk_full };
inline const std::vector<RefusedCause> kRefusedCauses = {RefusedCause::hold_lost, RefusedCause::read_only,
                                                         RefusedCause::disk_full};

inline const char* cause_name(RefusedCause c) {
    switch (c) {
    case RefusedCause::hold_lost: return "hold lost";
    case RefusedCause::read_only: return "read-only folder";
    case RefusedCause::disk_full: return "full disk";
    }
    return "";
}

class RefusedWrites {
public:
    RefusedWrites(RefusedCause cause, const QString& folder)
        : cause_(cause), folder_(folder),
          dir_(QFileInfo(shell::year_database_path(folder)).absolutePath()) {
        if (cause == RefusedCause::hold_lost) lose_hold();
        else mount_copy();
    }
    ~RefusedWrites() {
        if (cause_ == RefusedCause::hold_lost) {
            other_.release();
            shell::release_login_set();
        } else if (mounted_) {
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
        }
    }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    bool ok() const { return problem_.isEmpty(); }
    // Why the cause could not be staged.
    const QString& problem() const { return problem_; }
    // The words a write refused for the cause ends with.
    const QString& words() const { return words_; }
    // The year's file as it stands now (as the windows see it).
    QByteArray books() const {
        QFile f(shell::year_database_path(folder_));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void lose_hold() {
        if (const QString refusal = shell::hold_login_set(folder_); !refusal.isEmpty()) {
            problem_ = refusal;
            return;
        }
        QFile::remove(shell::hold_file_path(folder_));
        if (other_.take(folder_) != shell::HoldResult::taken) {
            problem_ = QStringLiteral("the other hold was not taken");
            return;
        }
        // What the guard says before a write (it renews nothing: the year is held).
        words_ = shell::check_hold_before_write(shell::year_database_path(folder_));
        if (words_.isEmpty()) problem_ = QStringLiteral("the guard lets writes through");
    }

    void mount_copy() {
        QMap<QString, QByteArray> files;
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(dir_).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile in(f.absoluteFilePath());
            if (!in.open(QIODevice::ReadOnly)) {
                problem_ = QStringLiteral("cannot read ") + f.absoluteFilePath();
                return;
            }
            files[f.fileName()] = in.readAll();
            bytes += f.size();
        }
        const QByteArray target = QFile::encodeName(dir_);
        // Room for the files and a little more, which the full disk fills.
        const QByteArray size = "size=" + QByteArray::number(bytes + (1 << 20));
        if (::mount("varnel-refused", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.constData()) != 0) {
            problem_ = QStringLiteral("no file system can be mounted here");
            return;
        }
        mounted_ = true;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile out(dir_ + u'/' + it.key());
            if (!out.open(QIODevice::WriteOnly) || out.write(it.value()) != it.value().size()) {
                problem_ = QStringLiteral("cannot copy ") + it.key();
                return;
            }
        }
        if (cause_ == RefusedCause::read_only) {
            if (::mount("varnel-refused", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                problem_ = QStringLiteral("the file system cannot be made read-only");
            words_ = platform::db::kNotWritableWords.arg(dir_);
            return;
        }
        // Every byte left taken by a file of its own.
        const int fd = ::open(QFile::encodeName(dir_ + QStringLiteral("/.filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            problem_ = QStringLiteral("cannot fill the file system");
            return;
        }
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        const int error = errno;
        ::close(fd);
        if (error != ENOSPC) problem_ = QStringLiteral("the file system did not fill up");
        words_ = platform::db::kDiskFullWords.arg(dir_);
    }

    RefusedCause cause_;
    QString folder_;
    QString dir_;
    QString problem_;
    QString words_;
    bool mounted_ = false;
    shell::SetHold other_;
};

// The SQL error box shows a refusal as what it is: its words, with neither
// the request to send the screen to support nor the engine's English.
inline ::testing::AssertionResult error_box_shows_refusal(const QString& words) {
    const QString box = platform::db::last_sql_error_text();
    if (box.startsWith(words) && !box.contains(platform::db::sql_error_prompt()) && !box.contains(u"database") &&
        !box.contains(u"transaction"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the SQL error box shows: " << box.toStdString();
}

}  // namespace testsupport
