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

// The first column of the first row of `sql` as a whole number.
inline int count_of(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

// Balanced postings of 100.25 over the leaf accounts outside profit and
// loss, `rows` of them spread in date order over `days` days from 1 January
// 2015, each leaf with its zero "年初余额" row. Leaves the temporary table
// `leaves` (every leaf account) behind.
inline void fill_balanced_ledger(sqlite3* db, int rows, int days) {
    const char* fill = R"(
        BEGIN;
        CREATE TEMP TABLE leaves AS SELECT 科目名称 AS name FROM 会计科目 a
          WHERE NOT EXISTS (SELECT 1 FROM 会计科目 b WHERE b.上级科目=a.科目名称);
        CREATE TEMP TABLE balance_leaves AS SELECT name FROM leaves
          WHERE name NOT IN (SELECT 科目名称 FROM 会计科目 WHERE 科目分类='损益类');
        INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
          SELECT '2015-01-01', 9999, '年初余额', name, 0, 0, 0, 0 FROM leaves
          WHERE NOT EXISTS (SELECT 1 FROM 明细账 WHERE 科目=name AND 摘要='年初余额');
        INSERT INTO 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)
          WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x < ?1)
          SELECT date('2015-01-01', '+' || (x * ?2 / (?1 + 1)) || ' days'), x % 400 + 1, '往来',
                 (SELECT name FROM balance_leaves WHERE rowid = (x / 2) % (SELECT count(*) FROM balance_leaves) + 1),
                 0, CASE WHEN x % 2 = 0 THEN 100.25 ELSE 0 END, 0, CASE WHEN x % 2 = 1 THEN 100.25 ELSE 0 END
          FROM n;
        COMMIT;)";
    raw(db, QString::fromUtf8(fill)
                .replace("?1", QString::number(rows))
                .replace("?2", QString::number(days))
                .toStdString()
                .c_str());
}
