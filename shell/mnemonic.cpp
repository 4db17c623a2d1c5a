#include "shell/mnemonic.h"

#include <QList>
#include <unicode/translit.h>

#include <array>
#include <memory>

#include "platform/text/gb18030.h"

namespace shell {
namespace {

// GB2312 Chinese characters: lead bytes B0..F7, trail bytes A1..FE.
constexpr int kFirstLead = 0xB0, kLastLead = 0xF7, kFirstTrail = 0xA1, kLastTrail = 0xFE;
constexpr int kTrails = kLastTrail - kFirstTrail + 1;
using InitialTable = std::array<char, (kLastLead - kFirstLead + 1) * kTrails>;

// Where ICU's single reading is not the one accounts are spoken with:
// 银行存款 (háng), 长期借款 (cháng), 以前年度损益调整 (tiáo).
constexpr std::pair<char16_t, char> kAccountReadings[] = {{u'行', 'h'}, {u'长', 'c'}, {u'调', 't'}};

// The first pinyin letter of every GB2312 character, from ICU's Han-Latin
// transliteration, built once (some 0.1 s) on first use.
InitialTable build_initials() {
    InitialTable table{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> pinyin(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) return table;
    for (size_t slot = 0; slot < table.size(); ++slot) {
        const char gb[2] = {char(kFirstLead + slot / kTrails), char(kFirstTrail + slot % kTrails)};
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(platform::text::from_gb18030({gb, 2}));
        if (text.length() != 1 || text.charAt(0) == 0xFFFD) continue;  // an unassigned code
        pinyin->transliterate(text);
        const char16_t first = text.length() > 0 ? text.charAt(0) : 0;
        if (first >= u'a' && first <= u'z') table[slot] = char(first);
        else if (first >= u'A' && first <= u'Z') table[slot] = char(first - u'A' + 'a');
    }
    return table;
}

// The letter of a character, 0 when it is no GB2312 Chinese character.
char initial_of(char32_t cp) {
    static const InitialTable initials = build_initials();
    for (const auto& [c, letter] : kAccountReadings)
        if (cp == c) return letter;
    const platform::text::Gb18030Code code = platform::text::gb18030_code(cp);
    const int lead = int(code.key >> 24), trail = int(code.key >> 16 & 0xFF);
    if (code.length != 2 || lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail)
        return 0;
    return initials[size_t((lead - kFirstLead) * kTrails + (trail - kFirstTrail))];
}

}  // namespace

QString account_mnemonic_code(QStringView name) {
    QString code;
    for (const char32_t cp : name.toUcs4()) {
        if (cp < 0x80) code += QChar(cp);
        else if (const char letter = initial_of(cp)) code += QLatin1Char(letter);
    }
    return code;
}

QString zero_pad_number_text(const QString& text, int width) {
    if ((width != 2 && width != 3) || text.isEmpty()) return text;
    return text.rightJustified(width, u'0');
}

}  // namespace shell
