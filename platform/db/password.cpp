#include "platform/db/password.h"

#include <QFile>

namespace platform::db {

QString default_database_password() { return QStringLiteral("731946285"); }

QString database_password_from_settings(const QString& ini_path) {
    QFile f(ini_path);
    if (!f.open(QIODevice::ReadOnly)) return default_database_password();
    bool in_section = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            in_section = line == QStringLiteral("[其他]");
        } else if (in_section) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && QStringView(line).left(eq).trimmed() == QStringLiteral("数据库密码"))
                return line.mid(eq + 1);
        }
    }
    return default_database_password();
}

}  // namespace platform::db
