// The text-line direction vote and the text skew estimation on an A4
// 300 dpi 1-bit page (2480 x 3508) of text lines skewed by 1.7 degrees.
#include "imaging/bitmap/CABitmapLineDirection.h"
#include "plugins/OnxipDeskewCropping/bitmap/TextSkew.h"
#include "plugins/OnxipDeskewCropping/bitmap/tests/TextPages.h"

#include <benchmark/benchmark.h>

namespace {

// The page is drawn on the first call only and then shared. Both benchmarks fetch it before their
// timed loop, so drawing stays out of the figures. The negative right and bottom count from the
// far edges, which ends the text block at column 2230 and row 3258.
textpages::Page& A4Text() {
    static textpages::Page page = [] {
        textpages::Page p(2480, 3508);
        textpages::TextSpec spec;
        spec.degrees = 1.7;
        spec.left = spec.top = 250;
        spec.right = spec.bottom = -250;
        textpages::DrawText(p, spec);
        return p;
    }();
    return page;
}

void BM_TextDirection(benchmark::State& state) {
    textpages::Page& page = A4Text();
    const int32_t region[4] = {0, 0, page.w, page.h};
    for (auto _ : state) benchmark::DoNotOptimize(TestLineDirectionInfo(page.Desc(), region, 300));
}
BENCHMARK(BM_TextDirection)->Unit(benchmark::kMillisecond);

void BM_TextSkew(benchmark::State& state) {
    textpages::Page& page = A4Text();
    double angle = 0;
    for (auto _ : state) benchmark::DoNotOptimize(onxdc::EstimateTextSkew(page.Desc(), 300, &angle));
    // Reports the angle of the last run beside the time. It stays 0 if the estimation leaves the
    // angle untouched, so a failed measurement shows.
    state.counters["degrees"] = angle;
}
BENCHMARK(BM_TextSkew)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
