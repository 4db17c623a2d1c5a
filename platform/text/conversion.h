#pragma once
// Converting a text between the Chinese and Japanese character forms, by the
// codes the table editor's menu uses:
//   1 simplified → traditional Chinese (ICU's Hans-Hant),
//   5 traditional → simplified Chinese (ICU's Hant-Hans),
//   6 simplified Chinese → Japanese forms: code 1, then OpenCC's t2jp, and
//     the result kept to what Shift_JIS can hold (other characters become "?"),
//   7 Japanese forms → simplified Chinese: OpenCC's jp2t, then code 5.
// Any other code, and a conversion whose tables cannot be loaded, gives the
// text back unchanged. Texts are Unicode throughout; only the character forms
// change.
#include <QString>

namespace platform::text {

namespace conversion {
constexpr int kSimplifiedToTraditional = 1, kTraditionalToSimplified = 5, kChineseToJapanese = 6,
              kJapaneseToChinese = 7;
}

QString convert_by_code(const QString& text, int code);

}  // namespace platform::text
