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

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_guard.h"

namespace testsupport {

// Makes this process a program of the OS user `uid` (its group the same
// number, no other groups); false where the system does not let it.
inline bool become_user(uid_t uid) {
    const pid_t parent = getppid();
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) return false;
    // A change of user drops the request to end with the test program.
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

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

// What `work` says, run by a program of the OS user `uid`: a child that
// becomes that user, does it, and ends. Nothing when the child could not
// become the user.
inline std::optional<QStringList> as_user(ChildGuard& children, uid_t uid, const std::function<QStringList()>& work) {
    int said[2];
    if (pipe(said) != 0) return std::nullopt;
    const pid_t child = children.fork();
    if (child == 0) {
        close(said[0]);
        const QByteArray words = become_user(uid) ? work().join(u'\x1f').toUtf8().prepend('+') : QByteArray("-");
        _exit(write(said[1], words.constData(), size_t(words.size())) == words.size() ? 0 : 2);
    }
    close(said[1]);
    QByteArray words;
    char buffer[4096];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) words.append(buffer, n);
    close(said[0]);
    children.end(child);
    if (!words.startsWith('+')) return std::nullopt;
    return QString::fromUtf8(words.mid(1)).split(u'\x1f');
}

}  // namespace testsupport
