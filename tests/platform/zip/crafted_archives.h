#pragma once
// Archives written byte by byte, to make what no zip program writes: entries
// that share data, names of any length and depth, end records that count
// fewer entries than the directory holds. They declare much and hold little.
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace crafted {

// Appends fields {value, bytes} little-endian.
inline void put_le(std::string& out, std::initializer_list<std::pair<std::uint64_t, int>> fields) {
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
}

// An entry as its headers declare it.
struct Entry {
    std::string name;
    std::string data;  // as it lies in the archive: deflated when method is 8
    std::uint16_t method = 0;
    std::uint64_t size = 0;  // unpacked
    std::uint32_t crc = 0;
};

inline std::uint32_t crc_of(const std::string& data) {
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

inline Entry stored(std::string name, const std::string& data) {
    return {std::move(name), data, 0, data.size(), crc_of(data)};
}

// The data as a raw deflate stream (no zlib header), as zip entries hold it.
inline std::string raw_deflate(const std::string& data, int level = 9) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&s, uLong(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(packed.data());
    s.avail_out = uInt(packed.size());
    deflate(&s, Z_FINISH);
    packed.resize(s.total_out);
    deflateEnd(&s);
    return packed;
}

inline Entry deflated(std::string name, const std::string& data) {
    return {std::move(name), raw_deflate(data), 8, data.size(), crc_of(data)};
}

// An archive put together from local headers (each followed by its data)
// and central headers that point at any of them.
class Builder {
public:
    // Appends the local header and data of `e` (its name in the local header
    // being `local_name` when given); returns the header's offset.
    std::uint64_t local(const Entry& e, const std::string* local_name = nullptr) {
        const std::string& name = local_name ? *local_name : e.name;
        const std::uint64_t at = bytes_.size();
        put_le(bytes_, {{0x04034b50, 4}, {20, 2}, {1 << 11, 2}, {e.method, 2}, {0x6000, 2}, {0x4781, 2},
                        {e.crc, 4}, {e.data.size(), 4}, {e.size, 4}, {name.size(), 2}, {0, 2}});
        bytes_ += name;
        bytes_ += e.data;
        return at;
    }
    // The local headers and data so far.
    const std::string& data_area() const { return bytes_; }
    // A central header for `e` whose local header is at `at`; `compressed`
    // overrides the length of its data.
    void central(const Entry& e, std::uint64_t at, std::uint64_t compressed = ~std::uint64_t(0)) {
        const bool dir = !e.name.empty() && e.name.back() == '/';
        put_le(central_, {{0x02014b50, 4}, {(3 << 8) | 20, 2}, {20, 2}, {1 << 11, 2}, {e.method, 2}, {0x6000, 2},
                          {0x4781, 2}, {e.crc, 4}, {compressed == ~std::uint64_t(0) ? e.data.size() : compressed, 4},
                          {e.size, 4}, {e.name.size(), 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2},
                          {std::uint64_t(dir ? 040755 : 0100644) << 16, 4}, {at, 4}});
        central_ += e.name;
        starts_.push_back(central_.size());
    }
    // Both headers of `e`, one after the other.
    void add(const Entry& e) { central(e, local(e)); }

    // The archive with its end record (and the ZIP64 end records when
    // `zip64`), which counts `counted` entries (all when negative); with
    // `hide_first`, the directory the end records describe starts at the
    // first counted entry, leaving the uncounted ones before it.
    std::string finish(long counted = -1, bool zip64 = false, bool hide_first = false) const {
        const std::uint64_t total = starts_.size();
        const std::uint64_t count = counted < 0 ? total : std::uint64_t(counted);
        std::uint64_t skipped = 0;  // bytes of the directory left before it
        if (hide_first && count < total) skipped = starts_[total - count - 1];
        const std::uint64_t offset = bytes_.size() + skipped;
        const std::uint64_t size = central_.size() - skipped;
        std::string out = bytes_ + central_;
        if (zip64) {
            const std::uint64_t record_at = out.size();
            put_le(out, {{0x06064b50, 4}, {44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {count, 8}, {count, 8},
                         {size, 8}, {offset, 8}});
            put_le(out, {{0x07064b50, 4}, {0, 4}, {record_at, 8}, {1, 4}});
            put_le(out, {{0x06054b50, 4}, {0, 4}, {0xffff, 2}, {0xffff, 2}, {0xffffffff, 4}, {0xffffffff, 4}, {0, 2}});
        } else {
            put_le(out, {{0x06054b50, 4}, {0, 4}, {count, 2}, {count, 2}, {size, 4}, {offset, 4}, {0, 2}});
        }
        return out;
    }

private:
    std::string bytes_;
    std::string central_;
    std::vector<std::uint64_t> starts_;  // where each central header ends
};

// ---- hostile archives, each with the database at its top ----

// One deflated entry of `size` zero bytes, named `copies` times by central
// headers that all point at its one local header.
inline std::string shared_data(int copies, std::uint64_t size) {
    Builder b;
    const Entry e = deflated("vnzb.vk", std::string(size, '\0'));
    const std::uint64_t at = b.local(e);
    b.central(e, at);
    for (int i = 1; i < copies; ++i) {
        Entry copy = e;
        copy.name = "附件/" + std::to_string(i) + ".bin";
        b.central(copy, at);
    }
    return b.finish();
}

// A stored entry whose data holds a whole second entry, local header and
// data, which a central header names too.
inline std::string header_inside_data() {
    Builder inner;
    const Entry hidden = stored("附件/藏.txt", "hidden");
    inner.local(hidden);
    Builder b;
    const Entry outer = stored("vnzb.vk", inner.data_area() + "outer");
    const std::uint64_t at = b.local(outer);
    b.central(outer, at);
    b.central(hidden, at + 30 + outer.name.size());
    return b.finish();
}

// A deflated entry whose declared data runs over the next entry's local
// header (inflating stops at the stream's end, before it).
inline std::string data_over_next_header() {
    Builder b;
    const Entry first = deflated("vnzb.vk", std::string(1000, 'v'));
    const Entry second = stored("b.txt", "second");
    const std::uint64_t first_at = b.local(first);
    const std::uint64_t second_at = b.local(second);
    b.central(first, first_at, first.data.size() + 30 + second.name.size() + second.data.size());
    b.central(second, second_at);
    return b.finish();
}

// A folder entry on a file's local header.
inline std::string folder_on_file_header() {
    Builder b;
    const Entry file = stored("vnzb.vk", "data");
    const std::uint64_t at = b.local(file);
    b.central(file, at);
    b.central(stored("d/", ""), at);
    return b.finish();
}

// A name of about `bytes` bytes, `step` repeated with "/" between, ending in
// `last`.
inline std::string nested_name(const std::string& step, size_t bytes, const std::string& last) {
    std::string name;
    while (name.size() + step.size() + 1 + last.size() <= bytes) name += step + "/";
    return name + last;
}

// The database and `count` empty files under names of `bytes` bytes, "a/"
// repeated; their local headers carry a short name.
inline std::string long_names(int count, size_t bytes) {
    Builder b;
    b.add(stored("vnzb.vk", "db"));
    const std::string short_name = "x";
    for (int i = 0; i < count; ++i) {
        const Entry e = stored(nested_name("a", bytes, std::to_string(i)), "");
        b.central(e, b.local(e, &short_name));
    }
    return b.finish();
}

// The database and two more files, the end record counting `counted`.
inline std::string counted_wrong(long counted, bool zip64, bool hide_first = false) {
    Builder b;
    b.add(stored("vnzb.vk", "db"));
    b.add(stored("附件/1.txt", "one"));
    b.add(deflated("附件/2.txt", std::string(500, '2')));
    return b.finish(counted, zip64, hide_first);
}

}  // namespace crafted
