// The dropout preview over a page: one table lookup per pixel.
#include "companions/luttool/LutRecords.h"
#include "companions/luttool/LutUtil.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Times DropoutPreviewRows turning a 24-bit page into 8-bit grey rows; the pixels and the table
// are made before the timed loop, so neither is measured.
void BM_DropoutPreview(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Rows are padded to 4 bytes: 5 pixels would take 15 bytes, stored as 16.
    const int step = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(static_cast<size_t>(step) * height);
    uint32_t seed = 12345;
    for (auto& v : bgr) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        v = static_cast<uint8_t>(seed >> 24);
    }
    LUT_PARAM red{255, 0, 0, 1, 30, 1};
    uint8_t table[kLutTableSize];
    CLUTUtil().BuildLut(table, &red, 1);
    const int greyStep = (width + 3) & ~3;
    std::vector<uint8_t> grey(static_cast<size_t>(greyStep) * height);
    for (auto _ : state) {
        DropoutPreviewRows(bgr.data(), step, width, height, table, grey.data(), greyStep);
        benchmark::DoNotOptimize(grey.data());
    }
    // Throughput counts the 24-bit input with its padding, not the grey output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * step * height);
}
// The built-in sample and an A4 page at 300 dpi.
BENCHMARK(BM_DropoutPreview)->Args({184, 258})->Args({2480, 3508})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
