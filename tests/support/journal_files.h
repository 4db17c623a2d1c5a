#pragma once
// Rollback journals written byte for byte, as SQLite leaves them beside a
// database when a change is interrupted: for tests of files that arrive with
// a journal (a crafted one, or one of an interrupted change of ours).
#include <cstdint>
#include <string>

namespace testjournals {

inline void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

inline const std::string& journal_magic() {
    static const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return magic;
}

// The journal of a change to a database whose bytes were `before`: every
// page of it recorded, so that a rollback puts `before` back. When `super`
// is not empty the journal names it as its super-journal at its end (as the
// journals of a transaction over several databases do). A journal that is
// not `hot` has the zero header SQLite writes first, before the records
// are synced.
inline std::string rollback_journal(const std::string& before, const std::string& super = {}, bool hot = true) {
    const auto byte = [&](size_t i) { return std::uint32_t(static_cast<unsigned char>(before[i])); };
    std::uint32_t page_size = byte(16) << 8 | byte(17);
    if (page_size == 1) page_size = 65536;
    const std::uint32_t pages = std::uint32_t(before.size() / page_size);
    const std::uint32_t nonce = 0x5eed1234;
    std::string out = journal_magic();
    put32(out, pages);
    put32(out, nonce);
    put32(out, pages);  // the size of the database before the change
    put32(out, 512);    // sector size
    put32(out, page_size);
    out.resize(512, '\0');
    if (!hot) out.replace(0, 12, std::string(12, '\0'));
    for (std::uint32_t p = 0; p < pages; ++p) {
        put32(out, p + 1);
        const size_t at = size_t(p) * page_size;
        out.append(before, at, page_size);
        std::uint32_t sum = nonce;
        for (int i = int(page_size) - 200; i > 0; i -= 200) sum += byte(at + size_t(i));
        put32(out, sum);
    }
    if (!super.empty()) {
        out += super;
        put32(out, std::uint32_t(super.size()));
        std::uint32_t sum = 0;
        for (const char c : super) sum += std::uint32_t(std::int32_t(static_cast<signed char>(c)));
        put32(out, sum);
        out += journal_magic();
    }
    return out;
}

}  // namespace testjournals
