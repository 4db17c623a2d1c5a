#pragma once
// Building SQL text from texts that users typed. A quote in a name must never
// break a statement (nor change what it does), so such texts reach SQL only
// through these helpers or as bound parameters.
#include <QString>

namespace platform::db {

// A string literal: the text between single quotes, each quote doubled.
//   "O'Neil" → "'O''Neil'"
QString sql_quote(const QString& text);

// The character that escapes LIKE wildcards in patterns built with like_escape.
inline constexpr char16_t kLikeEscapeChar = u'!';

// A text to place between the quotes of a LIKE pattern so that it matches
// itself only: quotes doubled, and "%", "_" and "!" preceded by "!". The
// pattern must then be followed by `escape '!'`, for example the children of
// an account:
//   "科目名称 like '" + like_escape(name) + "\\%' escape '!'"
QString like_escape(const QString& text);

}  // namespace platform::db
