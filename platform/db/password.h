#pragma once
// The database password: one for the template and every year data set. It is
// a setting (section "其他", key "数据库密码" of the settings file, read by
// shell::database_password()); this is its value when the key is missing.
// The files are not encrypted: the password only keeps a connection from
// opening a file made with another password.
#include <QString>

namespace platform::db {

QString default_database_password();

}  // namespace platform::db
