// The background smoothing on an A4 colour page at 300 dpi (cream paper
// with two tinted fields, noise of +-4 and forty lines of text): the
// cluster analysis alone, and the whole smoothing in its flattening,
// whitening and binarisation forms.
#include "plugins/OnxipBackgroundSmoothing/ColorAnalysis.h"
#include "plugins/OnxipBackgroundSmoothing/ColorSmoothing.h"
#include "plugins/OnxipBackgroundSmoothing/tests/Noise.h"
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Each value travels through Arg() into state.range(0) and picks the call to time.
enum Work { kAnalysis, kFlatten, kWhiten, kBinarization };

// Drawn once, on the first call, and then shared by every run, so all forms of work see the same
// pixels; callers must not write to it.
drawn::Page& A4() {
    static drawn::Page page = [] {
        drawn::Page p(210, 297, 300);
        p.Box(0, 0, 210, 297, 250, 244, 220);
        p.Box(20, 150, 80, 60, 200, 220, 245);
        p.Box(110, 150, 80, 60, 245, 205, 215);
        // Noise goes on before the text, so the strokes drawn afterwards stay free of it.
        bg_test::AddNoise(p.pixels(), 4, 7);
        p.Text(20, 20, 170, 20);
        p.Text(20, 220, 170, 10);
        return p;
    }();
    return page;
}

// The page, the views and the output buffer are set up before the loop, which leaves only the
// chosen call to be timed.
void BM_BackgroundSmoothing(benchmark::State& state) {
    const auto work = static_cast<Work>(state.range(0));
    drawn::Page& page = A4();
    // Rows are packed without padding, so the step is exactly three bytes per pixel; out has the
    // same layout.
    const bg_smoothing::RgbImage src{page.pixels().data(), page.width() * 3, page.width(), page.height(), 300};
    std::vector<uint8_t> out(page.pixels().size());
    const bg_smoothing::RgbTarget dst{out.data(), page.width() * 3};
    std::vector<bg_smoothing::ColorCluster> clusters;
    int32_t main = 0, rc = 0;
    for (auto _ : state) {
        switch (work) {
            // Level 0 without binarisation, as in kFlatten, so the gap between the two times is
            // roughly the cost of the flattening pass.
            case kAnalysis: rc = bg_smoothing::ColorAnalysis(src, &main, 0, false, &clusters); break;
            case kFlatten: rc = bg_smoothing::onxColorSmoothing(src, 0, false, false, 0, dst); break;
            case kWhiten: rc = bg_smoothing::onxColorSmoothing(src, 0, true, false, 0, dst); break;
            case kBinarization: rc = bg_smoothing::onxColorSmoothing(src, 5, false, true, 0, dst); break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Status of the last iteration: anything but 0, such as 3 for no cluster, means the time does
    // not cover the full work.
    state.counters["result"] = rc;
    // One iteration is one page, so 50 iterations in 2 seconds report 25.
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BackgroundSmoothing)
    ->ArgName("work")
    ->Arg(kAnalysis)
    ->Arg(kFlatten)
    ->Arg(kWhiten)
    ->Arg(kBinarization)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
