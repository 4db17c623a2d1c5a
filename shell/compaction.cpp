#include "shell/compaction.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/connection.h"
#include "shell/set_hold.h"

namespace shell {

int compact_access_database(const QString& file, const QString& password, bool use_password, QString* hold_refusal) {
    // The copy replaces the year's file: never under another program that
    // has the year open, which would go on writing into the old one.
    const ProgramHold hold(QFileInfo(file).dir().dirName());
    if (!hold.ok()) {
        if (hold_refusal) *hold_refusal = hold.refusal();
        return kCompactionHoldRefused;
    }
    return platform::db::compact_database(file, use_password ? password : QString());
}

QString compaction_message(int code, const QString& hold_refusal) {
    switch (code) {
    case kCompactionHoldRefused: return hold_refusal;
    case 0: return QStringLiteral("压缩成功！");
    case 1: return QStringLiteral("对不起，创建系统对象失败！");
    case 2: return QStringLiteral("对不起，您所选定文件格式错误");
    default: return QStringLiteral("对不起，请先关闭数据库");
    }
}

}  // namespace shell
