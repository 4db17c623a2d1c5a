#pragma once
// Small pieces the benchmarks use to fill big books straight through SQLite.
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

#include "platform/text/dates.h"

// Runs `sql`, or ends the benchmark with the engine's message.
inline void raw(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s\n%s\n", sql, err ? err : "");
        std::abort();
    }
}

// The last day of a month as "YYYY-MM-DD".
inline QString last_day(int year, int month) {
    platform::text::OleDate d = 0;
    platform::text::ole_from_ymd(year, month + 1, 1, d);
    return platform::text::ole_to_iso(d - 1);
}
