// The Dropout-Color unit's passes on an A4 colour page at 300 dpi (black
// text over red form lines and light colour patches): channel dropout,
// luminance, key-colour dropout (table built per page) and saturated-colour
// dropout (table from the cache).
#include "plugins/OnxipDropoutColor/DropoutColor.h"
#include "plugins/OnxipDropoutColor/DropoutKernels.h"
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"

#include <benchmark/benchmark.h>

namespace {

enum Mode { kGreen = 2, kDarkest = 5, kKeyColours = 6, kSaturated = 7, kLuminance = 8 };

void BM_Dropout(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    drawn::Page page(210, 297, 300);
    for (int i = 0; i < 40; ++i) page.Box(15, 20 + 6.5 * i, 180, 0.3, 230, 40, 40);
    page.Text(20, 18, 170, 40);
    page.Box(30, 200, 60, 40, 250, 230, 170);
    std::vector<uint8_t> grey(static_cast<size_t>(page.width()) * page.height());
    const dropout::Plane src{page.pixels().data(), page.width() * 3, page.width(), page.height()};
    const dropout::Plane dst{grey.data(), page.width(), page.width(), page.height()};
    dropout::KeyColorRecord keys{};
    keys.size = sizeof keys;
    keys.keys[0] = {1, 230, 40, 40, 0, 20};
    dropout::CreateUnitLock();
    for (auto _ : state) {
        switch (mode) {
            case kGreen: dropout::ExtractChannel(src, 1, dst); break;
            case kDarkest: dropout::DarkestChannel(src, dst); break;
            case kKeyColours: dropout::DropoutKeyColors(dst, keys, src); break;
            case kSaturated: dropout::DropoutSaturatedColor(50, src, dst); break;
            case kLuminance: dropout::LuminanceGrey(src, dst); break;
        }
        benchmark::DoNotOptimize(grey.data());
    }
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Dropout)
    ->ArgName("mode")
    ->Arg(kGreen)
    ->Arg(kDarkest)
    ->Arg(kKeyColours)
    ->Arg(kSaturated)
    ->Arg(kLuminance)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
