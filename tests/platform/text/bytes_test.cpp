#include <gtest/gtest.h>

#include "platform/text/bytes.h"

using namespace platform::text;

TEST(Bytes, LengthsAndPositionsCountChineseAsTwo) {
    EXPECT_EQ(byte_length(u""), 0);
    EXPECT_EQ(byte_length(u"应收账款\\甲公司"), 15);
    EXPECT_EQ(byte_length(u"a😀b"), 6);  // outside GBK: four bytes of GB18030

    const QString text = u"a应收😀b"_qs;  // bytes: a=1, 应=2-3, 收=4-5, 😀=6-9, b=10
    struct Case { qsizetype index; int byte_pos; };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 6}, Case{5, 10}, Case{6, 11}})
        EXPECT_EQ(byte_pos_of_index(text, c.index), c.byte_pos) << c.index;
    struct Back { int byte_pos; qsizetype index; };
    for (const Back c : {Back{0, 0}, Back{1, 0}, Back{2, 1}, Back{3, 1}, Back{5, 2}, Back{9, 3}, Back{10, 5}, Back{11, 6}})
        EXPECT_EQ(index_of_byte_pos(text, c.byte_pos), c.index) << c.byte_pos;
}

TEST(Bytes, CutsKeepWholeCharactersOnly) {
    const QString name = u"主营业务收入\\甲产品"_qs;
    struct Case { QString got; QString want; };
    const Case cases[] = {
        {left_bytes(name, 12), u"主营业务收入"_qs},
        {left_bytes(name, 11), u"主营业务收"_qs},  // the cut 入 is left out
        {left_bytes(name, 0), ""},
        {left_bytes(name, 99), name},
        {mid_bytes(name, 14), u"甲产品"_qs},
        {mid_bytes(name, 13, 3), u"\\甲"_qs},
        {mid_bytes(name, 2, 4), u"营"_qs},  // starts inside 主, ends inside 业
        {mid_bytes(name, 40), ""},
        {right_bytes(name, 6), u"甲产品"_qs},
        {right_bytes(name, 5), u"产品"_qs},
        {right_bytes(name, 99), name},
        {mid_bytes(u"2015年12月31日", 11, 2), "31"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.want.toStdString();
}

TEST(Bytes, FindStepsOverWholeCharacters) {
    // 啊啊 is B0A1 B0A1 in GBK and “ is A1B0: its bytes occur across the two
    // characters, where a search by raw bytes would wrongly find it.
    struct Case { QString text, what; int start; int pos; };
    const Case cases[] = {
        {u"2015年12月31日"_qs, u"月"_qs, 1, 9},
        {u"2015年12月31日"_qs, u"日"_qs, 1, 13},
        {u"a\\b\\c"_qs, "\\", 3, 4},
        {u"a\\b\\c"_qs, "\\", 5, -1},
        {u"应收账款"_qs, u"账"_qs, 4, 5},  // from inside 收: the next whole character
        {u"应收账款"_qs, u"应"_qs, 2, -1},
        {u"应收账款"_qs, u"x"_qs, 1, -1},
        {u"abc"_qs, "", 2, 2},
        {u"abc"_qs, "c", 9, -1},
        {u"abc"_qs, "C", 1, -1},  // case counts
        {u"啊啊"_qs, u"“"_qs, 1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(find_bytes(c.text, c.what, c.start), c.pos) << c.text.toStdString();
}
