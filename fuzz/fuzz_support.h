#pragma once
// Helpers shared by the fuzz targets: a scratch folder in memory (removed at
// exit) and writing the fuzzer's bytes to a file there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A private folder under $TMPDIR (else /dev/shm, a folder in memory), made on
// first use and removed when the process ends normally.
inline const std::filesystem::path& scratch_dir() {
    // Never destroyed: the exit handler still needs it after static objects are gone.
    static const std::filesystem::path* dir = [] {
        const char* base = std::getenv("TMPDIR");
        if (!base || !*base) base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/varnel-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* made = new std::filesystem::path(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_dir(), ec);
        });
        return made;
    }();
    return *dir;
}

// Replaces the file's content with the bytes.
inline void write_file(const std::filesystem::path& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// A broken invariant: print it and stop as a crash does, so that libFuzzer
// keeps the input.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz
