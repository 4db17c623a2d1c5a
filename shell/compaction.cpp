#include "shell/compaction.h"

#include "platform/db/connection.h"

namespace shell {

int compact_access_database(const QString& file, const QString& password, bool use_password) {
    return platform::db::compact_database(file, use_password ? password : QString());
}

QString compaction_message(int code) {
    switch (code) {
    case 0: return QStringLiteral("压缩成功！");
    case 1: return QStringLiteral("对不起，创建系统对象失败！");
    case 2: return QStringLiteral("对不起，您所选定文件格式错误");
    default: return QStringLiteral("对不起，请先关闭数据库");
    }
}

}  // namespace shell
