// Labelling of an A4 300 dpi 1-bit page (2480 x 3508) of text-like
// components: lines of letter-sized blobs (stems, bowls, dots, accents) with
// word gaps, as a page of 10-point text gives.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Page {
    int w = 2480, h = 3508, stride = (2480 + 31) / 32 * 4;
    std::vector<uint8_t> px;
    Page() : px(static_cast<size_t>(stride) * 3508, 0) {}
    void Set(int x, int y) { px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
};

// 70 lines of about 80 letters: each letter a stem, a bowl outline or a
// hook, some with a dot above; 3-pixel strokes, 42-pixel line pitch.
const Page& TextPage() {
    static const Page page = [] {
        Page p;
        std::mt19937 rng(1);
        for (int line = 0; line < 70; ++line) {
            const int base = 200 + line * 44;  // baseline
            int x = 180;
            while (x < 2300) {
                const int kind = static_cast<int>(rng() % 6);
                const int wd = 14 + static_cast<int>(rng() % 10);
                const int ht = (kind == 0) ? 30 : 21;
                const int top = base - ht;
                switch (kind) {
                case 0:  // ascender stem with a foot
                    p.Fill(x + 4, top, x + 6, base);
                    p.Fill(x, base - 2, x + wd - 4, base);
                    break;
                case 1:  // bowl: a ring
                    p.Fill(x, top, x + wd, top + 2);
                    p.Fill(x, base - 2, x + wd, base);
                    p.Fill(x, top, x + 2, base);
                    p.Fill(x + wd - 2, top, x + wd, base);
                    break;
                case 2:  // stem with a dot (i, j)
                    p.Fill(x + 2, top + 6, x + 4, base);
                    p.Fill(x + 2, top - 2, x + 4, top + 1);
                    break;
                case 3:  // arch (n, h)
                    p.Fill(x, top, x + 2, base);
                    p.Fill(x, top, x + wd, top + 2);
                    p.Fill(x + wd - 2, top, x + wd, base);
                    break;
                case 4:  // diagonal (v, w, x)
                    for (int k = 0; k < ht; ++k) p.Fill(x + k * wd / ht / 2, top + k, x + k * wd / ht / 2 + 2, top + k);
                    for (int k = 0; k < ht; ++k) p.Fill(x + wd - k * wd / ht / 2 - 2, top + k, x + wd - k * wd / ht / 2, top + k);
                    break;
                default:  // comma-sized speck and a short bar
                    p.Fill(x, base - 4, x + 3, base);
                    p.Fill(x + 6, top + 8, x + wd, top + 10);
                    break;
                }
                x += wd + 4;
                if (rng() % 6 == 0) x += 14;  // word gap
            }
        }
        return p;
    }();
    return page;
}

void BM_LabelAllA4Text(benchmark::State& state) {
    const Page& p = TextPage();
    int32_t components = 0;
    for (auto _ : state) {
        LabelRect* rects = nullptr;
        int32_t count = 0, bandCount = 0;
        int32_t* bands = nullptr;
        if (clabel_label_all(&rects, &count, p.px.data(), p.w, p.h, p.stride, &bandCount, &bands, nullptr) != 0)
            state.SkipWithError("labelling failed");
        components = count;
        tracked_free(rects, "bench", __LINE__);
        tracked_free(bands, "bench", __LINE__);
    }
    state.counters["components"] = components;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabelAllA4Text)->Unit(benchmark::kMillisecond);

void BM_LabelWindowA4Text(benchmark::State& state) {
    const Page& p = TextPage();
    for (auto _ : state) {
        LabelRect* rects = nullptr;
        uint16_t count = 0;
        int32_t bandCount = 0;
        int32_t* bands = nullptr;
        if (clabel_label_window(&rects, &count, p.px.data(), p.w, p.h, p.stride, &bandCount, &bands, nullptr) != 0)
            state.SkipWithError("labelling failed");
        tracked_free(rects, "bench", __LINE__);
        tracked_free(bands, "bench", __LINE__);
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabelWindowA4Text)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
