#pragma once
// Numbers as the books read, round and write them. Amounts are doubles; the
// rules here are the program's own, so that every window reads "12.5元" as
// 12.5, rounds 1.005 to 1.01 and writes a sum the same way.
#include <QString>
#include <QStringView>
#include <cmath>

namespace platform::text {

// Two amounts are the same amount when they differ by at most this much.
inline constexpr double kAmountTolerance = 1e-7;
inline bool amounts_equal(double a, double b) { return std::fabs(a - b) <= kAmountTolerance; }

// The text with full-width ASCII forms (U+FF01..U+FF5E) and the ideographic
// space folded to their half-width forms: "１２．５" gives "12.5".
QString fold_full_width(QStringView text);

// The number a text begins with, after full-width folding and leading blanks:
// an optional sign, digits with an optional decimal point, and an optional
// exponent ("1.5E-05", the form number_to_text writes for tiny values).
// Anything else ends the number, a thousands separator included ("1,234"
// reads 1, "12abc" 12); no number, or one beyond the range of a double, is 0.
double leading_number(QStringView text);

// A number written with at most 13 significant digits and no trailing zeros
// (1234.5, 100, 0.3333333333333); magnitudes below 0.0001 or from 1e13 on in
// exponent form ("1.5E-05", "1.234567890123E+13"). Zero is "0" whatever its
// sign; infinities and NaN are "INF", "-INF" and "NAN", which read back as 0.
QString number_to_text(double value);

// Rounds to `decimals` places: 1e-12 (or, for large values, a few units of
// the last place) is added to the magnitude times 10^decimals, which is then
// rounded half away from zero, so values that are a hair below the half
// because of binary fractions still round up at every magnitude
// (1.005 -> 1.01, 12.345 -> 12.35, 10000.005 -> 10000.01, -2.5 -> -3 with no
// decimals).
double round_to(double value, int decimals);

// A number rounded to `decimals` places and written with exactly that many,
// with "," every three digits of the whole part unless `thousands` is false:
// 1234.5 with 2 gives "1,234.50", -0.001 with 2 gives "0.00".
QString format_number(double value, int decimals, bool thousands = true);

}  // namespace platform::text
