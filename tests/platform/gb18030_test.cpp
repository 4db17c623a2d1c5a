#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/gb18030.h"

using namespace platform::text;

TEST(Gb18030, LengthsCountChineseAsTwoBytes) {
    struct Case { std::string text; int length; };
    const std::vector<Case> cases = {
        {"", 0}, {"abc", 3}, {"库存现金", 8}, {"应收账款\\甲公司", 15}, {"（", 2}, {"€", 2}, {"😀", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(gbk_length(c.text), c.length) << c.text;
}

TEST(Gb18030, RoundTripsAndKnownBytes) {
    EXPECT_EQ(to_gb18030("啊"), std::string("\xB0\xA1"));
    for (std::string s : {"库存现金", "abc", "其他（备用）", "😀x"}) EXPECT_EQ(from_gb18030(to_gb18030(s)), s);
}

TEST(Gb18030, SortsNamesInGbkOrder) {
    std::vector<std::string> names = {"主营业务成本", "管理费用", "财务费用", "销售费用", "借", "贷", "平"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return compare_gb18030(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"财务费用", "贷", "管理费用", "借", "平", "销售费用", "主营业务成本"}));
    EXPECT_EQ(compare_gb18030("abc", "abc"), 0);
    EXPECT_LT(compare_gb18030("ab", "abc"), 0);
    EXPECT_LT(compare_gb18030("A", "a"), 0);  // byte-wise, case counts
}
