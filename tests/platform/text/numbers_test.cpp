/*
 * Checks the number helpers used for amounts. They read the number a text begins with and write a
 * double with at most 13 significant digits. They round half away from zero to a number of
 * decimals and format with fixed decimals and thousands separators. They also compare amounts with
 * a tolerance and fold full-width forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text/numbers.h"

using namespace platform::text;

// Reading stops at the first character that cannot continue a number, so "1,234" gives 1 and "2e+"
// gives 2. Full-width digits and the ideographic space read like ASCII. An overflowing exponent
// and the words INF and NAN give 0.
TEST(LeadingNumber, ReadsOnlyTheNumberTheTextBeginsWith) {
    struct Case { QString text; double value; };
    const Case cases[] = {
        {"", 0},          {"abc", 0},          {"12abc", 12},          {"12.5元", 12.5},
        {"1,234", 1},     {"-3.25", -3.25},    {"+7", 7},              {"  42", 42},
        {".5", 0.5},      {"5.", 5},           {"-", 0},               {".", 0},
        {"-.", 0},        {"１２．５", 12.5},  {"－８", -8},           {"\u3000３", 3},
        {"1E+13", 1e13},  {"1.5E-05", 1.5e-5}, {"2e3x", 2000},         {"2e", 2},
        {"2e+", 2},       {"3E-x", 3},         {"1e999", 0},           {"12 34", 12},
        {"INF", 0},       {"-INF", 0},         {"NAN", 0},             {"0.1", 0.1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.text), c.value) << c.text.toStdString();
}

// 100/3 keeps 13 significant digits, two before the point and eleven after. 12345678901234 is cut
// to 1.234567890123E+13. 1e-4 is still written plainly, while 1.5e-5 and 1e13 take an exponent
// with a sign and at least two digits.
TEST(NumberToText, ThirteenSignificantDigitsAndNoTrailingZeros) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {1234.5, "1234.5"},
        {-2.25, "-2.25"},
        {100.0 / 3, "33.33333333333"},
        {0.1 + 0.2, "0.3"},
        {1e-4, "0.0001"},
        {1.5e-5, "1.5E-05"},
        {9999999999999, "9999999999999"},
        {1e13, "1E+13"},
        {12345678901234.0, "1.234567890123E+13"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_to_text(c.value), QString(c.text)) << c.text;
    // What is written reads back as the same number.
    for (double v : {1234.5, 1.5e-5, 1e13, -0.0001, 33.33333333333})
        EXPECT_DOUBLE_EQ(leading_number(number_to_text(v)), v);
}

// 1.0049 stays 1.0 at two decimals, so the tiny amount added is well under the 0.0001 between it
// and the half. -0.001 rounds to a plain 0.
TEST(RoundTo, AddsATinyAmountThenRoundsHalfAwayFromZero) {
    struct Case { double value; int decimals; double rounded; };
    const Case cases[] = {
        {1.005, 2, 1.01},   {12.345, 2, 12.35},  {-12.345, 2, -12.35}, {2.5, 0, 3},
        {-2.5, 0, -3},      {2.4999, 0, 2},      {0.125, 2, 0.13},     {1.0049, 2, 1.0},
        {33.3333333, 4, 33.3333}, {-0.001, 2, 0}, {1e300, 2, 1e300},   {123456789.125, 2, 123456789.13},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(round_to(c.value, c.decimals), c.rounded) << c.value;
    EXPECT_FALSE(std::signbit(round_to(-0.001, 2)));  // never a negative zero
    // A decimal half rounds away from zero at every magnitude an amount can
    // have, although its binary form lies a few units of the last place below
    // the half once the value is scaled.
    const Case halves[] = {
        {1145.475, 2, 1145.48},       {4479.065, 2, 4479.07},         {10000.005, 2, 10000.01},
        {-10000.005, 2, -10000.01},   {5000000.015, 2, 5000000.02},   {643811353.925, 2, 643811353.93},
        {1145.4749, 2, 1145.47},      {10000.0049, 2, 10000.0},       {643811353.9249, 2, 643811353.92},
    };
    for (const auto& c : halves) EXPECT_DOUBLE_EQ(round_to(c.value, c.decimals), c.rounded) << c.value;
    EXPECT_TRUE(std::isnan(round_to(std::nan(""), 2)));
}

TEST(FormatNumber, FixedDecimalsWithThousandsSeparators) {
    struct Case { double value; int decimals; bool thousands; const char* text; };
    const Case cases[] = {
        {1234.5, 2, true, "1,234.50"},
        {1234567.891, 2, true, "1,234,567.89"},
        {-1234567.891, 2, true, "-1,234,567.89"},
        {999.995, 2, true, "1,000.00"},
        {123, 2, true, "123.00"},
        {-123456, 0, true, "-123,456"},
        {1234.5, 0, true, "1,235"},
        {1234.5, 2, false, "1234.50"},
        {1.005, 2, false, "1.01"},
        {-0.001, 2, true, "0.00"},
        {0, 4, true, "0.0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.decimals, c.thousands), QString(c.text)) << c.text;
}

// The tolerance lies between the two differences tried: 5e-8 counts as equal, 2e-7 does not.
TEST(AmountsEqual, WithinOneTenMillionth) {
    EXPECT_TRUE(amounts_equal(1000.0, 1000.00000005));
    EXPECT_TRUE(amounts_equal(0.1 + 0.2, 0.3));
    EXPECT_FALSE(amounts_equal(1000.0, 1000.0000002));
}

TEST(FoldFullWidth, FoldsFormsAndIdeographicSpace) {
    EXPECT_EQ(fold_full_width(u"（１２３，ＡＢｃ）\u3000！"), QString("(123,ABc) !"));
    EXPECT_EQ(fold_full_width(u"中文。"), u"中文。"_qs);  // not full-width forms
}
