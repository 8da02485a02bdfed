// onxHelper_GetEdgeThreshold8u8u and onxHelper_BinarizeTo8uCombined on an
// A4 grey page at 300 dpi: paper with sensor noise and lines of text-sized
// strokes, as the plug-ins call them (1 MiB budget, level 18, weight 4).
#include "imaging/OnxHelper/OnxHelper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kWidth = 2480;
constexpr int32_t kHeight = 3508;

// Built on the first call and then shared, with a fixed seed, so both benchmarks time the same
// page and neither measures its construction.
const std::vector<uint8_t>& A4Page() {
    static const std::vector<uint8_t> page = [] {
        std::vector<uint8_t> g(static_cast<size_t>(kWidth) * kHeight);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (auto& p : g) p = static_cast<uint8_t>(235 + noise(rng));
        // Strokes are 30 rows high and 4 to 9 columns wide: at x = 250, 250 / 24 is 10 and 10 % 6
        // is 4, so that stroke takes 8 columns. They cover the noise with a plain 30.
        for (int32_t y = 300; y + 40 < kHeight - 300; y += 60)
            for (int32_t x = 250; x + 20 < kWidth - 250; x += 24)
                for (int32_t r = y; r < y + 30; ++r)
                    for (int32_t c = x; c < x + 4 + (x / 24) % 6; ++c) g[static_cast<size_t>(r) * kWidth + c] = 30;
        return g;
    }();
    return page;
}

void BM_EdgeThreshold8u8u(benchmark::State& state) {
    const auto& page = A4Page();
    std::vector<uint8_t> marker(page.size()), threshold(page.size());
    const RoiSize size{kWidth, kHeight};
    for (auto _ : state) {
        // The kernel writes only at edge pixels and adds to the histograms, so each round needs
        // cleared images and fresh counts; the clearing is part of the time measured.
        std::fill(marker.begin(), marker.end(), 0);
        std::fill(threshold.begin(), threshold.end(), 0);
        std::array<int32_t, 64> dark{}, edge{};
        const int32_t ok = onxHelper_GetEdgeThreshold8u8u(page.data(), kWidth, marker.data(), kWidth,
                                                          threshold.data(), kWidth, &size, 0, 40, 32, 4,
                                                          dark.data(), edge.data(), 1 << 20);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(edge.data());
    }
    // One item is one page, so the rate reads as pages per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EdgeThreshold8u8u)->Unit(benchmark::kMillisecond);

void BM_BinarizeTo8uCombined(benchmark::State& state) {
    const auto& page = A4Page();
    std::vector<uint8_t> marker(page.size()), threshold(page.size()), out(page.size());
    const RoiSize size{kWidth, kHeight};
    std::array<int32_t, 64> dark{}, edge{};
    // The timed call only reads the edge images, so they are made once, outside the loop.
    onxHelper_GetEdgeThreshold8u8u(page.data(), kWidth, marker.data(), kWidth, threshold.data(), kWidth, &size, 0, 40,
                                   32, 4, dark.data(), edge.data(), 1 << 20);
    for (auto _ : state) {
        // The global threshold of 180 lies between the strokes at 30 and the paper at 229 or more.
        const int32_t ok = onxHelper_BinarizeTo8uCombined(page.data(), kWidth, marker.data(), threshold.data(), 180,
                                                          &size, 1 << 20, out.data(), kWidth);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BinarizeTo8uCombined)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
