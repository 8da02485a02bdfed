// Generating and reading an A4 300-dpi colour page through the device's
// command interface, in 512 KB READs.
#include "simscanner/SimScanner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

int Run(std::vector<uint8_t> cdb, int direction, void* data, uint32_t length, uint32_t* moved) {
    uint8_t status = 0, sense[18];
    SimScannerExecute(0, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, data, length, moved, sense, 18, &status);
    return status;
}

void A4ColourPage(benchmark::State& state) {
    std::string root = (std::filesystem::temp_directory_path() / ("simscanner-bench-" + std::to_string(std::random_device{}()))).string();
    setenv("KORVANE_ROOT", root.c_str(), 1);
    SimScannerControl(0, "reset");
    SimScannerControl(0, "pages generated 1000000");
    std::vector<uint8_t> window(8 + 64, 0);
    window[7] = 64;
    uint8_t* w = window.data() + 8;
    w[2] = 300 >> 8, w[3] = 300 & 0xFF, w[4] = 300 >> 8, w[5] = 300 & 0xFF;
    const uint32_t width = 9920, length = 14032;  // A4 in 1/1200 inch
    w[14] = uint8_t(width >> 24), w[15] = uint8_t(width >> 16), w[16] = uint8_t(width >> 8), w[17] = uint8_t(width);
    w[18] = uint8_t(length >> 24), w[19] = uint8_t(length >> 16), w[20] = uint8_t(length >> 8), w[21] = uint8_t(length);
    w[25] = 5;
    w[26] = 24;
    uint32_t moved = 0;
    Run({0x24, 0, 0, 0, 0, 0, 0, 0, uint8_t(window.size()), 0}, 2, window.data(), uint32_t(window.size()), &moved);
    const uint32_t chunk = 512 * 1024;
    std::vector<uint8_t> buffer(chunk);
    uint64_t bytes = 0;
    for (auto _ : state) {
        uint8_t id = 0;
        Run({0x1B, 0, 0, 0, 1, 0}, 2, &id, 1, &moved);
        for (;;) {
            int status = Run({0x28, 0, 0, 0, 0, 0, uint8_t(chunk >> 16), uint8_t(chunk >> 8), uint8_t(chunk), 0}, 1,
                             buffer.data(), chunk, &moved);
            bytes += moved;
            if (status != 0) break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(A4ColourPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
