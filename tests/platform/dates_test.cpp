/*
 * Checks that calendar days convert to OLE day numbers and to ISO "yyyy-mm-dd" text both ways, and
 * that impossible or malformed dates are refused.
 */
#include <gtest/gtest.h>

#include "platform/text/dates.h"

using namespace platform::text;

TEST(Dates, OleDaysAndIsoText) {
    struct Case { int y, m, d; double ole; const char* iso; };
    const Case cases[] = {
        {1899, 12, 30, 0, "1899-12-30"}, {1900, 1, 1, 2, "1900-01-01"},
        {2015, 12, 1, 42339, "2015-12-01"}, {2016, 2, 29, 42429, "2016-02-29"},
    };
    for (const auto& c : cases) {
        // Starts at -1, which matches no expected value, so a success that wrote nothing fails the
        // check below.
        OleDate ole = -1;
        ASSERT_TRUE(ole_from_ymd(c.y, c.m, c.d, ole));
        EXPECT_EQ(ole, c.ole);
        EXPECT_EQ(ole_to_iso(ole), c.iso);
        OleDate back = -1;
        ASSERT_TRUE(iso_to_ole(QString(c.iso), back));
        EXPECT_EQ(back, c.ole);
        EXPECT_EQ(ole_to_iso(c.ole + 0.75), c.iso) << "a time part is dropped";
    }
}

TEST(Dates, RejectsImpossibleDays) {
    // A refused call must leave the output alone, and starting at 7 shows any write.
    OleDate out = 7;
    EXPECT_FALSE(ole_from_ymd(2015, 2, 30, out));
    for (const char* bad : {"2015-2-1", "2015-02-30", "2015/02/01", "abcd-ef-gh", ""})
        EXPECT_FALSE(iso_to_ole(QString(bad), out)) << bad;
    EXPECT_EQ(out, 7);
}
