// Builds the template database from its SQL source:
//   mktemplate <source.sql> <out.vk>
// The file carries the verifier of the database password: the one named by
// set.ini beside the source (section 其他, key 数据库密码), else the default;
// a set.ini that cannot be read stops it.
// It is written next to its final name and renamed into place, so an
// interrupted build never leaves a half-made template behind.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/db/connection.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/settings.h"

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
    // The source lies in <root>/Kvdata/sys/: the shipped settings beside it
    // name the password, as they will in the run folder.
    const QString source = QString::fromLocal8Bit(argv[1]);
    platform::set_run_dir_override(QFileInfo(source).absoluteDir().absoluteFilePath(QStringLiteral("../..")));
    // A settings file that cannot be read names no password: the default
    // would make a template no installation of those settings opens.
    if (const QString problem = shell::settings_read_problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "mktemplate: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    const QString password = shell::database_password();
    QString error;
    if (!platform::db::create_database_from_sql(QString::fromLocal8Bit(argv[2]), sql.str(), password, &error)) {
        std::fprintf(stderr, "mktemplate: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
