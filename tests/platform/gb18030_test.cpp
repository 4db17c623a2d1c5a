/*
 * Tests the GB18030 text helpers. gbk_length counts encoded bytes: ASCII takes 1, Chinese and €
 * take 2, and emoji take 4. to_gb18030 and from_gb18030 are checked to round-trip. compare_gb18030
 * is checked to order texts as their encoded bytes would, wherever two texts first differ.
 */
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
    // 应收账款\甲公司 has seven Chinese characters and a backslash: 7×2+1 = 15.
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
    // The expected order follows the GB18030 bytes, not the code points.
    EXPECT_EQ(names, (std::vector<std::string>{"财务费用", "贷", "管理费用", "借", "平", "销售费用", "主营业务成本"}));
    EXPECT_EQ(compare_gb18030("abc", "abc"), 0);
    EXPECT_LT(compare_gb18030("ab", "abc"), 0);
    // 'A' (0x41) sorts before 'a' (0x61).
    EXPECT_LT(compare_gb18030("A", "a"), 0);  // byte-wise, case counts
}

// The comparison must order texts exactly as their GB18030 bytes do, wherever
// the first difference falls (it scans shared beginnings in 8-byte steps).
TEST(Gb18030, ComparesAsTheEncodedBytesDo) {
    const std::string base = "应收账款\\甲公司ab";  // 3-byte characters straddle the 8-byte steps
    std::vector<std::string> texts = {"", "a", "abcdefgh", "abcdefghi", "abcdefgi", "abcdefgh€", "abcdefgh啊",
                                      "abcdefg啊", "abcdefg€", "1234567\x7f", "1234567\xc2\x80"};
    for (size_t cut = 0; cut <= base.size(); ++cut) {
        // Skips UTF-8 continuation bytes (10xxxxxx), so each cut falls between whole characters.
        if (cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) continue;  // inside a character
        texts.push_back(base.substr(0, cut));
        texts.push_back(base.substr(0, cut) + "啊");
        texts.push_back(base.substr(0, cut) + "z");
        texts.push_back(base.substr(0, cut) + "😀");
    }
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            ASSERT_EQ(sign(compare_gb18030(a, b)), sign(to_gb18030(a).compare(to_gb18030(b)))) << a << " | " << b;
}
