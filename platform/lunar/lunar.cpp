#include "platform/lunar/lunar.h"

#include <lunar-date/lunar-date.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform::lunar {

namespace {

constexpr std::string_view kAnimals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                         "马", "羊", "猴", "鸡", "狗", "猪"};

// Year 4 of the common era was a year of the rat; the cycle repeats every 12.
std::string_view animal_of(int lunar_year) {
    return kAnimals[((lunar_year - 4) % 12 + 12) % 12];
}

struct FreeLunarDate {
    void operator()(LunarDate* date) const { lunar_date_free(date); }
};
struct FreeText {
    void operator()(gchar* text) const { g_free(text); }
};

}  // namespace

std::optional<Date> from_gregorian(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::unique_ptr<::LunarDate, FreeLunarDate> date(lunar_date_new());
    GError* error = nullptr;
    lunar_date_set_solar_date(date.get(), GDateYear(year), GDateMonth(month), GDateDay(day), 0,
                              &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    // The numeric fields do not depend on the locale's translations; the
    // month of an inserted (leap) month is written with a leading "*".
    const std::unique_ptr<gchar, FreeText> text(
        lunar_date_strftime(date.get(), "%(nian) %(yue) %(ri)"));
    Date result;
    char lunar_month[8] = {};
    if (std::sscanf(text.get(), "%d %7s %d", &result.year, lunar_month, &result.day) != 3)
        return std::nullopt;
    result.leap_month = lunar_month[0] == '*';
    result.month = std::atoi(lunar_month + result.leap_month);
    result.animal = animal_of(result.year);
    return result;
}

}  // namespace platform::lunar
