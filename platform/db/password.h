#pragma once
// The database password: one for the template and every year data set. It is
// a setting, never written into the code's logic: section "其他", key
// "数据库密码" of the settings file; the default below when the file or the
// key is missing. The files are not encrypted: the password only keeps a
// connection from opening a file made with another password.
#include <QString>

namespace platform::db {

// The password used when no setting names one.
QString default_database_password();

// The password named by a settings file (an ini file of UTF-8 text), or the
// default when the file, the section or the key is missing.
QString database_password_from_settings(const QString& ini_path);

}  // namespace platform::db
