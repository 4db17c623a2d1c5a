/*
 * Picks the run folder: an override set in-process first, then VARNEL_RUN_DIR, then the
 * executable's folder, always ending in "/".
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {
QString g_override;

QString executable_dir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before a QCoreApplication exists, the Linux /proc link to the executable gives the folder.
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}
}  // namespace

void set_run_dir_override(const QString& dir) { g_override = dir; }

QString run_dir() {
    QString dir = g_override;
    if (dir.isEmpty()) dir = qEnvironmentVariable("VARNEL_RUN_DIR");
    if (dir.isEmpty()) dir = executable_dir();
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

}  // namespace platform
