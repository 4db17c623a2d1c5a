#pragma once
// The program's connections open with the file's triggers off
// (platform/db/connection.h). A test that plants a trigger to make one of
// the program's writes fail turns triggers on for the connection that is to
// run it, before planting it, temporary or not.
#include <sqlite3.h>

namespace testsupport {

inline void allow_triggers(sqlite3* db) { sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }

}  // namespace testsupport
