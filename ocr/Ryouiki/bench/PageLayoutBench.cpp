// Page-layout steps on an A4 page at 400 dpi (3307 x 4677): the run count
// that decides whether a page is busy, the photo-area painting on a page
// with a dithered photograph, and the density resampling to half size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/base/GlobalData.h"

namespace {

constexpr int kW = 3312, kH = 4677, kRow = kW / 8;

// Text-like boxes over the page and a dithered 1200 x 900 photograph.
std::vector<uint8_t> BusyPage() {
    std::vector<uint8_t> p(static_cast<size_t>(kRow) * kH, 0);
    const auto set = [&](int x, int y) { p[static_cast<size_t>(y) * kRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int y = 200; y + 45 < kH - 200; y += 70)
        for (int x = 200; x + 40 < kW - 200; x += 55)
            for (int dy = 0; dy < 45; ++dy)
                for (int dx = 0; dx < 40; dx += 4) set(x + dx, y + dy);
    for (int y = 1000; y < 1900; ++y)
        for (int x = 600; x < 1800; ++x)
            if ((x * 7 + y * 13) % 5 < 2 + (x - 600) / 400) set(x, y);
    return p;
}

void BM_CountRuns(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    uint32_t runs = 0;
    for (auto _ : state) {
        pad_count_runs(page.data(), kW, kH, &runs);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_CountRuns)->Unit(benchmark::kMillisecond);

void BM_DrawBlack(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    std::vector<uint8_t> work;
    for (auto _ : state) {
        work = page;
        benchmark::DoNotOptimize(pad_draw_black(work.data(), kW, kH, 400));
    }
}
BENCHMARK(BM_DrawBlack)->Unit(benchmark::kMillisecond);

void BM_ResampleHalf(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    const int w = kW / 2, h = kH / 2;
    std::vector<uint8_t> out(static_cast<size_t>((w + 7) / 8) * h);
    for (auto _ : state) {
        bitimage_resample_by_density(page.data(), kW, kH, 1, out.data(), w, h, 1, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ResampleHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
