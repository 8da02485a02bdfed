// Reduction of an A4 page at 300 dpi: the 1-bit rules, grey averaging and
// the OR reduction.
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpReduceOr.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// A page with text-like strokes: short black runs on about one row in three.
const CImpImage& Page(int bits) {
    static CImpImage pages[2] = {CImpImage(kWidth, kHeight, 300, 300, 1), CImpImage(kWidth, kHeight, 300, 300, 8)};
    static bool drawn = false;
    if (!drawn) {
        std::mt19937 rng(1);
        for (int y = 0; y < kHeight; ++y) {
            if (y % 3 != 0) continue;
            for (int x = 0; x < kWidth; x += 16 + static_cast<int>(rng() % 32)) {
                const int run = 2 + static_cast<int>(rng() % 6);
                for (int k = x; k < x + run && k < kWidth; ++k) {
                    pages[0].lp(y)[k >> 3] |= static_cast<unsigned char>(0x80u >> (k & 7));
                    pages[1].lp(y)[k] = 0;
                }
            }
        }
        drawn = true;
    }
    return pages[bits == 1 ? 0 : 1];
}

void BM_Reduce(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const int factor = static_cast<int>(state.range(1));
    const LONG rule = static_cast<LONG>(state.range(2));
    for (auto _ : state) {
        CImpImage im = Page(bits);
        im.Reduce(factor, rule, 1);
        benchmark::DoNotOptimize(im.data);
    }
}
BENCHMARK(BM_Reduce)
    ->Args({1, 2, 0})
    ->Args({1, 2, 1})
    ->Args({1, 4, 0})
    ->Args({1, 4, 3})
    ->Args({1, 8, 1})
    ->Args({8, 2, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ReduceOr(benchmark::State& state) {
    CImpImage src = Page(1);
    for (auto _ : state) {
        CImpImage dst;
        CImpReduce::ReduceOr(dst, src, static_cast<LONG>(state.range(0)));
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_ReduceOr)->Arg(2)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state) {
    for (auto _ : state) {
        CImpImage im = Page(8);
        im.Resize(kWidth * 2 / 3, kHeight * 2 / 3);
        benchmark::DoNotOptimize(im.data);
    }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
