// The 4:3 area detection on an A4 page at 150 dpi (1240 x 1754) holding a
// framed 4:3 picture and some text-like blocks, and the slope search alone.
#include "ocr/Color/CalcPptArea.h"
#include "ocr/base/OcrRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> PptBenchPage(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 235);
    auto rect = [&](int x1, int y1, int x2, int y2, uint8_t v) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) px[static_cast<size_t>(y) * w + x] = v;
    };
    // Corners are inclusive: 150..949 by 200..799 is 800 x 600 pixels, exactly 4:3.
    rect(150, 200, 949, 799, 60);
    // The last word ends at x = 150 + 11 * 80 + 60 = 1090 and the last line at y = 900 + 19 * 40 +
    // 20 = 1680, inside 1240 x 1754. rect checks no bounds, so the blocks have to fit the page
    // size.
    for (int line = 0; line < 20; ++line)
        for (int word = 0; word < 12; ++word)
            rect(150 + word * 80, 900 + line * 40, 150 + word * 80 + 60, 900 + line * 40 + 20, 20);
    return px;
}

void BM_CalcPptArea(benchmark::State& state) {
    const int w = 1240, h = 1754;
    const std::vector<uint8_t> page = PptBenchPage(w, h);
    for (auto _ : state) {
        OcrBox* boxes = nullptr;
        float *l = nullptr, *r = nullptr, *t = nullptr;
        uint16_t n = 0;
        benchmark::DoNotOptimize(yobl_ocr_CalcPptArea(page.data(), w, h, 0, &boxes, &l, &r, &t, &n));
        // The results are released in each pass, so this cost is part of the measured time.
        yobl_ocr_end_CalcPptArea(boxes, l, r, t, n);
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_CalcPptArea)->Unit(benchmark::kMillisecond);

void BM_HoughSideSlope(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> v(static_cast<size_t>(n));
    // A side that shifts by one every 50 samples, with a jitter of 0 or 1: for n = 300 the values
    // lie between 5 and 11.
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 5 + i / 50 + std::rand() % 2;
    for (auto _ : state) {
        float s = 0;
        benchmark::DoNotOptimize(hough_side_slope(n, v.data(), &s));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_HoughSideSlope)->Arg(300)->Arg(1200);

}  // namespace

BENCHMARK_MAIN();
