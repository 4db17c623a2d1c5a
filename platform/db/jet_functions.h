#pragma once
// The functions that the program's SQL calls and SQLite lacks (or reads
// differently), the system rounding as SQL round(), sum() and total() with
// compensated summation (exact_sum.h) under SQLite's result rules, and the
// GBK collation under which every text column of the books compares and
// sorts.
struct sqlite3;

namespace platform::db {

// Registers all of them on a connection; false when SQLite refuses.
bool register_jet_functions(sqlite3* db);

// The collation "GBK" (an SQLite collation callback): the GB18030 bytes of
// two UTF-8 texts compared byte-wise.
int gbk_collation(void*, int la, const void* a, int lb, const void* b);

}  // namespace platform::db
