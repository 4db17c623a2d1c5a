/*
 * Checks the conversion between OLE dates and texts such as 2015年12月1日 in both directions,
 * together with the weekday, and the program clock that tests can fix and reset.
 */
#include <gtest/gtest.h>

#include "platform/text/clock.h"
#include "platform/text/dates.h"

#include <cstdlib>

using namespace platform::text;

TEST(DateText, WritesAndParsesWithoutLeadingZeros) {
    struct Case { int y, m, d; const char* text; const char* weekday; };
    const Case cases[] = {
        {2015, 12, 1, "2015年12月1日", "星期二"},
        {2014, 10, 7, "2014年10月7日", "星期二"},
        {2000, 2, 29, "2000年2月29日", "星期二"},
        {1976, 1, 13, "1976年1月13日", "星期二"},
        {2024, 6, 30, "2024年6月30日", "星期日"},
        {2024, 7, 6, "2024年7月6日", "星期六"},
        {2024, 7, 1, "2024年7月1日", "星期一"},
    };
    for (const auto& c : cases) {
        OleDate date = 0, parsed = 0;
        ASSERT_TRUE(ole_from_ymd(c.y, c.m, c.d, date));
        EXPECT_EQ(ole_to_date_text(date), QString(c.text));
        EXPECT_EQ(weekday_name(date), QString(c.weekday)) << c.text;
        ASSERT_TRUE(date_text_to_ole(QString(c.text), parsed)) << c.text;
        EXPECT_EQ(parsed, date);
    }
    OleDate parsed = 0;
    // Leading zeros are accepted when reading but are not written back.
    ASSERT_TRUE(date_text_to_ole(u"2015年01月05日", parsed));
    EXPECT_EQ(ole_to_date_text(parsed), QString("2015年1月5日"));
}

TEST(DateText, RefusesWhatIsNotADay) {
    // Refused: an empty text, 29 February of a common year, month 13, a missing 日, the ISO form,
    // trailing text, no year, an inner space and full-width digits.
    for (const char* text : {"", "2015年2月29日", "2015年13月1日", "2015年12月1", "2015-12-01", "2015年12月1日x",
                             "年12月1日", "2015年 12月1日", "２０１５年1月1日"}) {
        // Preset to 42 so the test can see that a refused text leaves the output untouched.
        OleDate out = 42;
        EXPECT_FALSE(date_text_to_ole(QString(text), out)) << text;
        EXPECT_EQ(out, 42);
    }
}

TEST(ProgramClock, TodayFollowsAFixedClockUntilReset) {
    set_fixed_now(QDateTime(QDate(2015, 12, 2), QTime(8, 30, 15)));
    EXPECT_EQ(ole_to_iso(today()), "2015-12-02");
    EXPECT_EQ(now(), QDateTime(QDate(2015, 12, 2), QTime(8, 30, 15)));
    EXPECT_EQ(now(), now());  // a fixed clock stands still
    set_fixed_now(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    EXPECT_EQ(ole_to_date_text(today()), "2016年1月1日");
    reset_clock();
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime read = now();
    EXPECT_GE(read, before);
    EXPECT_LE(read, QDateTime::currentDateTime());
    // a fixed clock left behind by a test: the next test starts on the system's
    set_fixed_now(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
}

// Passes only if the fixed clock set at the end of the previous test was reset before this one
// starts, with five seconds of margin for the system clock.
TEST(ProgramClock, EveryTestStartsOnTheSystemClock) {
    EXPECT_LE(std::abs(now().secsTo(QDateTime::currentDateTime())), 5);
}
