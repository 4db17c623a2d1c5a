/*
 * Checks amount_in_capitals against voucher wording. ±0.004 gives 零 and whole yuan end in 整. A
 * skipped place is marked 零, and 1.005 rounds up to 壹元零壹分. Negatives start with 负, and a size of
 * 1e13 or more, or NaN, gives 溢出.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/capitals.h"

using namespace platform::text;

TEST(AmountInCapitals, WritesAmountsTheWayVouchersDo) {
    struct Case { double amount; const char* text; };
    const Case cases[] = {
        {0, "零"},
        {0.004, "零"},
        {-0.004, "零"},
        {0.05, "伍分"},
        {0.5, "伍角"},
        {0.15, "壹角伍分"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {15, "壹拾伍元整"},
        {110, "壹佰壹拾元整"},
        {1001, "壹仟零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {1100.1, "壹仟壹佰元壹角"},
        {10050.05, "壹万零伍拾元零伍分"},
        {100000.5, "壹拾万元伍角"},
        {1000100, "壹佰万零壹佰元整"},
        {105000000, "壹亿零伍佰万元整"},
        {100000001, "壹亿零壹元整"},
        {1234567890.12, "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元壹角贰分"},
        {1000000000000, "壹万亿元整"},
        {1.005, "壹元零壹分"},
        {10000.005, "壹万元零壹分"},
        {-1234.5, "负壹仟贰佰叁拾肆元伍角"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {10000000000000.0, "溢出"},
        {-10000000000000.0, "溢出"},
        {std::nan(""), "溢出"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_in_capitals(c.amount), QString(c.text)) << c.amount;
}
