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
#include "ocr/base/MqdfParams.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

namespace {

const std::u32string kText = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void BM_CharFeatures(benchmark::State& state) {
    // Rendering happens before the timed loop; the 62 characters at three sizes give 186 glyphs.
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<ocrtest::GlyphImage> glyphs;
    for (double points : {10.0, 11.0, 12.0})
        for (char32_t ch : kText) glyphs.push_back(renderer.Render(ch, points, 300));
    uint8_t v[kFeatureDimension];
    // The holder only points at v, so v must live as long as the holder is used.
    FeatureHolder holder{0, v};
    NormalizedCharImage image;
    size_t i = 0;
    for (auto _ : state) {
        // Taking the glyphs in turn makes the rate an average over the whole character mix, not
        // the speed of one shape.
        const ocrtest::GlyphImage& g = glyphs[i++ % glyphs.size()];
        int32_t method = 0;
        char_image_normalize(g.Ref(), &image, 50, 0, &method);
        benchmark::DoNotOptimize(char_features_extract(&image, &holder));
    }
    // kIsRate divides the iteration count by the elapsed time.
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
            // Only images whose normalisation returned 0 are kept, so the timed loop never
            // extracts from a failed one.
            if (char_image_normalize(renderer.Render(ch, points, 300).Ref(), &image, 50, 0, &method) == 0)
                images.push_back(image);
        }
    uint8_t v[kFeatureDimension];
    FeatureHolder holder{0, v};
    NormalizedCharImage image;
    size_t i = 0;
    for (auto _ : state) {
        // The struct copy falls inside the timed loop, so its cost is part of the reported rate.
        image = images[i++ % images.size()];
        benchmark::DoNotOptimize(char_features_extract(&image, &holder));
    }
    state.counters["features_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharFeaturesExtractOnly);

// The normalisation alone at a page's reference sizes (10 to 12 points,
// reference 31 to 37 pixels): most letters are enlarged, by 2.
void BM_CharNormalizeAtPageSizes(benchmark::State& state) {
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<ocrtest::GlyphImage> glyphs;
    std::vector<int> references;
    for (double points : {10.0, 11.0, 12.0})
        for (char32_t ch : kText) {
            glyphs.push_back(renderer.Render(ch, points, 300));
            // The cast truncates: 10, 11 and 12 points give 31, 34 and 37. One push for each glyph
            // keeps both lists parallel, so a single index serves them in the loop.
            references.push_back(static_cast<int>(points * 3.1));
        }
    NormalizedCharImage image;
    size_t i = 0;
    for (auto _ : state) {
        const size_t at = i++ % glyphs.size();
        int32_t method = 0;
        benchmark::DoNotOptimize(char_image_normalize(glyphs[at].Ref(), &image, references[at], 0, &method));
        // DoNotOptimize covers the return value alone; this makes the compiler treat the pixels
        // written to image as used too.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharNormalizeAtPageSizes);

// One MQDF distance: a category of 10 axes, as the tree's parameter file
// has; loaded: with the log-sum the loader stores, as the engine reads it.
void MqdfDistanceRun(benchmark::State& state, bool loaded) {
    constexpr int kAxes = 10;
    // The fixed seed gives both variants the same vectors, so their times differ only by the
    // stored log-sum.
    std::mt19937 rng(11);
    std::vector<uint8_t> mean(kMqdfDimension), x(kMqdfDimension);
    std::vector<uint16_t> values(kAxes);
    std::vector<int16_t> vectors(static_cast<size_t>(kAxes) * kMqdfDimension);
    for (auto& v : mean) v = static_cast<uint8_t>(rng() % 58);
    for (auto& v : x) v = static_cast<uint8_t>(rng() % 58);
    // The range is 1000 to 60999: it fits 16 bits and never reaches zero.
    for (auto& v : values) v = static_cast<uint16_t>(1000 + rng() % 60000);
    // The cast to int comes before the subtraction, so the range -4000 to 4000 is formed in signed
    // arithmetic.
    for (auto& v : vectors) v = static_cast<int16_t>(static_cast<int>(rng() % 8001) - 4000);
    // The category borrows the three buffers, which must not be resized from here on.
    MqdfCategory category{0x8260, kMqdfDimension, mean.data(), kAxes, values.data(), vectors.data()};
    MqdfParams params{2.5f, 1, 30000, 10000, &category, nullptr};
    if (loaded) {
        // The sum is computed while log_sum_known is still unset, and the flag is raised only once
        // the value is in place. params holds the category's address, so it sees both changes.
        category.log_sum = mqdf_log_sum(&category, &params);
        category.log_sum_known = true;
    }
    // Aligned 128-bit loads and stores fault on an address that is not a multiple of 16.
    alignas(16) int16_t scratch[kMqdfDimension];
    for (auto _ : state)
        benchmark::DoNotOptimize(mqdf_distance_simd(x.data(), kMqdfDimension, scratch, &category, &params));
    state.SetItemsProcessed(state.iterations());
}
void BM_MqdfDistance10Axes(benchmark::State& state) { MqdfDistanceRun(state, false); }
BENCHMARK(BM_MqdfDistance10Axes);
void BM_MqdfDistance10AxesLoaded(benchmark::State& state) { MqdfDistanceRun(state, true); }
BENCHMARK(BM_MqdfDistance10AxesLoaded);

// The sort of the coarse stage's survivors before the Bayes re-ranking: 65
// entries of distinct categories, distances over a span of 2 000; beside it
// the library's sort of the same lists by the same order, for comparison.
// 256 lists in turn, so that the branch predictor cannot learn one list.
std::vector<std::vector<DetailEntry>> Survivors() {
    // Each caller builds its lists anew; the fixed seed makes them identical, so both sorts work
    // on the same data.
    std::mt19937 rng(65);
    std::vector<std::vector<DetailEntry>> lists(256, std::vector<DetailEntry>(65));
    for (auto& list : lists)
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = DetailEntry{static_cast<uint16_t>(rng() % 7806), static_cast<uint16_t>(1500 + rng() % 2000)};
    return lists;
}
void BM_DetailEntriesSort65(benchmark::State& state) {
    const std::vector<std::vector<DetailEntry>> lists = Survivors();
    std::vector<DetailEntry> work(65);
    // Allocated once outside the loop, so that no allocation is timed.
    std::vector<uint32_t> keys(65);
    size_t i = 0;
    for (auto _ : state) {
        // The sort works in place, so each pass needs a fresh unsorted copy. The sizes match, so
        // the assignment reuses the storage of work; the library benchmark pays for the same copy,
        // which leaves the comparison fair.
        work = lists[i++ % lists.size()];
        detail_entries_sort(work.data(), static_cast<int>(work.size()), keys.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DetailEntriesSort65);
void BM_DetailEntriesLibrarySort65(benchmark::State& state) {
    const std::vector<std::vector<DetailEntry>> lists = Survivors();
    std::vector<DetailEntry> work(65);
    size_t i = 0;
    for (auto _ : state) {
        work = lists[i++ % lists.size()];
        std::sort(work.begin(), work.end(), [](const DetailEntry& x, const DetailEntry& y) {
            // The distance fills the high half and the index breaks ties: distance 1500 with index
            // 7 gives 98304007. Widening to uint32_t first keeps distances of 32768 and more from
            // overflowing a signed int in the shift.
            return (uint32_t{x.dist} << 16 | x.index) < (uint32_t{y.dist} << 16 | y.index);
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DetailEntriesLibrarySort65);

// indexed: through a category index whose every bucket holds every
// category, so that the coarse stage walks the index's bit set.
void ClassifyRun(benchmark::State& state, bool indexed) {
    // The two lists grow together: category c has its code at codes[c] and its features from byte
    // c * kDetailBytes.
    std::vector<uint16_t> codes;
    std::vector<uint8_t> detail;
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                             "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
        ocrtest::GlyphRenderer renderer(face);
        for (double points : {8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 16.0})
            for (char32_t ch : kText) {
                const std::vector<uint8_t> v =
                    ocrtest::FeaturesOf(renderer.Render(ch, points, 300).Ref(), static_cast<int>(points * 3.1));
                // Skipping before either list is extended keeps codes and features in step. With
                // nothing skipped there are 62 * 6 * 8 = 2976 categories.
                if (v.empty()) continue;
                codes.push_back(static_cast<uint16_t>(ch));
                detail.insert(detail.end(), v.begin(), v.end());
            }
    }
    const int n = static_cast<int>(codes.size());
    std::vector<int16_t> reduction(16 * kDetailBytes, 0);
    // Row i weighs only the columns 18 * i to 18 * i + 17, each by 16; row 1 covers 18 to 35. The
    // 16 rows together cover 288 columns without overlap.
    for (int i = 0; i < 16; ++i)
        for (int j = 18 * i; j < 18 * i + 18; ++j) reduction[static_cast<size_t>(i) * kDetailBytes + j] = 16;
    global_data_init();
    DictionarySet& set = engine_dictionary_set();
    // The set is shared engine state, so its contents are put aside here and put back after the
    // loop.
    const DictionarySet saved = set;
    // Zeroing leaves every pointer null and every flag off, so the run depends only on the fields
    // filled in below.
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
        // Reads the reduction matrix through set, so it must come after that is installed. The
        // holder points straight into coarse, and each category's row is written in place.
        feature_reduce(detail.data() + static_cast<size_t>(c) * kDetailBytes, &h, &set);
    }
    set.coarse_features = coarse.data();
    set.category_blocks[0][1] = static_cast<uint16_t>(n);
    set.category_blocks[0][3] = static_cast<uint16_t>(n);  // YOKO_ALL = [0, n)
    // Rounds up to whole 32-bit words: 2976 categories need 93, and 2977 would need 94.
    const uint32_t words = static_cast<uint32_t>(n + 31) / 32;
    std::vector<uint32_t> everyCategory(words, ~0u);
    // Clears the bits past the last category, which would name categories that do not exist. For n
    // = 2970 the last word keeps its low 26 bits. When n is a multiple of 32 the mask would come
    // out as 0 and drop 32 real categories, hence the test.
    if (n % 32) everyCategory[words - 1] = (1u << (n % 32)) - 1;
    // All 128 buckets point at the same words, so a write through one would change them all.
    std::vector<uint32_t*> buckets(128, everyCategory.data());
    if (indexed) {
        set.index_words = words;
        for (int d = 0; d < kIndexSections; ++d) {
            set.index_table_1[d] = buckets.data();
            set.bucket_counts[d] = 128;
        }
        set.index_loaded = 1;
    }
    RecognitionWork* work = global_data_create_work();
    work->global->dictionary_flags = 7;
    work->global->category_word = 0xFFFF;
    work->global->stage_a_on = indexed ? 1 : 0;
    work->global->stage_b_on = 1;

    // Inputs: the characters at 10.5 points, a size the dictionary does not hold.
    ocrtest::GlyphRenderer renderer("DejaVuSans.ttf");
    std::vector<std::vector<uint8_t>> inputs;
    // The reference 32 is 10.5 * 3.1 truncated, the rule the dictionary's own characters follow.
    for (char32_t ch : kText) inputs.push_back(ocrtest::FeaturesOf(renderer.Render(ch, 10.5, 300).Ref(), 32));
    CandidatePair pairs[HYP_CANDIDATES];
    CandidateList list{0, pairs};
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& v = inputs[i++ % inputs.size()];
        ReducedHolder reduced{0, work->reduced};
        // The reduction is timed along with the classification, which reads its result from
        // work->reduced.
        feature_reduce(v.data(), &reduced, &set);
        benchmark::DoNotOptimize(classify_character(v.data(), work->reduced, &list, nullptr, 10, nullptr, work));
    }
    state.counters["categories"] = n;
    state.counters["classifications_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                 benchmark::Counter::kIsRate);
    global_data_free_work(work);
    // Restored while the local vectors still exist, so nothing that runs from here on finds
    // pointers into them through the set.
    set = saved;
    global_data_release_thread();
    global_data_release();
}
void BM_Classify(benchmark::State& state) { ClassifyRun(state, false); }
BENCHMARK(BM_Classify);
void BM_ClassifyThroughIndex(benchmark::State& state) { ClassifyRun(state, true); }
BENCHMARK(BM_ClassifyThroughIndex);

}  // namespace

BENCHMARK_MAIN();
