#include "support/outside_writes.h"

#include <sched.h>
#include <sys/mount.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include "support/test_env.h"

namespace testsupport {
namespace {

const QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Names our programs write: exports, backups, databases, settings, templates.
const QStringList kOurNames = {"*.xlsx", "*.xls", "*.zip", "*.vk", "*.ini", "*.grd", "账务初始化*", "会计科目*", "Kvdata"};

bool inside(const QString& path, const QString& folder) {
    const QString f = QDir(folder).canonicalPath();
    const QString p = QFileInfo(path).canonicalFilePath();
    return !f.isEmpty() && (p == f || p.startsWith(f + u'/'));
}

// A mount name space of this process with an empty in-memory file system
// over `folder`; nothing mounted here shows outside the process and its
// children. False when the system refuses (then nothing changed that
// anyone outside could see).
bool mount_private_folder(const QString& folder) {
    const QByteArray target = QFile::encodeName(folder);
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("varnel-tests", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

// Every entry under `folder`, with its size and time of change.
QMap<QString, QString> tree_of(const QString& folder) {
    QMap<QString, QString> tree;
    QDirIterator it(folder, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        tree.insert(info.filePath(), info.isDir() ? QStringLiteral("folder")
                                                  : QString::number(info.size()) + " " +
                                                        info.lastModified().toString(Qt::ISODateWithMs));
    }
    return tree;
}

QStringList changes(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) changed << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key())) changed << it.key() + " (removed)";
    return changed;
}

class OutsideWritesCheck : public ::testing::Environment {
public:
    OutsideWritesCheck(QString temp, bool all_of_it, QString own)
        : temp_(std::move(temp)), all_of_it_(all_of_it), own_(std::move(own)) {}

    void SetUp() override {
        temp_before_ = temp_entries();
        install_before_ = tree_of(build_run_dir());
    }

    void TearDown() override {
        QStringList left;
        for (const QString& name : temp_entries())
            if (!temp_before_.contains(name)) left << name;
        EXPECT_TRUE(left.isEmpty()) << "written into the temporary folder " << temp_.toStdString()
                                    << " outside the test program's own: " << left.join(", ").toStdString();
        const QStringList changed = changes(install_before_, tree_of(build_run_dir()));
        EXPECT_TRUE(changed.isEmpty()) << "changed in the installation: " << changed.join(", ").toStdString();
    }

private:
    QStringList temp_entries() const {
        QStringList names = all_of_it_ ? QDir(temp_).entryList(kEverything) : QDir(temp_).entryList(kOurNames, kEverything);
        names.removeAll(own_);
        return names;
    }

    QString temp_;
    bool all_of_it_;  // the folder is the program's own file system: every entry counts
    QString own_;     // the name of TMPDIR's folder in it
    QStringList temp_before_;
    QMap<QString, QString> install_before_;
};

}  // namespace

TemporaryFolder::TemporaryFolder(const QString& program) : system_temp_(QDir::tempPath()) {
    // Only where nothing the tests read from lies inside the temporary folder.
    const bool may_cover = !inside(build_run_dir(), system_temp_) && !inside(source_dir(), system_temp_) &&
                           !inside(QDir::currentPath(), system_temp_);
    private_ = may_cover && mount_private_folder(system_temp_);
    if (private_) {
        path_ = system_temp_ + "/" + program;
        if (!QDir().mkpath(path_)) path_.clear();
    } else {
        own_ = std::make_unique<QTemporaryDir>(system_temp_ + "/" + program + "-XXXXXX");
        if (own_->isValid()) path_ = own_->path();
    }
    if (ok()) qputenv("TMPDIR", QFile::encodeName(path_));
}

TemporaryFolder::~TemporaryFolder() = default;

::testing::Environment* TemporaryFolder::check() const {
    return new OutsideWritesCheck(system_temp_, private_, QFileInfo(path_).fileName());
}

}  // namespace testsupport
