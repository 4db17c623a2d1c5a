/*
 * Builds SQL text from typed texts: sql_quote makes a quoted literal, and like_escape makes a text
 * that a LIKE pattern matches only as itself.
 */
#include "platform/db/sql_text.h"

namespace platform::db {

QString sql_quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        if (c == u'\'') out += c;
        out += c;
    }
    out += u'\'';
    return out;
}

QString like_escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\'') out += c;
        else if (c == u'%' || c == u'_' || c == kLikeEscapeChar) out += kLikeEscapeChar;
        out += c;
    }
    return out;
}

}  // namespace platform::db
