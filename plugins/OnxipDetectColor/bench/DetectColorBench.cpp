// Colour detection (Tz4GetBestDepthEx2) on A4 pages at 300 dpi: a page with
// a colour photograph, a text page judged without and with its grey image
// (the grey test runs when no colour is found), and a page with a grey
// photograph. Goal: 100 colour pages per second on one core.
#include "plugins/OnxipDetectColor/judge/BestDepth.h"
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"

#include <benchmark/benchmark.h>

namespace {

enum Content { kColourPhoto, kText, kTextWithGrey, kGreyPhoto };

void BM_BestDepth(benchmark::State& state) {
    const auto content = static_cast<Content>(state.range(0));
    drawn::Page page(210, 297, 300);
    page.Text(20, 20, 170, 40);
    if (content == kColourPhoto)
        for (int32_t i = 0; i < 60; ++i) page.Box(30 + i, 150, 1, 40, static_cast<uint8_t>(100 + 2 * i), 80, 40);
    if (content == kGreyPhoto) page.Gradient(30, 150, 60, 40, 40, 220);
    std::vector<uint8_t> greyPixels;
    const Tz4ImageInfo colour = page.Colour();
    const Tz4ImageInfo grey = page.MakeGrey(greyPixels);
    const bool withGrey = content == kTextWithGrey || content == kGreyPhoto;
    const int32_t greyOptions[5] = {}, colourOptions[4] = {};
    int32_t answer = 0;
    for (auto _ : state) {
        answer = judge::Tz4GetBestDepthEx2(&colour, withGrey ? &grey : nullptr, greyOptions, colourOptions);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer"] = answer;
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BestDepth)
    ->ArgName("content")
    ->Arg(kColourPhoto)
    ->Arg(kText)
    ->Arg(kTextWithGrey)
    ->Arg(kGreyPhoto)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
