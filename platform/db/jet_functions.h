#pragma once
// The functions that the program's SQL calls and SQLite lacks (or reads
// differently), the system rounding as SQL round(), and the GBK collation
// under which every text column of the books compares and sorts.
struct sqlite3;

namespace platform::db {

// Registers all of them on a connection; false when SQLite refuses.
bool register_jet_functions(sqlite3* db);

}  // namespace platform::db
