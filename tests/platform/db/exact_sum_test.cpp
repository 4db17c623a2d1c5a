// Sums of money that do not depend on the order of adding: the SQL sum() and
// total() of every connection and the running-total helper, and the result
// rules of sum() and total() against SQLite's own.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "platform/db/jet_functions.h"
#include "platform/text/exact_sum.h"

namespace dbtest {
namespace {

// 20,000 two-decimal amounts near 2e8 as a set of balanced vouchers would
// hold them: 9,000 debit lines each met by a credit line of the same amount
// (any cents), and 2,000 lines of mixed sign in quarters of a yuan (exact in
// binary, so the exact decimal total is also the exact sum of the doubles).
// Amounts in integer cents.
std::vector<std::int64_t> amounts_in_cents() {
    std::mt19937_64 rng(20151202);
    std::uniform_int_distribution<std::int64_t> near_2e8(15'000'000'000, 25'000'000'000);
    std::vector<std::int64_t> cents;
    for (int i = 0; i < 9000; ++i) {
        const std::int64_t a = near_2e8(rng);
        cents.push_back(a);
        cents.push_back(-a);
    }
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t a = near_2e8(rng) / 25 * 25;
        cents.push_back(i % 3 == 0 ? -a : a);
    }
    return cents;
}

double plain_sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

TEST_F(DbTest, SumsOfManyAmountsAreExactInEveryOrder) {
    const std::vector<std::int64_t> cents = amounts_in_cents();
    std::int64_t exact_cents = 0;
    for (std::int64_t c : cents) exact_cents += c;
    const double exact = static_cast<double>(exact_cents) / 100;

    std::vector<double> as_given;
    for (std::int64_t c : cents) as_given.push_back(static_cast<double>(c) / 100);
    std::vector<std::pair<const char*, std::vector<double>>> orders;
    orders.push_back({"as given", as_given});
    std::vector<double> sorted = as_given;
    std::sort(sorted.begin(), sorted.end());
    orders.push_back({"sorted", sorted});
    orders.push_back({"reversed", std::vector<double>(sorted.rbegin(), sorted.rend())});
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<double> shuffled = as_given;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        orders.push_back({seed == 1 ? "shuffled 1" : seed == 2 ? "shuffled 2" : "shuffled 3", shuffled});
    }

    double worst_plain = 0;
    for (const auto& [name, values] : orders) {
        platform::text::CompensatedSum helper;
        for (double v : values) helper.add(v);
        EXPECT_NEAR(helper.value(), exact, 1e-9) << name;
        worst_plain = std::max(worst_plain, std::fabs(plain_sum(values) - exact));

        // the rows in this order: the table is read in the order they went in
        ASSERT_TRUE(exec("delete * from 明细账"));
        {
            platform::db::Transaction t(c);
            for (double v : values) ASSERT_TRUE(c.execute("insert into 明细账(借方) values(?)", {v}));
            ASSERT_TRUE(t.commit());
        }
        platform::db::Recordset rs(c);
        ASSERT_TRUE(rs.open("select sum(借方) as s, total(借方) as t from 明细账"));
        double sum = 0, total = 0;
        ASSERT_TRUE(rs.read_double("s", sum));
        ASSERT_TRUE(rs.read_double("t", total));
        EXPECT_NEAR(sum, exact, 1e-9) << name;
        EXPECT_NEAR(total, exact, 1e-9) << name;
    }
    // Without compensation the same amounts drift past the books' tolerance.
    EXPECT_GT(worst_plain, 1e-7);
}

// One in-memory connection with the program's sum() and total(), one with
// SQLite's own.
class SumRules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &ours), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(":memory:", &builtin), SQLITE_OK);
        ASSERT_TRUE(platform::db::register_jet_functions(ours));
    }
    void TearDown() override {
        sqlite3_close(ours);
        sqlite3_close(builtin);
    }
    // "type:value" of every column of every row, or "error:<message>".
    static std::string run(sqlite3* db, const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "error:" + std::string(sqlite3_errmsg(db));
        std::string out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                static const char* kTypes[] = {"", "integer", "real", "text", "blob", "null"};
                out += kTypes[sqlite3_column_type(st, i)];
                out += ':';
                if (sqlite3_column_type(st, i) == SQLITE_FLOAT) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, i));
                    out += buf;
                } else if (const unsigned char* t = sqlite3_column_text(st, i)) {
                    out += reinterpret_cast<const char*>(t);
                }
                out += ' ';
            }
            out += '|';
        }
        if (rc != SQLITE_DONE) out = "error:" + std::string(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* ours = nullptr;
    sqlite3* builtin = nullptr;
};

