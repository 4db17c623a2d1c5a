// Archive inspection: whatever the file, inspecting ends without a crash,
// allocates little memory at any moment, and lists only entries that stay
// inside the folder they would be unpacked into, each name once and within
// the name bounds, each on a range of the file no other entry's local header
// or data touches. Small archives that pass are also unpacked: the folder
// then holds exactly the entries listed (or stays absent when unpacking is
// refused), and nothing is written beside it.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/zip/zip.h"

namespace fs = std::filesystem;

namespace {

// Unpack only what costs little: the bytes an entry declares are written out.
constexpr std::uint64_t kUnpackBytes = 1 << 20;
constexpr size_t kUnpackEntries = 64;

// What inspecting may hold allocated at once above what was held before:
// names, entries and the reads of the directory come to a few MB at most.
constexpr long long kInspectionBytes = 32 << 20;

// The bytes allocated since counting started, and the most seen; frees of
// older blocks count too, so the peak is a lower bound that grows with every
// allocation made while inspecting.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0}, g_peak{0};

void on_malloc(const volatile void*, size_t size) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    const long long live = g_live += static_cast<long long>(size);
    if (live > g_peak.load(std::memory_order_relaxed)) g_peak = live;
}

void on_free(const volatile void* block) {
    if (g_counting.load(std::memory_order_relaxed) && block)
        g_live -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}

bool plain_relative(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string step = name.substr(start, slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_directory() && !e.is_regular_file()) fuzz::fail("unpacking made a link or special file", e.path());
        names.insert(e.path().lexically_relative(dir).generic_string() + (e.is_directory() ? "/" : ""));
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path archive = fuzz::scratch_dir() / "input.zip";
    static const fs::path area = fuzz::scratch_dir() / "area";
    fuzz::write_file(archive, data, size);

    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    if (!hooked) fuzz::fail("the allocation hooks could not be installed");

    std::string error;
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    const auto entries = platform::zip::inspect(archive, &error);
    g_counting = false;
    if (g_peak > kInspectionBytes)
        fuzz::fail("inspecting allocated too much memory", std::to_string(g_peak.load()) + " bytes");
    if (!entries) {
        if (error.empty()) fuzz::fail("a refused archive without a reason");
        return 0;
    }
    std::set<std::string> expected;
    std::uint64_t bytes = 0;
    for (const auto& e : *entries) {
        if (!plain_relative(e.name)) fuzz::fail("inspection passed an unsafe name", e.name);
        if (e.name.size() > platform::zip::kMaxNameBytes ||
            size_t(std::count(e.name.begin(), e.name.end(), '/')) >= platform::zip::kMaxNameDepth)
            fuzz::fail("inspection passed a name beyond the bounds", e.name);
        // A folder may stand twice in an archive (making it again changes
        // nothing, and the unpacked folder is compared below); a file never.
        if (!expected.insert(e.name + (e.is_dir ? "/" : "")).second && !e.is_dir)
            fuzz::fail("inspection passed a file name twice", e.name);
        bytes += std::min<std::uint64_t>(e.size, kUnpackBytes + 1);
    }
    // No two entries' local headers and data overlap: each unpacks bytes of
    // the file no other entry does.
    std::vector<platform::zip::Entry> by_place = *entries;
    std::sort(by_place.begin(), by_place.end(), [](const auto& a, const auto& b) { return a.header < b.header; });
    for (size_t i = 0; i < by_place.size(); ++i) {
        if (by_place[i].data_end <= by_place[i].header || by_place[i].data_end > size)
            fuzz::fail("an entry's range is not inside the file", by_place[i].name);
        if (i > 0 && by_place[i].header < by_place[i - 1].data_end)
            fuzz::fail("inspection passed entries that share data", by_place[i - 1].name + " / " + by_place[i].name);
    }
    if (bytes > kUnpackBytes || entries->size() > kUnpackEntries) return 0;

    // Folders that only appear as parents are made too.
    for (const auto& e : *entries)
        for (size_t slash = e.name.find('/'); slash != std::string::npos; slash = e.name.find('/', slash + 1))
            expected.insert(e.name.substr(0, slash) + "/");
    std::error_code ec;
    fs::remove_all(area, ec);
    fs::create_directories(area);
    const fs::path target = area / "set";
    const bool ok = platform::zip::extract_to_folder(archive, target, &error);
    std::set<std::string> beside;
    for (const auto& e : fs::directory_iterator(area)) beside.insert(e.path().filename().string());
    if (ok) {
        if (beside != std::set<std::string>{"set"}) fuzz::fail("unpacking left files beside the folder");
        const auto made = listing(target);
        if (made != expected) {
            std::string detail = "listed:";
            for (const auto& n : expected) detail += " [" + n + "]";
            detail += "\nunpacked:";
            for (const auto& n : made) detail += " [" + n + "]";
            fuzz::fail("the unpacked folder differs from the listing", detail);
        }
        for (const auto& e : *entries)
            if (!e.is_dir && fs::file_size(target / e.name) != e.size)
                fuzz::fail("an unpacked file differs from its declared size", e.name);
    } else {
        if (error.empty()) fuzz::fail("a failed unpacking without a reason");
        if (!beside.empty()) fuzz::fail("a failed unpacking left files behind");
    }
    return 0;
}
