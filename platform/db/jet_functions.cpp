#include "platform/db/jet_functions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/text/dates.h"
#include "platform/text/exact_sum.h"
#include "platform/text/gb18030.h"
#include "platform/text/numbers.h"

namespace platform::db {
namespace {

constexpr const char* kInvalidCall = "Invalid procedure call or argument";

bool any_null(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

std::string_view text_of(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, sqlite3_value_bytes(v)) : std::string_view();
}

// Byte offset of code point number `count` (0-based) of a UTF-8 text, or
// the text's size when it has fewer.
size_t offset_of(std::string_view s, sqlite3_int64 count) {
    size_t i = 0;
    while (i < s.size() && count > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --count;
    }
    return i;
}
sqlite3_int64 length_of(std::string_view s) {
    sqlite3_int64 n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void result_text(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Year, month and day of a stored date text ("YYYY-MM-DD", optionally
// followed by a time); false for anything else.
bool parse_date(sqlite3_value* v, int& y, int& m, int& d) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const std::string_view s = text_of(v);
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
    auto num = [&](size_t from, size_t len, int& out) {
        out = 0;
        for (size_t i = from; i < from + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    return num(0, 4, y) && num(5, 2, m) && num(8, 2, d) && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// Days since 1970-01-01 of a civil date.
sqlite3_int64 days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const sqlite3_int64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<sqlite3_int64>(doe) - 719468;
}

template <int Part>
void date_part(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int ymd[3];
    if (!parse_date(argv[0], ymd[0], ymd[1], ymd[2])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, ymd[Part]);
}

// The local date: SQLite's date() would give the UTC one.
void jet_date(sqlite3_context* ctx, int, sqlite3_value**) {
    result_text(ctx, platform::text::ole_to_iso(platform::text::today()).toStdString());
}

void jet_datediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    int y1, m1, d1, y2, m2, d2;
    if (!parse_date(argv[1], y1, m1, d1) || !parse_date(argv[2], y2, m2, d2))
        return sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
    const std::string_view unit = text_of(argv[0]);
    auto is = [&](std::string_view u) {
        return unit.size() == u.size() && sqlite3_strnicmp(unit.data(), u.data(), static_cast<int>(u.size())) == 0;
    };
    if (is("d") || is("y"))
        sqlite3_result_int64(ctx, days_from_civil(y2, m2, d2) - days_from_civil(y1, m1, d1));
    else if (is("m"))
        sqlite3_result_int64(ctx, (y2 - y1) * 12 + (m2 - m1));
    else if (is("q"))
        sqlite3_result_int64(ctx, (y2 - y1) * 4 + (m2 - 1) / 3 - (m1 - 1) / 3);
    else if (is("yyyy"))
        sqlite3_result_int64(ctx, y2 - y1);
    else
        sqlite3_result_error(ctx, kInvalidCall, -1);
}

// instr(s, t) or instr(start, s, t): 1-based character position, 0 when absent.
void jet_instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_int64 start = 1;
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        if (start < 1) return sqlite3_result_error(ctx, kInvalidCall, -1);
        ++argv;
    }
    const std::string_view s = text_of(argv[0]), t = text_of(argv[1]);
    const size_t from = offset_of(s, start - 1);
    if (start - 1 > length_of(s)) return sqlite3_result_int(ctx, 0);
    const size_t at = s.find(t, from);
    sqlite3_result_int64(ctx, at == std::string_view::npos ? 0 : length_of(s.substr(0, at)) + 1);
}

void jet_left(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_error(ctx, kInvalidCall, -1);
    const std::string_view s = text_of(argv[0]);
    result_text(ctx, s.substr(0, offset_of(s, n)));
}

void jet_right(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_error(ctx, kInvalidCall, -1);
    const std::string_view s = text_of(argv[0]);
    const sqlite3_int64 len = length_of(s);
    result_text(ctx, s.substr(offset_of(s, n >= len ? 0 : len - n)));
}

// mid(s, start[, n]): characters from start (1-based); '' beyond the end.
void jet_mid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    const sqlite3_int64 n = argc == 3 ? sqlite3_value_int64(argv[2]) : -1;
    if (start < 1 || (argc == 3 && n < 0)) return sqlite3_result_error(ctx, kInvalidCall, -1);
    std::string_view s = text_of(argv[0]);
    s = s.substr(offset_of(s, start - 1));
    result_text(ctx, argc == 3 ? s.substr(0, offset_of(s, n)) : s);
}

void jet_int(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

// val(s): the leading number of a text, 0 when there is none.
void jet_val(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    const std::string s(text_of(argv[0]));
    sqlite3_result_double(ctx, std::strtod(s.c_str(), nullptr));
}

// The system's rounding to n decimals: 1e-12 is added to the magnitude
// scaled by 10^n, which is then rounded half away from zero, so that
// round(0.125, 2) is 0.13 and binary near-halves such as 1.005 round up.
void system_round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, platform::text::round_to(sqlite3_value_double(argv[0]),
                                                        argc == 2 ? sqlite3_value_int(argv[1]) : 0));
}

// sum() and total() with compensated summation, keeping SQLite's rules for
// the result: integers alone sum to an integer (an overflow is an error for
// sum, a real for total), any real makes the result real, NULLs are skipped,
// texts count as the number they read as (a numeric text as its number,
// another by its leading number, else 0), and over no value sum gives NULL
// and total 0.0. They also serve as window functions.
struct ExactSum {
    platform::text::CompensatedSum real;  // every value, as a double
    sqlite3_int64 integer;                // the exact sum while only integers came
    sqlite3_int64 count;                  // values other than NULL
    bool approx;                          // a value other than an integer came
    bool overflow;                        // the integer sum overflowed
};

void exact_sum_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return;
    auto* p = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!p) return sqlite3_result_error_nomem(ctx);
    ++p->count;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        p->real.add_integer(v);
        if (!p->approx && __builtin_add_overflow(p->integer, v, &p->integer)) p->approx = p->overflow = true;
    } else {
        p->real.add(sqlite3_value_double(argv[0]));
        p->approx = true;
    }
}

