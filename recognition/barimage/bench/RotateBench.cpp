// Rotation of an A4 page at 300 dpi by 1.5 degrees: 1-bit forward mapping
// and grey resampling with the edge mask.
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpRotate.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

CImpImage Page(int bits) {
    CImpImage im(kWidth, kHeight, 300, 300, bits);
    std::mt19937 rng(1);
    for (int line = 150; line < kHeight - 150; line += 50)
        for (int x = 150; x < kWidth - 150;) {
            const int width = 8 + static_cast<int>(rng() % 7);
            for (int y = line; y < line + 18; ++y)
                for (int k = x; k < x + width; ++k) {
                    if (bits == 1)
                        im.lp(y)[k >> 3] |= static_cast<unsigned char>(0x80u >> (k & 7));
                    else
                        im.lp(y)[k] = 0;
                }
            x += width + 3 + (rng() % 5 == 0 ? 20 : 0);
        }
    return im;
}

void BM_Rotate(benchmark::State& state) {
    CImpImage src = Page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CImpImage out;
        CImpRotate::Rotate(out, src, 1.5 * 3.14159265358979323846 / 180.0, 1, 0);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_Rotate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
