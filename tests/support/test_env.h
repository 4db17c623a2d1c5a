#pragma once
// Test support: every test runs in a run folder of its own.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// The runnable installation produced by the build (quillan, Kvdata/...).
QString build_run_dir();
// The source tree.
QString source_dir();

// A fresh run folder: Kvdata/sys (with the template database sysvnzb.vk),
// Kvdata/report, Kvdata/data and help. The run folder of the process points
// at it while the object lives.
class TempRunDir {
public:
    TempRunDir();
    ~TempRunDir();
    QString path() const;  // with a trailing "/"
    bool ok() const { return ok_; }
    // A year data set: Kvdata/data/<folder>/vnzb.vk as a copy of the template.
    bool make_year_folder(const QString& folder) const;

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

// Base fixture: a fresh run folder per test.
class RunDirTest : public ::testing::Test {
protected:
    TempRunDir run_dir_;
};

}  // namespace testsupport
