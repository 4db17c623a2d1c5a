/*
 * Pairs each character's UTF-16 length with its GB18030 byte length, then walks the text with
 * those sizes to map 1-based byte positions to indices and to cut or search by bytes.
 */
#include "platform/text/bytes.h"

#include <algorithm>
#include <limits>

#include "platform/text/gb18030.h"

namespace platform::text {
namespace {

// Length in UTF-16 units and in GBK bytes of the character at `index`.
struct CharSize {
    qsizetype units;
    int bytes;
};

CharSize char_at(QStringView text, qsizetype index) {
    const char16_t u = text[index].unicode();
    if (u < 0x80) return {1, 1};
    // A valid surrogate pair is one character of two units, measured by its code point.
    if (QChar::isHighSurrogate(u) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1].unicode()))
        return {2, gb18030_code(QChar::surrogateToUcs4(u, text[index + 1].unicode())).length};
    return {1, gb18030_code(u).length};  // a lone surrogate counts as U+FFFD does
}

}  // namespace

int byte_length(QStringView text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size();) {
        const CharSize c = char_at(text, i);
        i += c.units;
        n += c.bytes;
    }
    return n;
}

int byte_pos_of_index(QStringView text, qsizetype index) {
    return byte_length(text.first(std::clamp<qsizetype>(index, 0, text.size()))) + 1;
}

qsizetype index_of_byte_pos(QStringView text, int byte_pos) {
    int pos = 1;
    for (qsizetype i = 0; i < text.size();) {
        const CharSize c = char_at(text, i);
        // Stops at the character whose bytes [pos, pos + bytes) hold byte_pos, so positions before
        // 1 give 0.
        if (byte_pos < pos + c.bytes) return i;
        i += c.units;
        pos += c.bytes;
    }
    return text.size();
}

QString mid_bytes(QStringView text, int start, int count) {
    // Bytes [start, end) are kept; characters are taken whole or not at all.
    const long long end = count < 0 ? std::numeric_limits<long long>::max() : static_cast<long long>(start) + count;
    qsizetype from = text.size(), to = text.size();
    int pos = 1;
    for (qsizetype i = 0; i < text.size();) {
        const CharSize c = char_at(text, i);
        if (pos >= start && from == text.size()) from = i;
        // A character that would pass end stops the cut. For example, with "a中b", start 2 and
        // count 1, end is 3; 中 starts at byte 2 and 2 + 2 > 3, so to equals from and the result is
        // empty.
        if (pos + c.bytes > end) {
            to = i;
            break;
        }
        i += c.units;
        pos += c.bytes;
    }
    return from < to ? text.sliced(from, to - from).toString() : QString();
}

QString left_bytes(QStringView text, int count) { return mid_bytes(text, 1, std::max(count, 0)); }

QString right_bytes(QStringView text, int count) {
    const int length = byte_length(text);
    // Starts at the first of the last count bytes; count is clamped, so too large a count gives
    // the whole text.
    return mid_bytes(text, length - std::clamp(count, 0, length) + 1);
}

int find_bytes(QStringView text, QStringView what, int start) {
    if (start > byte_length(text) + 1) return -1;
    // The first whole character at or after `start`.
    qsizetype from = index_of_byte_pos(text, std::max(start, 1));
    // When start falls on a character's second byte, the search begins at the next character.
    if (byte_pos_of_index(text, from) < start) from += char_at(text, from).units;
    const qsizetype found = text.indexOf(what, from);
    return found < 0 ? -1 : byte_pos_of_index(text, found);
}

}  // namespace platform::text
