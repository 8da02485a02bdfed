// Skew measurement and deskew of an A4 page at 300 dpi with text lines at 1.5
// degrees.
#include "recognition/barimage/ImpImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

const CImpImage& Page() {
    static const CImpImage page = [] {
        CImpImage im(kWidth, kHeight, 300, 300, 1);
        std::mt19937 rng(1);
        const double slope = std::tan(1.5 * 3.14159265358979323846 / 180.0);
        std::vector<int> ink(kWidth);
        for (int line = 150; line < kHeight - 150; line += 50) {
            std::fill(ink.begin(), ink.end(), 0);
            for (int x = 150; x < kWidth - 150;) {
                const int width = 8 + static_cast<int>(rng() % 7);
                for (int k = x; k < x + width; ++k) ink[k] = 1;
                x += width + 3 + (rng() % 5 == 0 ? 20 : 0);
            }
            for (int x = 0; x < kWidth; ++x) {
                if (!ink[x]) continue;
                const int base = line + static_cast<int>(std::lround(x * slope));
                for (int y = base; y < base + 18 && y < kHeight; ++y)
                    im.lp(y)[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
            }
        }
        return im;
    }();
    return page;
}

void BM_GetSkew(benchmark::State& state) {
    const CImpImage& page = Page();
    for (auto _ : state) {
        double skew = 0;
        benchmark::DoNotOptimize(page.getSkew(&skew, nullptr));
        benchmark::DoNotOptimize(skew);
    }
}
BENCHMARK(BM_GetSkew)->Unit(benchmark::kMillisecond);

void BM_Deskew(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    CImpImage src = Page();
    if (bits == 8) {
        CImpImage grey(kWidth, kHeight, 300, 300, 8);
        src = grey;
    }
    for (auto _ : state) {
        CImpImage im = src;
        im.deskew(1.5 * 3.14159265358979323846 / 180.0, 1.0, 0);
        benchmark::DoNotOptimize(im.data);
    }
}
BENCHMARK(BM_Deskew)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
