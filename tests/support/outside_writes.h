#pragma once
// Tests write only inside their own folders: the run folder of each test and
// the temporary folder and home of the test program (see test_main.cpp).
//
// TemporaryFolder gives the test program its temporary folder. Where the
// system allows it (root, as on the build machine), the program runs in a
// mount name space of its own with an empty in-memory file system over the
// system's temporary folder: whatever a test writes there, through TMPDIR or
// by a path written out, stays with this program and is gone when it ends;
// parallel test programs never see each other's files. Otherwise TMPDIR
// names a new folder in the system's temporary folder.
//
// Its check, run once at the end of the test program, fails the program when
// something was written outside the program's folders:
// - in the temporary folder: with a file system of its own, any entry besides
//   TMPDIR's folder; otherwise a new entry with a name our programs write
//   (exports, backups, databases, settings);
// - in the installation the build produced (its run folder): any change.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class TemporaryFolder {
public:
    // Call first thing in main, before any thread starts; sets TMPDIR.
    explicit TemporaryFolder(const QString& program);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool ok() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    // The check as a GoogleTest environment (GoogleTest owns it); this object
    // must outlive the tests.
    ::testing::Environment* check() const;

private:
    QString system_temp_;  // the system's temporary folder, as TMPDIR named it before
    bool private_ = false;  // an in-memory file system of our own lies over it
    std::unique_ptr<QTemporaryDir> own_;  // without one: the program's folder in it
    QString path_;          // what TMPDIR names now
};

}  // namespace testsupport
