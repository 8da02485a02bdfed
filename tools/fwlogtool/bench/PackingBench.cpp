// Packing a scanner's log folder into its cabinet and unpacking it again:
// a folder of 16 MB like a full collection (flash logs and dumps, partly
// repetitive, partly noise-like), through the collector's own functions.
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/RunSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPackBenchFileBytes = 1u << 20;
constexpr int kPackBenchFiles = 16;

// A temporary state root and a log folder of kPackBenchFiles files.
struct PackBenchFolder {
    std::string root, log;
    PackBenchFolder() {
        root = (fs::temp_directory_path() / ("fwlogtool-bench-" + std::to_string(std::random_device{}()))).string();
        fs::create_directories(root);
        ::setenv("KORVANE_ROOT", root.c_str(), 1);
        log = root + "/out/log";
        fs::create_directories(log + "/sub");
        std::mt19937 gen(7);
        std::string bytes(kPackBenchFileBytes, '\0');
        for (int f = 0; f < kPackBenchFiles; ++f) {
            // Log-like text with counters, and one in four files noise-like.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (f % 4 == 3) ? static_cast<char>(gen()) : static_cast<char>("0123456789ABCDEF \r\n"[(i * 7 + (i >> 9)) % 19]);
            std::ofstream(log + (f % 2 ? "/sub/" : "/") + "obj" + std::to_string(f) + ".bin", std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~PackBenchFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

PackBenchFolder& Folder() {
    static PackBenchFolder folder;
    return folder;
}

void BM_CreateCabinet(benchmark::State& state) {
    PackBenchFolder& f = Folder();
    const std::string cab = f.root + "/out/run.CAB";
    for (auto _ : state)
        if (fwlogtool::CreateCabinet(f.log, cab) != 0) state.SkipWithError("packing failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPackBenchFiles * kPackBenchFileBytes));
}
BENCHMARK(BM_CreateCabinet)->Unit(benchmark::kMillisecond);

void BM_ExtractCabinet(benchmark::State& state) {
    PackBenchFolder& f = Folder();
    const std::string cab = f.root + "/out/run.CAB";
    if (fwlogtool::CreateCabinet(f.log, cab) != 0) state.SkipWithError("packing failed");
    for (auto _ : state)
        if (fwlogtool::ExtractTarArchive(cab, f.root + "/back", "") != 0) state.SkipWithError("extraction failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPackBenchFiles * kPackBenchFileBytes));
}
BENCHMARK(BM_ExtractCabinet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
