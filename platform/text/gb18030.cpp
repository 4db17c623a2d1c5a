/*
 * Encodes UTF-8 text as GB18030 bytes, decodes it back, counts its encoded bytes and orders two
 * UTF-8 texts by their GB18030 bytes. One ICU converter, shared by the process and guarded by its
 * mutex, does the decoding and fills, on first use, a table with the code of every Basic
 * Multilingual Plane unit; code points above that plane are computed arithmetically. Each code is
 * packed big-endian into the top bytes of a 32-bit key, so comparing keys as integers orders
 * characters by their bytes.
 */
#include "platform/text/gb18030.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::text {
namespace {

// One converter for the whole process; conversions below guard it.
struct Converter {
    UConverter* cnv = nullptr;
    std::mutex mutex;
    Converter() {
        UErrorCode status = U_ZERO_ERROR;
        cnv = ucnv_open("gb18030", &status);
        if (U_FAILURE(status)) cnv = nullptr;
    }
    ~Converter() {
        if (cnv) ucnv_close(cnv);
    }
};

Converter& converter() {
    static Converter c;
    return c;
}

Gb18030Code encode_slow(char32_t cp) {
    Converter& c = converter();
    if (!c.cnv) return {cp << 8, 1};
    UChar units[2];
    int32_t n = 0;
    if (cp < 0x10000) {
        units[n++] = static_cast<UChar>(cp);
    } else {
        cp -= 0x10000;
        units[n++] = static_cast<UChar>(0xD800 + (cp >> 10));
        units[n++] = static_cast<UChar>(0xDC00 + (cp & 0x3FF));
    }
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard<std::mutex> lock(c.mutex);
    ucnv_reset(c.cnv);
    int32_t len = ucnv_fromUChars(c.cnv, out, sizeof out, units, n, &status);
    // A failed conversion, or one that is not 1 to 4 bytes long, yields the one-byte "?" key.
    if (U_FAILURE(status) || len <= 0 || len > 4) return {0x3F000000u, 1};  // '?'
    uint32_t key = 0;
    // Packs the bytes big-endian and zero-fills the unused low bytes: the two bytes B0 A1 become
    // the key 0xB0A10000.
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | (i < len ? static_cast<uint8_t>(out[i]) : 0u);
    return {key, static_cast<uint8_t>(len)};
}

// Table of the Basic Multilingual Plane, built once on first use.
const std::vector<Gb18030Code>& bmp_table() {
    // Built once by the static initialiser: ASCII maps to itself, surrogate units take the code of
    // U+FFFD, and each other unit makes one encode_slow call.
    static const std::vector<Gb18030Code> table = [] {
        std::vector<Gb18030Code> t(0x10000);
        for (char32_t cp = 0; cp < 0x10000; ++cp) {
            if (cp < 0x80)
                t[cp] = {static_cast<uint32_t>(cp) << 24, 1};
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                t[cp] = encode_slow(0xFFFD);
            else
                t[cp] = encode_slow(cp);
        }
        return t;
    }();
    return table;
}

}  // namespace

char32_t next_code_point(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else { ++pos; return 0xFFFD; }
    // A sequence whose continuation bytes run past the end, or that has a bad continuation byte,
    // gives U+FFFD and advances only one byte, so decoding resumes at the next byte.
    if (pos + extra >= s.size()) { ++pos; return 0xFFFD; }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80) { ++pos; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

Gb18030Code gb18030_code(char32_t cp) {
    if (cp < 0x10000) return bmp_table()[cp];
    // Values beyond U+10FFFF take the code of U+FFFD.
    if (cp > 0x10FFFF) return bmp_table()[0xFFFD];
    // Supplementary planes are rare in the books; encode them arithmetically:
    // GB18030 maps U+10000.. linearly onto 90 30 81 30 and up.
    uint32_t v = cp - 0x10000;
    // Four-byte codes count in the mixed radix 10, 126, 10 from 90 30 81 30: U+10000 + 1 gives 90
    // 30 81 31, and U+10000 + 10 gives 90 30 82 30.
    uint8_t b4 = 0x30 + v % 10; v /= 10;
    uint8_t b3 = 0x81 + v % 126; v /= 126;
    uint8_t b2 = 0x30 + v % 10; v /= 10;
    uint8_t b1 = 0x90 + v;
    return {(uint32_t(b1) << 24) | (uint32_t(b2) << 16) | (uint32_t(b3) << 8) | b4, 4};
}

std::string to_gb18030(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        Gb18030Code c = gb18030_code(next_code_point(utf8, pos));
        for (int i = 0; i < c.length; ++i) out.push_back(static_cast<char>(c.key >> (24 - 8 * i)));
    }
    return out;
}

