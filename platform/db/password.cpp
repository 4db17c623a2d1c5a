/*
 * Supplies the fallback database password for when the setting is missing.
 */
#include "platform/db/password.h"

namespace platform::db {

QString default_database_password() { return QStringLiteral("731946285"); }

}  // namespace platform::db
