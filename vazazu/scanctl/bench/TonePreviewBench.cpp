// The Color page's preview on every slider movement: the three tone tables
// (768 evaluations of the curve) and the sample run through them, for the
// built-in 200 x 200 sample and a large pasted picture.
#include "vazazu/scanctl/dialogs/ToneCurve.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tone_preview_bench {

namespace {

void BM_ToneTables(benchmark::State& state) {
    ToneValues v;
    v.gamma[0] = 22;
    v.contrast[0] = 180;
    ToneTables t;
    for (auto _ : state) {
        BuildToneTables(v, 5, 0, false, t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ToneTables);

void BM_AfterPicture(benchmark::State& state) {
    const LONG side = static_cast<LONG>(state.range(0));
    const size_t stride = DibStride(side, 24);
    std::vector<BYTE> source(stride * side), after(stride * side);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i * 7);
    ToneValues v;
    v.gamma[0] = 22;
    ToneTables t;
    BuildToneTables(v, 5, 0, false, t);
    const bool colour = state.range(1) != 0;
    for (auto _ : state) {
        ApplyToneTables(source.data(), after.data(), stride, side, t, colour);
        benchmark::DoNotOptimize(after.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_AfterPicture)->Args({200, 1})->Args({200, 0})->Args({2000, 1})->Args({2000, 0});

}  // namespace

}  // namespace tone_preview_bench
