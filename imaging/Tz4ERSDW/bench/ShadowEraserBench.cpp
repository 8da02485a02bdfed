// The shadow eraser on an A4 300 dpi grey carrier-sheet scan (2480 x 3508)
// with the shadow of the document's lower edge, bottom edge type.
#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kW = 2480, kH = 3508, kEdge = 3300;

// The export, loaded by path as the carrier-sheet engine binds it.
using EraseShadowFn = int32_t (*)(Tz4ImageInfo*, int32_t, int32_t);
EraseShadowFn Export() {
    plat::HMODULE module = plat::LoadLibraryExA(TZ4ERSDW_BENCH_LIBRARY, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? reinterpret_cast<EraseShadowFn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(2))) : nullptr;
}

void BM_EraseShadowGrey(benchmark::State& state) {
    std::vector<uint8_t> scan(static_cast<size_t>(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            scan[static_cast<size_t>(y) * kW + x] = y < kEdge ? 240 : y < kEdge + 18 ? 40 : 215;
    std::vector<uint8_t> work(scan.size());
    const EraseShadowFn erase = Export();
    if (!erase) {
        state.SkipWithError("Tz4ERSDW not loaded");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        work = scan;
        state.ResumeTiming();
        Tz4ImageInfo rec{work.data(), 8, 0, kW, kH, kW, kW * kH, 300, 300, 0, 0, kW - 1, kH - 1};
        benchmark::DoNotOptimize(erase(&rec, 2, kEdge));
    }
}
BENCHMARK(BM_EraseShadowGrey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
