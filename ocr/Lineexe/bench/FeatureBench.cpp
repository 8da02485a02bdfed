// Features per second: normalisation and feature extraction of characters
// rendered at 10 to 12 points and 300 dpi. Classifications per second: the
// cascade over a dictionary of about 3 000 categories made of rendered
// characters (62 characters, 6 faces, 8 sizes), without category index and
// MQDF set, on the packed path.
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const std::u32string kText = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void BM_CharFeatures(benchmark::State& state) {
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<ocrtest::GlyphImage> glyphs;
    for (double points : {10.0, 11.0, 12.0})
        for (char32_t ch : kText) glyphs.push_back(renderer.Render(ch, points, 300));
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

// The extraction alone (contour, profiles, the 288 values) on the same
// characters normalised beforehand; each run starts from an unmarked copy.
void BM_CharFeaturesExtractOnly(benchmark::State& state) {
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<NormalizedCharImage> images;
    for (double points : {10.0, 11.0, 12.0})
        for (char32_t ch : kText) {
            NormalizedCharImage image;
            int32_t method = 0;
            if (char_image_normalize(renderer.Render(ch, points, 300).Ref(), &image, 50, 0, &method) == 0)
                images.push_back(image);
        }
    uint8_t v[kFeatureDimension];
    FeatureHolder holder{0, v};
    NormalizedCharImage image;
    size_t i = 0;
    for (auto _ : state) {
        image = images[i++ % images.size()];
        benchmark::DoNotOptimize(char_features_extract(&image, &holder));
    }
    state.counters["features_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharFeaturesExtractOnly);

void BM_Classify(benchmark::State& state) {
    std::vector<uint16_t> codes;
    std::vector<uint8_t> detail;
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                             "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
        ocrtest::GlyphRenderer renderer(face);
        for (double points : {8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 16.0})
            for (char32_t ch : kText) {
                const std::vector<uint8_t> v =
                    ocrtest::FeaturesOf(renderer.Render(ch, points, 300).Ref(), static_cast<int>(points * 3.1));
                if (v.empty()) continue;
                codes.push_back(static_cast<uint16_t>(ch));
                detail.insert(detail.end(), v.begin(), v.end());
            }
    }
    const int n = static_cast<int>(codes.size());
    std::vector<int16_t> reduction(16 * kDetailBytes, 0);
    for (int i = 0; i < 16; ++i)
        for (int j = 18 * i; j < 18 * i + 18; ++j) reduction[static_cast<size_t>(i) * kDetailBytes + j] = 16;
    global_data_init();
    DictionarySet& set = engine_dictionary_set();
    const DictionarySet saved = set;
    std::memset(&set, 0, sizeof(set));
    set.code_list = codes.data();
    set.detail_features = detail.data();
    set.reduction_data[0] = reduction.data();
    set.reduction_loaded = 1;
    set.code_count = static_cast<uint32_t>(n);
    set.has_sse2 = 1;
    std::vector<int8_t> coarse(static_cast<size_t>(n) * kCoarseBytes);
    for (int c = 0; c < n; ++c) {
        ReducedHolder h{0, coarse.data() + static_cast<size_t>(c) * kCoarseBytes};
        feature_reduce(detail.data() + static_cast<size_t>(c) * kDetailBytes, &h, &set);
    }
    set.coarse_features = coarse.data();
    set.category_blocks[0][1] = static_cast<uint16_t>(n);
    set.category_blocks[0][3] = static_cast<uint16_t>(n);  // YOKO_ALL = [0, n)
    RecognitionWork* work = global_data_create_work();
    work->global->dictionary_flags = 7;
    work->global->category_word = 0xFFFF;
    work->global->stage_a_on = 0;
    work->global->stage_b_on = 1;

    // Inputs: the characters at 10.5 points, a size the dictionary does not hold.
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<std::vector<uint8_t>> inputs;
    for (char32_t ch : kText) inputs.push_back(ocrtest::FeaturesOf(renderer.Render(ch, 10.5, 300).Ref(), 32));
    CandidatePair pairs[HYP_CANDIDATES];
    CandidateList list{0, pairs};
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& v = inputs[i++ % inputs.size()];
        ReducedHolder reduced{0, work->reduced};
        feature_reduce(v.data(), &reduced, &set);
        benchmark::DoNotOptimize(classify_character(v.data(), work->reduced, &list, nullptr, 10, nullptr, work));
    }
    state.counters["categories"] = n;
    state.counters["classifications_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                 benchmark::Counter::kIsRate);
    global_data_free_work(work);
    set = saved;
    global_data_release_thread();
    global_data_release();
}
BENCHMARK(BM_Classify);

}  // namespace

BENCHMARK_MAIN();
