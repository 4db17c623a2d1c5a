#pragma once
// Byte-counted views of text. Text is UTF-8 (QString in memory), but the books
// were designed around GBK, where lengths and positions count bytes (a Chinese
// character is two) and positions start at 1. These functions give those
// counts for a QString, and cut or search it only at whole characters: half a
// character cannot be represented, so a character cut by a byte range is left
// out rather than mangled.
#include <QString>
#include <QStringView>

namespace platform::text {

// Number of GBK bytes of a text.
int byte_length(QStringView text);

// 1-based byte position of the first byte of the character at QString index
// `index`; an index at or past the end gives byte_length + 1.
int byte_pos_of_index(QStringView text, qsizetype index);

// QString index of the character that holds the byte at 1-based position
// `byte_pos`; positions before 1 give 0, positions past the end text.size().
qsizetype index_of_byte_pos(QStringView text, int byte_pos);

// The characters whose bytes all lie in [start, start + count) (start from 1;
// a negative count runs to the end). A character cut by either edge is left out.
QString mid_bytes(QStringView text, int start, int count = -1);
// The first / last `count` bytes, whole characters only.
QString left_bytes(QStringView text, int count);
QString right_bytes(QStringView text, int count);

// 1-based byte position of the first occurrence of `what` that begins at a
// whole character at or after byte position `start`; -1 when there is none.
// The comparison is exact (byte-wise, letter case counts).
int find_bytes(QStringView text, QStringView what, int start = 1);

}  // namespace platform::text
