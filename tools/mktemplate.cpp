// Builds the template database from its SQL source:
//   mktemplate <source.sql> <out.vk>
// The file carries the verifier of the database password: the one named by
// set.ini beside the source (section 其他, key 数据库密码), else the default.
// It is written next to its final name and renamed into place, so an
// interrupted build never leaves a half-made template behind.
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/db/connection.h"
#include "platform/db/password.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplate <source.sql> <out.vk>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mktemplate: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream sql;
    sql << in.rdbuf();
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString password =
        platform::db::database_password_from_settings(QFileInfo(source).absolutePath() + QStringLiteral("/set.ini"));
    QString error;
    if (!platform::db::create_database_from_sql(QString::fromLocal8Bit(argv[2]), sql.str(), password, &error)) {
        std::fprintf(stderr, "mktemplate: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
