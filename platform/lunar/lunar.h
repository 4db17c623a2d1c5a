#pragma once
// The Chinese lunar calendar date of a Gregorian date, as the main window
// shows it ("农历[羊年] 10月21日").
#include <optional>
#include <string_view>

namespace platform::lunar {

struct Date {
    int year = 0;            // the Gregorian year in which this lunar year began
    int month = 0;           // 1..12
    int day = 0;             // 1..30
    bool leap_month = false; // the month is the year's inserted (闰) month
    std::string_view animal; // zodiac animal of the lunar year: 鼠牛虎兔龙蛇马羊猴鸡狗猪
};

// The lunar date of year-month-day. The lunar year, and with it the animal,
// changes at the lunar new year (正月初一), not on 1 January or at 立春.
// Nothing for an impossible date or one outside the calendar tables
// (about 1900-02 to 2100).
std::optional<Date> from_gregorian(int year, int month, int day);

}  // namespace platform::lunar
