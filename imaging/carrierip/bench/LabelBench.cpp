// Labelling of A4 300 dpi 1-bit pages (2480 x 3508): a text-like page of
// small glyph blocks and a page of random noise at 5 % ink.
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t kW = 2480, kH = 3508, kStride = (kW + 31) / 32 * 4;

std::vector<uint8_t> Page(bool text) {
    std::vector<uint8_t> px(static_cast<size_t>(kStride) * kH, 0);
    std::mt19937 rng(3);
    const auto set = [&](int32_t x, int32_t y) { px[y * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    if (text) {
        // Lines of 30-pixel glyphs: strokes of a few pixels in 24 x 30 cells.
        for (int32_t line = 200; line + 30 < kH - 200; line += 50)
            for (int32_t x = 200; x + 24 < kW - 200; x += 28)
                for (int32_t s = 0; s < 3; ++s) {
                    const int32_t sx = x + static_cast<int32_t>(rng() % 20), len = 10 + static_cast<int32_t>(rng() % 20);
                    for (int32_t y = line; y < line + len; ++y) set(sx, y), set(sx + 1, y), set(sx + 2, y);
                }
    } else {
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (rng() % 100 < 5) set(x, y);
    }
    return px;
}

void BM_LabelPage(benchmark::State& state) {
    std::vector<uint8_t> px = Page(state.range(0) != 0);
    CABitmapInfo d{px.data(), kStride * kH, 1, kW, kH, kStride};
    int64_t components = 0;
    for (auto _ : state) {
        LabelResult r{};
        LabelBoxesInfo(&d, nullptr, &r);
        components = r.count;
        FreeLabelResult(&r);
    }
    state.counters["components"] = static_cast<double>(components);
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabelPage)->ArgName("text")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
