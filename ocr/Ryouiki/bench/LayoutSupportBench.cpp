// The layout support on an A4 page at 300 dpi: the text-block test over a
// text column and 1-bit scaling by a half.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ocr/Ryouiki/LayoutSupport.h"

namespace {

constexpr int kW = 2480, kH = 3508, kRb = (kW + 31) / 32 * 4;

// Text-like stripes: lines of 40 rows, 3-pixel strokes every 9 columns.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> p(static_cast<size_t>(kRb) * kH, 0);
    for (int y = 100; y < kH - 100; ++y) {
        if ((y / 40) % 2) continue;
        for (int x = 100; x < kW - 100; ++x)
            if (x % 9 < 3) p[static_cast<size_t>(y) * kRb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return p;
}

void BM_TextBlockTest(benchmark::State& state) {
    const std::vector<uint8_t> page = Page();
    int verdict = 0;
    for (auto _ : state) {
        discriminate_textblock(page.data(), kW, 100, 100, kW - 101, kH - 101, &verdict);
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(BM_TextBlockTest)->Unit(benchmark::kMillisecond);

void BM_ScaleHalf(benchmark::State& state) {
    const std::vector<uint8_t> page = Page();
    const int dw = kW / 2, dh = kH / 2, drb = (dw + 31) / 32 * 4;
    std::vector<uint8_t> out(static_cast<size_t>(drb) * dh);
    for (auto _ : state) {
        scale_bitimage(page.data(), kW, kH, 1, 0.5, out.data(), dw, dh, 1);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScaleHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