TEST_F(SumRules, KeepSqlitesResultRules) {
    struct Case {
        const char* values;  // a VALUES list of column x
        const char* sum;     // what sum(x) gives
        const char* total;   // what total(x) gives
    };
    const Case cases[] = {
        {"(1),(2),(3)", "integer:6 |", "real:6 |"},
        {"(1),(NULL),(2)", "integer:3 |", "real:3 |"},
        {"(NULL),(NULL)", "null: |", "real:0 |"},
        {"(1),(2.5)", "real:3.5 |", "real:3.5 |"},
        {"(2.5),(1)", "real:3.5 |", "real:3.5 |"},
        {"(9223372036854775807),(1)", "error:integer overflow", "real:9.2233720368547758e+18 |"},
        {"(-9223372036854775807),(-2)", "error:integer overflow", "real:-9.2233720368547758e+18 |"},
        {"(9223372036854775807),(-1)", "integer:9223372036854775806 |", "real:9.2233720368547758e+18 |"},
        {"(0.5),(9223372036854775807),(1)", "real:9.2233720368547758e+18 |", "real:9.2233720368547758e+18 |"},
        {"('12'),('3')", "integer:15 |", "real:15 |"},
        {"('12'),('3.5'),('abc')", "real:15.5 |", "real:15.5 |"},
        {"('7x'),(1)", "real:8 |", "real:8 |"},
        {"(x'31'),(1)", nullptr, nullptr},
        {"(1e308),(1e308)", "real:inf |", "real:inf |"},
        // the exact sum of the three doubles (a plain sum gives 5.55e-17)
        {"(0.1),(0.2),(-0.3)", "real:2.7755575615628914e-17 |", "real:2.7755575615628914e-17 |"},
    };
    for (const Case& k : cases) {
        for (const char* fn : {"sum", "total"}) {
            const std::string sql = std::string("select ") + fn + "(x) from (select column1 as x from (values " +
                                    k.values + "))";
            const std::string got = run(ours, sql);
            const char* want = fn[0] == 's' ? k.sum : k.total;
            if (want) {
                EXPECT_EQ(got, want) << sql;
            }
            // the same type as SQLite's own; the value too, where plain
            // summation is exact
            const std::string theirs = run(builtin, sql);
            EXPECT_EQ(got.substr(0, got.find(':')), theirs.substr(0, theirs.find(':'))) << sql;
            if (std::string(k.values) != "(0.1),(0.2),(-0.3)") {
                EXPECT_EQ(got, theirs) << sql;
            }
        }
    }
}

TEST_F(SumRules, NoRowsGroupsAndWindowsAsSqlite) {
    const char* queries[] = {
        "select sum(x), total(x) from (select 1 as x) where 0",
        "select count(*), sum(x) from (select 1 as x) where 0 group by x",
        "select g, sum(x), total(x) from (select column1 as g, column2 as x from (values (1,2),(2,3.5),(1,NULL),(2,1)))"
        " group by g order by g",
        "select sum(x) over (order by i rows between 1 preceding and current row),"
        " total(x) over (order by i rows between 1 preceding and current row)"
        " from (select column1 as i, column2 as x from (values (1,1),(2,NULL),(3,NULL),(4,2.5),(5,3)))",
        "select sum(x) over (order by i rows between 1 preceding and current row)"
        " from (select column1 as i, column2 as x from (values (1,9223372036854775807),(2,-9223372036854775807),"
        "(3,5)))",
        "select sum(x) filter (where x > 1) from (select column1 as x from (values (1),(2),(3)))",
        "select sum(distinct x) from (select column1 as x from (values (1),(1),(2.5)))",
    };
    for (const char* q : queries) EXPECT_EQ(run(ours, q), run(builtin, q)) << q;
    EXPECT_EQ(run(ours, queries[0]), "null: real:0 |");
}

}  // namespace
}  // namespace dbtest
