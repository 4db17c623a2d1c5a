#pragma once
// A run folder of the benchmark's own: Kvdata/sys with the built template
// database and an empty Kvdata/data; the process's run folder points at it
// while the object lives.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/paths.h"

struct RunFolder {
    QTemporaryDir dir;
    RunFolder() {
        QDir root(dir.path());
        if (!root.mkpath("Kvdata/sys") || !root.mkpath("Kvdata/data") ||
            !QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR) + "/Kvdata/sys/sysvnzb.vk",
                         dir.path() + "/Kvdata/sys/sysvnzb.vk"))
            std::abort();
        platform::set_run_dir_override(dir.path() + "/");
    }
    QString path() const { return dir.path() + "/"; }
};
