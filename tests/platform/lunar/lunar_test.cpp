#include <gtest/gtest.h>

#include "platform/lunar/lunar.h"

using platform::lunar::from_gregorian;

// Lunar new years, last days of the old year, leap months and the window's
// own example, from the published calendar tables.
TEST(Lunar, DatesFromThePublishedTables) {
    struct Case { int y, m, d; const char* animal; int month, day; bool leap; };
    const Case cases[] = {
        {2015, 2, 19, "羊", 1, 1, false},    // 乙未 new year
        {2015, 2, 18, "马", 12, 30, false},  // 甲午 除夕
        {2015, 2, 4, "马", 12, 16, false},   // 立春: still the old year
        {2015, 1, 1, "马", 11, 11, false},   // 1 January: still the old year
        {2015, 12, 2, "羊", 10, 21, false},  // 农历[羊年] 10月21日
        {2015, 12, 1, "羊", 10, 20, false},
        {2023, 3, 21, "兔", 2, 30, false},
        {2023, 3, 22, "兔", 2, 1, true},     // 闰二月初一
        {2023, 4, 20, "兔", 3, 1, false},
        {2020, 1, 25, "鼠", 1, 1, false},
        {2020, 5, 23, "鼠", 4, 1, true},     // 闰四月初一
        {2017, 7, 23, "鸡", 6, 1, true},     // 闰六月初一
        {2014, 10, 24, "马", 9, 1, true},    // 闰九月初一
        {2000, 2, 5, "龙", 1, 1, false},
        {2001, 1, 24, "蛇", 1, 1, false},
        {2010, 2, 14, "虎", 1, 1, false},
        {2016, 2, 8, "猴", 1, 1, false},
        {2018, 2, 16, "狗", 1, 1, false},
        {2019, 2, 5, "猪", 1, 1, false},
        {2021, 2, 12, "牛", 1, 1, false},
        {2024, 2, 10, "龙", 1, 1, false},
        {2025, 1, 29, "蛇", 1, 1, false},
        {2016, 2, 29, "猴", 1, 22, false},
    };
    for (const Case& c : cases) {
        const auto lunar = from_gregorian(c.y, c.m, c.d);
        ASSERT_TRUE(lunar) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(lunar->animal, c.animal) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(lunar->month, c.month) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(lunar->day, c.day) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(lunar->leap_month, c.leap) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(Lunar, ImpossibleOrUncoveredDatesGiveNothing) {
    const int dates[][3] = {{2015, 2, 30}, {2017, 2, 29}, {2015, 13, 1}, {2015, 0, 1}, {1899, 12, 31}};
    for (const auto& d : dates) EXPECT_FALSE(from_gregorian(d[0], d[1], d[2])) << d[0] << "-" << d[1] << "-" << d[2];
}
