// Pages per second of one zone crop (ZoneCropCropping: pixel conversion of
// the zone, allocation and copy) on A4 pages at 300 dpi, colour and grey,
// for a zone of half the page and for nearly the whole page.
#include "plugins/OnxipRotation/ZoneCropping.h"

#include "pipeline/include/OnxipCommon.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ZoneCrop(benchmark::State& state) {
    const auto bits = static_cast<uint8_t>(state.range(0));
    const bool half = state.range(1) != 0;
    OnxipImageInfo page{};
    page.size = kOnxipImageInfoSize;
    page.bitsPerPixel = bits;
    page.alignment = 4;
    page.dpi = 300;
    page.width = 2480;
    page.height = 3508;
    if (OnxipCommonAllocImage(&page) != ONXIP_OK) {
        state.SkipWithError("no memory");
        return;
    }
    // A4 is 21000 x 29700 hundredths of a millimetre.
    const int32_t right = half ? 10500 : 20900, bottom = half ? 14850 : 29600;
    for (auto _ : state) {
        OnxipImageInfo image = page;
        const int32_t rc = zone_cropping::ZoneCropCropping(bottom, &image, 1, 0, 0, 2000, 103, 1, 100, 100, right);
        if (rc != ONXIP_OK) {
            state.SkipWithError("crop failed");
            break;
        }
        benchmark::DoNotOptimize(image.data);
        OnxipCommonFreeMem(image.data);
    }
    OnxipCommonFreeMem(page.data);
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZoneCrop)->ArgNames({"bits", "half"})->Args({24, 1})->Args({24, 0})->Args({8, 1})->Args({8, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace


