#pragma once
// A second OS user on the test's run folder, for test programs run as root:
// a child process that becomes that user, does some work and sends back
// what it says. Root reads and writes any file, so whatever must be refused
// to a user is tried by such a child.
//
//     testsupport::ChildGuard children;  // a member of the fixture
//     if (geteuid() != 0) GTEST_SKIP() << "...";
//     ASSERT_TRUE(testsupport::let_others_through(run_dir_.path()));
//     const auto said = testsupport::as_user(children, 65534, [] { return QStringList{...}; });
//     if (!said) GTEST_SKIP() << "the system does not let a child change its user";
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "support/child_guard.h"

namespace testsupport {

// Lets every user pass through the folders from the temporary folder down
// to `run_dir` (which may lie in a temporary folder of the test program's
// owner alone) and into run_dir and its Kvdata: search bits added, nothing
// else changed.
inline bool let_others_through(const QString& run_dir) {
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QString run = QDir::cleanPath(run_dir);
    QStringList folders{run, run + QStringLiteral("/Kvdata")};
    for (QString dir = QFileInfo(run).absolutePath(); dir == temp || dir.startsWith(temp + u'/');
         dir = dir == temp ? QString() : QFileInfo(dir).absolutePath())
        folders << dir;
    for (const QString& dir : folders) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(dir);
        if (::stat(path.constData(), &st) != 0 ||
            ::chmod(path.constData(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH) != 0)
            return false;
    }
    return true;
}

// What `work` says, run by a program of the OS user `uid` (see
// ChildGuard::as_user), as a list. Nothing when the child could not become
// the user.
inline std::optional<QStringList> as_user(ChildGuard& children, uid_t uid, const std::function<QStringList()>& work) {
    const auto words = children.as_user(uid, [&] { return work().join(u'\x1f').toStdString(); });
    if (!words) return std::nullopt;
    return QString::fromStdString(*words).split(u'\x1f');
}

}  // namespace testsupport
