// Features per second: normalisation and feature extraction of characters
// rendered at 10 to 12 points and 300 dpi.
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/tests/GlyphImage.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CharFeatures(benchmark::State& state) {
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<ocrtest::GlyphImage> glyphs;
    const std::u32string text = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (double points : {10.0, 11.0, 12.0})
        for (char32_t ch : text) glyphs.push_back(renderer.Render(ch, points, 300));
    uint8_t v[kFeatureDimension];
    FeatureHolder holder{0, v};
    NormalizedCharImage image;
    size_t i = 0;
    for (auto _ : state) {
        const ocrtest::GlyphImage& g = glyphs[i++ % glyphs.size()];
        int32_t method = 0;
        char_image_normalize(g.Ref(), &image, 50, 0, &method);
        benchmark::DoNotOptimize(char_features_extract(&image, &holder));
    }
    state.counters["features_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharFeatures);

}  // namespace

BENCHMARK_MAIN();
