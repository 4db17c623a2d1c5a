// Backup and restore of a year data set folder holding one large database
// file, against the zip and unzip programs on the same folder in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/zip/zip.h"

namespace fs = std::filesystem;

namespace {

// About 80 MB shaped like a database: rows of dates, codes, names and
// amounts with random values, compressing about as well as real books.
struct Data {
    // Lives in the system temp directory. The constructor deletes and re-creates it and the
    // destructor deletes it, so nothing kept there survives a run.
    fs::path root = fs::temp_directory_path() / "varnel_zip_bench";
    fs::path set = root / "测试公司(2015)";
    fs::path archive = root / "测试公司(2015)-20151106.zip";
    fs::path tool_archive = root / "tool.zip";

    Data() {
        fs::remove_all(root);
        fs::create_directories(set / "凭证");
        std::mt19937 random(42);
        std::ofstream out(set / "vnzb.vk", std::ios::binary);
        std::string row;
        // 80u << 20 is 83,886,080 bytes. The loop stops after the row that crosses that mark, so
        // the file ends a little larger. Seed 42 gives the same file on every run.
        for (size_t written = 0; written < 80u << 20; written += row.size()) {
            // Month 1–12, day 1–28, code 1001–1500, customer 0–299, then an amount and a raw
            // random number.
            row = "2015-" + std::to_string(random() % 12 + 1) + "-" + std::to_string(random() % 28 + 1) +
                  "|" + std::to_string(1001 + random() % 500) + "|应收账款\\客户" +
                  std::to_string(random() % 300) + "|" + std::to_string(random() % 10000000) + "." +
                  std::to_string(random() % 100) + "|" + std::to_string(random()) + "\n";
            out << row;
        }
        std::ofstream(set / "凭证" / "说明.txt") << "备份测试";
        // The tool archive is made once, from inside the set with ".", so unzip restores the
        // folder's contents and not the folder itself.
        run("zip -qr '" + tool_archive.string() + "' .", set);
    }
    ~Data() { fs::remove_all(root); }

    // Changes into `in` before running the command. Any nonzero exit aborts the whole benchmark
    // process.
    static void run(const std::string& command, const fs::path& in) {
        const std::string line = "cd '" + in.string() + "' && " + command;
        if (std::system(line.c_str()) != 0) std::abort();
    }
};

// The static is built on first use, before the timed loop of whichever benchmark calls it first.
// That means writing 80 MB never falls inside an iteration.
Data& data() {
    static Data d;
    return d;
}

void BM_Compress(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state)
        if (!platform::zip::compress_folder(d.set, d.archive)) state.SkipWithError("packing failed");
    // Size in MiB of the archive written by the last iteration.
    state.counters["archive_MB"] = double(fs::file_size(d.archive)) / (1 << 20);
}

void BM_ZipProgram(benchmark::State& state) {
    Data& d = data();
    const fs::path out = d.root / "by-zip.zip";
    for (auto _ : state) {
        // Removed inside the timed loop so each zip run writes a new archive instead of updating
        // the last one.
        fs::remove(out);
        Data::run("zip -qr '" + out.string() + "' .", d.set);
    }
    state.counters["archive_MB"] = double(fs::file_size(out)) / (1 << 20);
}

void BM_Extract(benchmark::State& state) {
    Data& d = data();
    // Packed once, untimed, so this benchmark has its archive even when run alone.
    platform::zip::compress_folder(d.set, d.archive);
    const fs::path target = d.root / "restored";
    for (auto _ : state)
        if (!platform::zip::extract_to_folder(d.archive, target)) state.SkipWithError("unpacking failed");
}

void BM_UnzipProgram(benchmark::State& state) {
    Data& d = data();
    const fs::path target = d.root / "by-unzip";
    for (auto _ : state) {
        // Clearing the target is paused so only unzip itself is timed. -o overwrites without
        // asking.
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        Data::run("unzip -qo '" + d.tool_archive.string() + "'", target);
    }
}

}  // namespace

// Three iterations each. Data() runs once for all four.
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnzipProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
