#pragma once
// The monthly trend curves and the unit-price curve of the financial
// analysis, worked out without a window over every year of the chain
// (g_first_chain_year to g_set_year): each year's data set is opened
// read-only on the given connection, queried and closed before the next.
//
// Trend curves: one point per closed month, read from the month-total rows
// ("本月合计") of 总账库 and 明细账. The point store keeps 101 entries
// indexed from 1; every query of a year writes from the year's first index,
// the first query labels the points ("201503"), the last query decides how
// many points the year adds. Rows past the store are counted but never
// stored, so a chain of more than 100 points is still recognised.
//
// Unit-price curve: one point per debit line with a quantity of one account
// over all years, in date order; the store keeps the latest 300 lines and the
// latest 100 are drawn.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/db/connection.h"

namespace statements {

inline constexpr int kCurveSets = 5;
inline constexpr int kCurveStoreEntries = 101;
inline constexpr int kPriceStoreEntries = 300;
inline constexpr int kMaxDrawnPoints = 100;

// The items of 组合框1, set 1 first.
const QStringList& curve_set_items();
// The set (1–5) whose item text equals `text`; 0 for none.
int curve_set_of_item(const QString& text);
// The names of the set's curves, in drawing order.
QStringList curve_names(int set);
// The text telling how the set's curves ought to relate (lines joined by CR LF).
QString curve_explanation(int set);

struct TrendCurves {
    int set = 0;                              // 0: the text named no set, nothing was built
    QString explanation;
    int points = 0;                           // n: points of all years
    double largest = 0;                       // M: the largest amount read
    int axis_maximum = 0;                     // 1.3 × the largest of M / 10000 and every value drawn, rounded up
    bool too_many_points = false;             // n over 100: nothing is drawn
    QString message;                          // the message shown then
    QStringList names;                        // per curve
    QStringList labels;                       // per drawn point (at least one)
    std::vector<std::vector<double>> values;  // [curve][drawn point], in 万元 or per cent
    QStringList notes;                        // special-account settings that could not be used
};

// Builds set `set` (1–5) with the coefficient `k`. Leaves `c` closed and
// g_scratch_loop_year one above g_set_year.
TrendCurves build_trend_curves(platform::db::Connection& c, int set, double k);

// The text shown when a chain gives more than 100 points; it names the year
// seven years before that of g_current_period.
QString too_many_points_message();

struct PriceCurve {
    int lines = 0;           // h: the account's purchase lines in all years
    double highest = 0;      // E: the highest unit price
    int axis_maximum = 0;    // E × 1.3, rounded up to a whole number
    int points = 0;          // c: the smaller of h and 100
    QString title;           // the account and " 单价变动曲线图"
    QStringList labels;      // per drawn point (at least one), "45#14/3"
    std::vector<double> prices;
};

// The unit-price curve of `account`. Leaves `c` closed.
PriceCurve build_price_curve(platform::db::Connection& c, const QString& account);

// "45#14/3": voucher 45 of March 2014.
QString price_point_label(int voucher_number, int year, int month);

}  // namespace statements
