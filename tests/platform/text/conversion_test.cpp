#include <gtest/gtest.h>

#include <memory>
#include <unicode/translit.h>

#include "platform/text/conversion.h"

using platform::text::convert_by_code;

namespace {

// ICU's own transliteration of the whole text at once.
QString icu_whole(const char* id, const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    t->transliterate(s);
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

}  // namespace

// Texts are converted run by run between characters no rule names; the
// rules that look at their neighbours (余 after a numeral, 周 before one,
// 丰 before 姿) must give what ICU gives for the whole text.
TEST(Conversion, SimplifiedAndTraditionalFormsAsICUGivesThem) {
    const char* texts[] = {"资产负债表", "三余款 余额 其余", "周一 周末 一周", "丰姿 丰收", "生姜 姜太公",
                           "于飞 单于 于是", "昆仑山 下仑", "第12行，共3页；应交税费\\未交增值税",
                           "2014年5月31日 某某贸易有限公司", "𠀀 emoji 😀 后面", "", "abc"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(convert_by_code(text, 1), icu_whole("Hans-Hant", text));
        const QString traditional = icu_whole("Hans-Hant", text);
        EXPECT_EQ(convert_by_code(traditional, 5), icu_whole("Hant-Hans", traditional));
    }
    EXPECT_EQ(convert_by_code("资产负债表", 1), "資產負債表");
    EXPECT_EQ(convert_by_code("資產負債表", 5), "资产负债表");
}

TEST(Conversion, JapaneseFormsAndUnknownCodes) {
    EXPECT_EQ(convert_by_code("图书馆", 6), "図書館");
    EXPECT_EQ(convert_by_code("図書館", 7), "图书馆");
    // What Shift_JIS cannot hold does not survive code 6.
    EXPECT_EQ(convert_by_code("图😀", 6), "図?");
    for (int code : {0, 2, 3, 4, 8, -1}) EXPECT_EQ(convert_by_code("资产", code), "资产") << code;
}
