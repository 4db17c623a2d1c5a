#pragma once
// Mnemonic codes of accounts and zero-filled numbers.
#include <QString>
#include <QStringView>

namespace shell {

// The mnemonic code of an account's full name, kept in 会计科目.记忆码 so that
// an account can be found by typing letters: one lower-case letter for each
// GB2312 Chinese character (the first letter of its first pinyin reading),
// single-byte characters (digits, Latin letters, the "\" between levels)
// copied unchanged, and nothing for any other character (full-width
// punctuation, characters outside GB2312, the remains of a cut character).
// 应收账款\甲公司 gives yszk\jgs, 其他（备用） gives qtby.
QString account_mnemonic_code(QStringView name);

// A month, day or sequence number text zero-filled to `width` 2 or 3:
// "7" gives "07" (2) or "007" (3), "12" gives "012" (3). Longer texts, the
// empty text and any other width are returned unchanged.
QString zero_pad_number_text(const QString& text, int width);

}  // namespace shell
