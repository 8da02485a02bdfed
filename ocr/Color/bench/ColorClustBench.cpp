// Colour clustering of the colours of a page: 400 distinct colours (text in
// a few inks on tinted backgrounds, with scan noise) clustered by the
// distance rule of the character pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/ColorDistance.h"

namespace {

void BM_ClusterPageColours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> f(static_cast<size_t>(n) * 3);
    const int inks[5][3] = {{20, 20, 20}, {200, 30, 30}, {30, 40, 190}, {240, 240, 225}, {250, 230, 200}};
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        const int* ink = inks[i % 5];
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>(seed >> 16) % 25 - 12;
        auto c = [&](int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v + noise))); };
        const ColorHcl h = color_hcl_from_rgb(c(ink[0]), c(ink[1]), c(ink[2] + i / 5 % 3));
        f[static_cast<size_t>(i) * 3] = h.hue, f[static_cast<size_t>(i) * 3 + 1] = h.chroma;
        f[static_cast<size_t>(i) * 3 + 2] = h.luma;
    }
    for (auto _ : state) {
        SampleCluster* clusters = nullptr;
        int count = 0;
        clust_merge_until_distance(n, f.data(), 3, &count, &clusters, 400);
        clust_free(clusters, count);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ClusterPageColours)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
