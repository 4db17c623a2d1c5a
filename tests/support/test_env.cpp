/*
 * Builds a throwaway run folder for each test. The constructor lays out the Kvdata tree and help
 * inside a QTemporaryDir, copies the build's template database when one exists, and points the
 * process's run folder at it. The destructor clears that override again. make_year_folder copies
 * the template from Kvdata/sys, so it relies on the constructor's copy.
 */
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include "platform/paths.h"

namespace testsupport {

QString build_run_dir() { return QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/"; }
QString source_dir() { return QStringLiteral(VARNEL_SOURCE_DIR) + "/"; }

TempRunDir::TempRunDir() {
    if (!dir_.isValid()) return;
    QDir root(dir_.path());
    ok_ = root.mkpath("Kvdata/sys") && root.mkpath("Kvdata/report") && root.mkpath("Kvdata/data") &&
          root.mkpath("help");
    const QString tmpl = build_run_dir() + "Kvdata/sys/sysvnzb.vk";
    // A missing template leaves ok_ as the folders set it; only a failed copy turns it false.
    if (QFile::exists(tmpl)) ok_ = ok_ && QFile::copy(tmpl, path() + "Kvdata/sys/sysvnzb.vk");
    platform::set_run_dir_override(path());
}

TempRunDir::~TempRunDir() { platform::set_run_dir_override(QString()); }

QString TempRunDir::path() const { return dir_.path() + "/"; }

bool TempRunDir::make_year_folder(const QString& folder) const {
    return QDir(path()).mkpath("Kvdata/data/" + folder) &&
           QFile::copy(path() + "Kvdata/sys/sysvnzb.vk", path() + "Kvdata/data/" + folder + "/vnzb.vk");
}

}  // namespace testsupport
