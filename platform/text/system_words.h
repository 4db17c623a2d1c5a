#pragma once
// What a system error number (errno) means, in the program's own Chinese
// words. The system's own texts (strerror) come in the encoding of the
// user's locale, which the program's texts (UTF-8 throughout) cannot take
// in: under zh_CN.GB18030 they turned into mojibake. The common reasons a
// file or a folder cannot be used have words of their own here; any other
// number is given as the system's English text (the C locale's, plain
// ASCII) with its number.
#include <QString>
#include <string>

namespace platform::text {

QString system_words(int error);
// The same words as UTF-8, for the messages built as std::string.
std::string system_words_utf8(int error);

// Who owns a file, in words: the system's name for the OS user `owner`, or
// the number where the system has none.
QString owner_words(unsigned owner);

}  // namespace platform::text