// A value leaving the frame of a window.
void exact_sum_inverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return;
    auto* p = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!p) return sqlite3_result_error_nomem(ctx);
    --p->count;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        if (v == std::numeric_limits<sqlite3_int64>::min()) {
            p->real.add_integer(std::numeric_limits<sqlite3_int64>::max());
            p->real.add(1.0);
        } else {
            p->real.add_integer(-v);
        }
        if (!p->approx && __builtin_sub_overflow(p->integer, v, &p->integer)) p->approx = p->overflow = true;
    } else {
        p->real.add(-sqlite3_value_double(argv[0]));
    }
}

void exact_sum_value(sqlite3_context* ctx) {
    const auto* p = static_cast<const ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || p->count <= 0) return sqlite3_result_null(ctx);
    if (p->overflow) return sqlite3_result_error(ctx, "integer overflow", -1);
    if (p->approx) return sqlite3_result_double(ctx, p->real.value());
    sqlite3_result_int64(ctx, p->integer);
}

void exact_total_value(sqlite3_context* ctx) {
    const auto* p = static_cast<const ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!p) return sqlite3_result_double(ctx, 0.0);
    sqlite3_result_double(ctx, p->approx ? p->real.value() : static_cast<double>(p->integer));
}

bool register_exact_sums(sqlite3* db) {
    // innocuous as the built-in ones: views and triggers may use them when the
    // schema is not trusted
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_window_function(db, "sum", 1, flags, nullptr, exact_sum_step, exact_sum_value,
                                          exact_sum_value, exact_sum_inverse, nullptr) == SQLITE_OK &&
           sqlite3_create_window_function(db, "total", 1, flags, nullptr, exact_sum_step, exact_total_value,
                                          exact_total_value, exact_sum_inverse, nullptr) == SQLITE_OK;
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
struct Def {
    const char* name;
    int args;
    Fn fn;
    bool deterministic;
};
constexpr Def kFunctions[] = {
    {"jet_year", 1, date_part<0>, true},     {"jet_month", 1, date_part<1>, true},
    {"jet_day", 1, date_part<2>, true},      {"jet_date", 0, jet_date, false},
    {"jet_now", 0, jet_date, false},         {"jet_datediff", 3, jet_datediff, true},
    {"jet_instr", 2, jet_instr, true},       {"jet_instr", 3, jet_instr, true},
    {"jet_left", 2, jet_left, true},         {"jet_right", 2, jet_right, true},
    {"jet_mid", 2, jet_mid, true},           {"jet_mid", 3, jet_mid, true},
    {"jet_int", 1, jet_int, true},           {"jet_val", 1, jet_val, true},
    {"round", 1, system_round, true},        {"round", 2, system_round, true},
};

}  // namespace

int gbk_collation(void*, int la, const void* a, int lb, const void* b) {
    return platform::text::compare_gb18030(std::string_view(static_cast<const char*>(a), la),
                                           std::string_view(static_cast<const char*>(b), lb));
}

bool register_jet_functions(sqlite3* db) {
    for (const Def& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return false;
    }
    return register_exact_sums(db) &&
           sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, gbk_collation) == SQLITE_OK;
}

}  // namespace platform::db