std::string from_gb18030(std::string_view bytes) {
    Converter& c = converter();
    if (!c.cnv) return std::string(bytes);
    // A GB18030 code of n bytes decodes to at most n UTF-16 units, so one unit per byte plus one
    // is enough room.
    std::vector<UChar> units(bytes.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        ucnv_reset(c.cnv);
        n = ucnv_toUChars(c.cnv, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &status);
    }
    if (U_FAILURE(status)) return {};
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    for (int32_t i = 0; i < n; ++i) {
        char32_t cp = units[i];
        // A high surrogate is joined with the unit after it into one code point, which is then
        // written as two to four UTF-8 bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (cp < 0x80) out.push_back(char(cp));
        else if (cp < 0x800) { out.push_back(char(0xC0 | (cp >> 6))); out.push_back(char(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) { out.push_back(char(0xE0 | (cp >> 12))); out.push_back(char(0x80 | ((cp >> 6) & 0x3F))); out.push_back(char(0x80 | (cp & 0x3F))); }
        else { out.push_back(char(0xF0 | (cp >> 18))); out.push_back(char(0x80 | ((cp >> 12) & 0x3F))); out.push_back(char(0x80 | ((cp >> 6) & 0x3F))); out.push_back(char(0x80 | (cp & 0x3F))); }
    }
    return out;
}

int gbk_length(std::string_view utf8) {
    int n = 0;
    // Adds up the GB18030 byte count of each character; an invalid UTF-8 byte counts as U+FFFD.
    for (size_t pos = 0; pos < utf8.size();) n += gb18030_code(next_code_point(utf8, pos)).length;
    return n;
}

int compare_gb18030(std::string_view a, std::string_view b) {
    // Equal UTF-8 bytes encode equal characters: only the texts from the
    // first differing character on need encoding (account names share long
    // beginnings such as 应收账款\).
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Eight bytes at a time: indexes compare the same account names over and
    // over, and this runs for every step of every index search.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) {
                // On little-endian machines the lowest set bit of x ^ y lies in the first
                // differing byte, so its trailing-zero count divided by eight is that byte's
                // offset.
                i += static_cast<size_t>(std::countr_zero(x ^ y) / 8);
                break;
            }
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    // When one text is a prefix of the other, the shorter one sorts first.
    if (i == a.size() || i == b.size()) return a.size() == b.size() ? 0 : (i == a.size() ? -1 : 1);
    while (i > 0 && ((static_cast<uint8_t>(a[i]) & 0xC0) == 0x80 || (static_cast<uint8_t>(b[i]) & 0xC0) == 0x80)) --i;
    size_t j = i;
    const std::vector<Gb18030Code>& bmp = bmp_table();  // looked up once, not per character
    auto key = [&bmp](char32_t cp) { return cp < 0x10000 ? bmp[cp].key : gb18030_code(cp).key; };
    while (i < a.size() && j < b.size()) {
        // ASCII fast path: identical bytes compare equal without decoding.
        if (static_cast<uint8_t>(a[i]) < 0x80 && static_cast<uint8_t>(b[j]) < 0x80) {
            if (a[i] != b[j]) return static_cast<uint8_t>(a[i]) < static_cast<uint8_t>(b[j]) ? -1 : 1;
            ++i; ++j;
            continue;
        }
        const uint32_t ka = key(next_code_point(a, i));
        const uint32_t kb = key(next_code_point(b, j));
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace platform::text
