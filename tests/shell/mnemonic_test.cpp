#include <gtest/gtest.h>

#include "platform/text/bytes.h"
#include "shell/mnemonic.h"

using namespace shell;

TEST(MnemonicCode, PinyinInitialsOfTheFullName) {
    struct Case { QString name; const char* code; };
    const Case cases[] = {
        {u"应收账款\\甲公司"_qs, "yszk\\jgs"},
        {u"现金"_qs, "xj"},
        {u"库存商品"_qs, "kcsp"},
        {u"其他（备用）"_qs, "qtby"},      // full-width punctuation gives nothing
        {u"银行存款\\工行"_qs, "yhck\\gh"},
        {u"长期借款"_qs, "cqjk"},
        {u"以前年度损益调整"_qs, "yqndsytz"},
        {u"应付账款"_qs, "yfzk"},
        {u"累计折旧"_qs, "ljzj"},
        {u"其他应收款"_qs, "qtysk"},
        {u"应交税费\\应交增值税\\进项税额"_qs, "yjsf\\yjzzs\\jxse"},
        {u"安饿二中王"_qs, "aeezw"},       // syllables with and without an initial
        {u"Abc-12 (x)"_qs, "Abc-12 (x)"},  // single-byte characters unchanged
        {u"A😀€啊"_qs, "Aa"},              // outside GB2312 Chinese: nothing
        {u""_qs, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(account_mnemonic_code(c.name), QString(c.code)) << c.code;
}

TEST(MnemonicCode, ACutCharacterYieldsNothing) {
    // A name cut by bytes in the middle of its last character, and one whose
    // last byte is a lone lead byte in storage.
    EXPECT_EQ(account_mnemonic_code(platform::text::left_bytes(u"应收账款", 7)), QString("ysz"));
    EXPECT_EQ(account_mnemonic_code(QString::fromUtf8("应收\xD5")), QString("ys"));
}

TEST(ZeroPad, FillsToTwoOrThreeDigits) {
    struct Case { const char* text; int width; const char* padded; };
    const Case cases[] = {
        {"7", 2, "07"}, {"7", 3, "007"}, {"12", 3, "012"}, {"12", 2, "12"}, {"123", 2, "123"},
        {"1234", 3, "1234"}, {"", 2, ""}, {"", 3, ""}, {"7", 4, "7"}, {"7", 1, "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(zero_pad_number_text(c.text, c.width), QString(c.padded)) << c.text << c.width;
}
