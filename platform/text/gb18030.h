#pragma once
// GB18030 encoding of UTF-8 text. GB18030 is a superset of GBK with the same
// bytes for every GBK character, so byte lengths, byte positions and byte-wise
// comparisons made here are the ones the books were designed around (a Chinese
// character counts two bytes; names sort in GBK order, 财务费用 < 管理费用).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

// Encoded form of one code point, left-aligned in 32 bits (1, 2 or 4 bytes
// followed by zero padding), and its length in bytes. Because GB18030 is
// prefix-free, comparing these keys compares the encodings byte-wise.
struct Gb18030Code {
    uint32_t key;
    uint8_t length;
};
Gb18030Code gb18030_code(char32_t code_point);

// Decodes one code point from UTF-8 at `pos`, advancing `pos`. Malformed bytes
// decode as U+FFFD, one byte at a time.
char32_t next_code_point(std::string_view utf8, size_t& pos);

// The GB18030 bytes of a UTF-8 text.
std::string to_gb18030(std::string_view utf8);
// The UTF-8 text of GB18030 bytes.
std::string from_gb18030(std::string_view bytes);

// Number of GB18030 bytes of a UTF-8 text.
int gbk_length(std::string_view utf8);

// Byte-wise comparison of the GB18030 forms of two UTF-8 texts: <0, 0, >0.
int compare_gb18030(std::string_view a, std::string_view b);

}  // namespace platform::text
