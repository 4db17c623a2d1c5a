#pragma once
// Small pieces the benchmarks use to fill big books straight through SQLite.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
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

// Books with closed months, straight into the tables: posted lines spread at
// random over `leaves` and the months 1 to `months` of `year`, then each
// month's "本月合计" and "本年累计" rows per leaf in 明细账 and, when asked,
// per top-level account in 总账库 (as closing writes them, 凭证编号 left
// alone). `rows` counts the lines and the marker rows of 明细账 together.
// The lines of the accounts `sold` picks are sales: credits with a quantity.
struct ClosedMonths {
    int rows = 1000000;
    int months = 11;
    int year = 2015;
    unsigned seed = 7;
    std::function<bool(const QString&)> sold;
    bool general_ledger = false;
};

inline void fill_closed_months(sqlite3* db, const QStringList& leaves, const ClosedMonths& f) {
    struct Sums {
        double qd = 0, d = 0, qc = 0, c = 0;
        void add(const Sums& o) {
            qd += o.qd;
            d += o.d;
            qc += o.qc;
            c += o.c;
        }
    };
    raw(db, "begin");
    sqlite3_stmt* detail = nullptr;
    sqlite3_stmt* general = nullptr;
    if (sqlite3_prepare_v2(db, "insert into 明细账 (凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) values (?,?,?,?,?,?,?,?)",
                           -1, &detail, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values (?,?,?,?,?)", -1, &general,
                           nullptr) != SQLITE_OK)
        std::abort();
    const auto text = [](sqlite3_stmt* st, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    const auto step = [](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    };
    const auto line = [&](const QString& date, int number, const QString& summary, const QString& account,
                          const Sums& s) {
        text(detail, 1, date);
        sqlite3_bind_int(detail, 2, number);
        text(detail, 3, summary);
        text(detail, 4, account);
        sqlite3_bind_double(detail, 5, s.qd);
        sqlite3_bind_double(detail, 6, s.d);
        sqlite3_bind_double(detail, 7, s.qc);
        sqlite3_bind_double(detail, 8, s.c);
        step(detail);
    };
    const auto top_row = [&](const QString& date, const QString& summary, const QString& account, const Sums& s) {
        text(general, 1, date);
        text(general, 2, summary);
        text(general, 3, account);
        sqlite3_bind_double(general, 4, s.d);
        sqlite3_bind_double(general, 5, s.c);
        step(general);
    };
    std::mt19937 rng(f.seed);
    const int markers = int(leaves.size()) * f.months * 2;
    const int lines_per_month = (f.rows - markers) / f.months;
    const QString month_total = QStringLiteral("本月合计"), year_to_date = QStringLiteral("本年累计");
    QHash<QString, Sums> ytd, top_ytd;
    for (int m = 1; m <= f.months; ++m) {
        QHash<QString, Sums> month, top_month;
        for (int i = 0; i < lines_per_month; ++i) {
            const QString& a = leaves[int(rng() % leaves.size())];
            const double amount = (rng() % 1000000) / 100.0;
            const bool sale = f.sold && f.sold(a);
            const bool debit = !sale && rng() % 2;
            Sums s;
            (debit ? s.d : s.c) = amount;
            s.qc = sale ? 1 + rng() % 50 : 0;
            month[a].add(s);
            line(QStringLiteral("%1-%2-%3").arg(f.year).arg(m, 2, 10, QLatin1Char('0')).arg(1 + rng() % 28, 2, 10, QLatin1Char('0')),
                 i % 500 + 1, QStringLiteral("过账"), a, s);
        }
        const QString end = last_day(f.year, m);
        for (const QString& a : leaves) {
            const Sums mv = month.value(a);
            Sums& y = ytd[a];
            y.add(mv);
            line(end, 9999, month_total, a, mv);
            line(end, 9999, year_to_date, a, y);
            top_month[a.section(u'\\', 0, 0)].add(mv);
        }
        if (!f.general_ledger) continue;
        for (auto it = top_month.begin(); it != top_month.end(); ++it) {
            Sums& y = top_ytd[it.key()];
            y.add(*it);
            top_row(end, month_total, it.key(), *it);
            top_row(end, year_to_date, it.key(), y);
        }
    }
    sqlite3_finalize(detail);
    sqlite3_finalize(general);
    raw(db, "commit");
}
