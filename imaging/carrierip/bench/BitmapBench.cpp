// The carrier-sheet bitmap library on A4 pages at 300 dpi (2480 x 3508):
// labelling of a text-like 1-bit page of small glyph blocks and of a page of
// random noise at 5 % ink; reduction by 2, 4 and 8; rotation of 1-bit and
// colour pages by a small angle.
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Rows are padded to whole 32-bit words: (2480 + 31) / 32 is 78 words, so 312 bytes, of which the
// pixels fill 310.
constexpr int32_t kW = 2480, kH = 3508, kStride = (kW + 31) / 32 * 4;

// The seed is fixed and mt19937's sequence is set by the standard, so a given kind of page has the
// same ink in every run and timings stay comparable.
std::vector<uint8_t> Page(bool text) {
    std::vector<uint8_t> px(static_cast<size_t>(kStride) * kH, 0);
    std::mt19937 rng(3);
    // The highest bit is the leftmost pixel: x = 10 lands in byte 1 under mask 0x20. There is no
    // bounds check, so the loops below must stay inside the page.
    const auto set = [&](int32_t x, int32_t y) { px[y * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    if (text) {
        // Lines of 30-pixel glyphs: strokes of a few pixels in 24 x 30 cells.
        for (int32_t line = 200; line + 30 < kH - 200; line += 50)
            for (int32_t x = 200; x + 24 < kW - 200; x += 28)
                for (int32_t s = 0; s < 3; ++s) {
                    // The draws keep a stroke in its cell: sx + 2 is at most x + 21 of 24 columns,
                    // and len is 10 to 29 of 30 rows.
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

// The page is drawn before the timed loop. Freeing the result is timed with the labelling, and has
// to happen in each pass because r starts again from zero.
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

void BM_ReducePage(benchmark::State& state) {
    std::vector<uint8_t> px = Page(true);
    // The bitmap is a view on px, which is declared first and so outlives it.
    CABitmap page, reduced;
    page.Attach(kW, kH, 1, kStride, px.data());
    const auto factor = static_cast<int32_t>(state.range(0)), mode = static_cast<int32_t>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(reduced.Reduce(page, factor, mode));
}
// Each pair is the reduction factor, then the mode.
BENCHMARK(BM_ReducePage)->Args({2, 1})->Args({4, 2})->Args({8, 1})->Args({2, 3})->Unit(benchmark::kMillisecond);

void BM_RotatePage(benchmark::State& state) {
    const auto bpp = static_cast<int32_t>(state.range(0));
    CABitmap page, turned;
    if (bpp == 1) {
        std::vector<uint8_t> px = Page(true);
        page.Create(kW, kH, 1);
        // px ends with this block, so its pixels are copied into the page and not attached. The
        // copy is kStride x kH bytes, which requires the created bitmap to have the same stride.
        std::copy(px.begin(), px.end(), page.bits);
    } else {
        page.Create(kW, kH, bpp);
        for (int32_t i = 0; i < page.imageSize; ++i) page.bits[i] = static_cast<uint8_t>(i * 7);
    }
    for (auto _ : state) benchmark::DoNotOptimize(turned.Rotate(page, 2.5));
}
BENCHMARK(BM_RotatePage)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
