#include "support/outside_writes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include "support/test_env.h"

namespace testsupport {
namespace {

// Names our programs and their exports write.
const QStringList kOurNames = {"*.xlsx", "*.xls", "*.zip", "*.vk", "*.vk-journal", "*.ini", "*.grd",
                               "账务初始化*", "会计科目*", "Kvdata*", "varnel*", "quillan*", "tolvane*"};

QStringList our_names_in(const QString& folder) {
    return QDir(folder).entryList(kOurNames, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Every entry under `folder`, with its size and time of change.
QMap<QString, QString> tree_of(const QString& folder) {
    QMap<QString, QString> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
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
    explicit OutsideWritesCheck(QString system_temp) : temp_(std::move(system_temp)) {}

    void SetUp() override {
        temp_before_ = our_names_in(temp_);
        install_before_ = tree_of(build_run_dir());
    }

    void TearDown() override {
        QStringList left;
        for (const QString& name : our_names_in(temp_))
            if (!temp_before_.contains(name)) left << name;
        EXPECT_TRUE(left.isEmpty()) << "written into the system's temporary folder " << temp_.toStdString() << ": "
                                    << left.join(", ").toStdString();
        const QStringList changed = changes(install_before_, tree_of(build_run_dir()));
        EXPECT_TRUE(changed.isEmpty()) << "changed in the installation: " << changed.join(", ").toStdString();
    }

private:
    QString temp_;
    QStringList temp_before_;
    QMap<QString, QString> install_before_;
};

}  // namespace

::testing::Environment* outside_writes_check(const QString& system_temp) {
    return new OutsideWritesCheck(system_temp);
}

}  // namespace testsupport
