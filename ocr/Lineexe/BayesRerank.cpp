#include "ocr/Lineexe/BayesRerank.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/Lineexe/WideDots.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kDims = 288;
constexpr int kMaxEntries = 70;

struct Scored {
    float score;
    uint16_t order;
    uint16_t code;
};

// The dot product of the 16-bit differences with one axis of signed bytes,
// summed in the 36 groups of 8 products, each group wrapped to 16 bits (as
// its 16-bit sum would), the groups added in 32 bits. Four groups a step:
// the pairs of products summed exactly in 32 bits, each group's total
// gathered, then its low 16 bits taken with their sign.
int32_t AxisDotSse2(const int16_t* d, const int8_t* phi) {
    __m128i total = _mm_setzero_si128();
    for (int g = 0; g < kDims; g += 32) {
        __m128i s[4];
        for (int q = 0; q < 2; ++q) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(phi + g + 16 * q));
            const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(p, p), 8);
            const __m128i hi = _mm_srai_epi16(_mm_unpackhi_epi8(p, p), 8);
            s[2 * q] = _mm_madd_epi16(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + g + 16 * q)));
            s[2 * q + 1] = _mm_madd_epi16(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + g + 16 * q + 8)));
        }
        const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(s[0], s[1]), _mm_unpackhi_epi32(s[0], s[1]));
        const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(s[2], s[3]), _mm_unpackhi_epi32(s[2], s[3]));
        const __m128i groups = _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
        total = _mm_add_epi32(total, _mm_srai_epi32(_mm_slli_epi32(groups, 16), 16));
    }
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(1, 0, 3, 2)));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(total);
}

int32_t AxisDot(const int16_t* d, const int8_t* phi, bool wide) {
    return wide ? bayes_axis_dot_avx2(d, phi) : AxisDotSse2(d, phi);
}

// The score from the differences, the class's log sum L and spread s.
float Discriminant(const int16_t* d, int32_t D, const uint16_t* eigenvalues, const int8_t* eigenvectors,
                   uint32_t ca, uint32_t cb, float s, float h, float L, int k) {
    float P = 0;
    const bool wide = cpu_has_avx2();
    for (int i = 0; i < k; ++i) {
        const float lambda = eigenvalues[i];
        const int32_t dot = AxisDot(d, eigenvectors + static_cast<size_t>(i) * kDims, wide);
        const float p = static_cast<float>(dot) * 0.0078125f;
        P += p * p * lambda / (lambda + h);
    }
    // Unnormalised or wrapped axes can take P past D + s: the logarithm's
    // argument is kept positive so that the score stays a number and the
    // scores keep one order.
    const float arg = 1.0f + (static_cast<float>(D) - P) / s;
    const float kLeast = std::numeric_limits<float>::min();
    return static_cast<float>(ca + cb + 287) * std::log(arg > kLeast ? arg : kLeast) + L;
}

// The differences x - mean wrapped to 8 bits, and their squares' sum.
int32_t Differences(const int8_t* x, const int8_t* mean, int16_t* d) {
    int32_t D = 0;
    for (int j = 0; j < kDims; ++j) {
        d[j] = static_cast<int8_t>(static_cast<uint8_t>(x[j] - mean[j]));
        D += d[j] * d[j];
    }
    return D;
}

}  // namespace

int32_t bayes_axis_dot(const int16_t* d, const int8_t* axis, bool wide) {
    return AxisDot(d, axis, wide && cpu_has_avx2());
}

float bayes_discriminant(const int8_t* x, const int8_t* mean, const uint16_t* eigenvalues, const int8_t* eigenvectors,
                         uint32_t ca, uint32_t cb, float s0, int k) {
    alignas(16) int16_t d[kDims];
    const int32_t D = Differences(x, mean, d);
    const float s = bayes_spread(cb, s0);
    return Discriminant(d, D, eigenvalues, eigenvectors, ca, cb, s, bayes_ratio(s, ca),
                        bayes_class_log_sum(eigenvalues, ca, cb, s0, k), k);
}

int compare_bayes_scores(const void* a, const void* b) {
    const auto& x = *static_cast<const Scored*>(a);
    const auto& y = *static_cast<const Scored*>(b);
    if (x.score != y.score) return x.score < y.score ? -1 : 1;
    return x.order < y.order ? -1 : x.order > y.order ? 1 : 0;
}

int bayes_rerank(const int8_t* features, DetailEntry* candidates, int count, const BayesRerankModel& model,
                 bool* no_memory, const uint16_t* category_codes, uint32_t category_code_count) {
    if (no_memory) *no_memory = false;
    const int n = std::clamp(count, 0, kMaxEntries);
    // 1. Each entry's class number + 1. An entry whose category has no
    // class is set aside with its category's own code rather than numbered
    // 0, which the unique-code marking reads as the end of the list: it
    // would drop every later candidate, and the character itself when it is
    // the nearest. It joins after the re-ranked ones, unscored.
    DetailEntry own[kMaxEntries];
    int owns = 0, classed = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t category = candidates[i].index;
        const uint16_t cls = model.category_class && category < model.category_count ? model.category_class[category]
                                                                                      : 0xFFFF;
        if (cls < model.class_count)
            candidates[classed++] = DetailEntry{static_cast<uint16_t>(cls + 1), candidates[i].dist};
        else if (category_codes && category < category_code_count)
            own[owns++] = DetailEntry{category_codes[category], candidates[i].dist};
    }
    for (int i = classed; i < n; ++i) candidates[i] = DetailEntry{0, 0xFFFF};
    // 2. The distinct classes, and how many of them are scored.
    static_assert(sizeof(DetailEntry) == sizeof(CandidatePair));
    int m = checkchar_mark_unique_codes_line(reinterpret_cast<CandidatePair*>(candidates), n);
    const int r = std::min(m, std::max(model.max_rerank, 0));
    const auto code_of = [&model](uint16_t number) { return model.codes[number ? number - 1 : 0]; };
    if (r > 0) {
        auto* scored = static_cast<Scored*>(OCR_MALLOC(sizeof(Scored) * static_cast<size_t>(r)));
        if (!scored) {
            if (no_memory) *no_memory = true;
            return 0;
        }
        const int k = std::clamp(model.k, 0, std::max(model.c, 0));
        const size_t mean_stride = model.mean_stride ? model.mean_stride : kDims;
        const size_t vector_stride = model.vector_stride ? model.vector_stride
                                                         : static_cast<size_t>(std::max(model.c, 0)) * kDims;
        // 3. Each scored class against its own model.
        for (int i = 0; i < r; ++i) {
            const size_t b = candidates[i].index ? candidates[i].index - 1u : 0u;
            const uint16_t* lambdas = model.eigenvalues + b * static_cast<size_t>(model.c);
            const int8_t* axes = model.eigenvectors + b * vector_stride;
            const int8_t* mean = model.means + b * mean_stride;
            if (model.log_sums) {
                alignas(16) int16_t d[kDims];
                const int32_t D = Differences(features, mean, d);
                const float s = bayes_spread(model.cb[b], model.s0);
                scored[i].score = Discriminant(d, D, lambdas, axes, model.ca[b], model.cb[b], s,
                                               bayes_ratio(s, model.ca[b]), model.log_sums[b], k);
            } else {
                scored[i].score = bayes_discriminant(features, mean, lambdas, axes, model.ca[b],
                                                     model.cb[b], model.s0, k);
            }
            scored[i].order = candidates[i].dist;
            scored[i].code = model.codes[b];
        }
        // 4. By score, ties by order word; the codes move, the order words
        // (the distances, ascending) stay where they are, so that a later
        // sort by distance keeps this order.
        std::qsort(scored, static_cast<size_t>(r), sizeof(Scored), compare_bayes_scores);
        for (int i = 0; i < r; ++i) candidates[i].index = scored[i].code;
        OCR_FREE(scored);
    }
    // 5. The rest take their codes in their order.
    for (int i = r; i < m; ++i) candidates[i].index = code_of(candidates[i].index);
    // 6. The entries without a class, in their order, each code once.
    for (int k = 0; k < owns; ++k) {
        const uint16_t code = own[k].index;
        bool listed = code == 0 || code == 0xFFFE;
        for (int i = 0; i < m && !listed; ++i) listed = candidates[i].index == code;
        if (!listed) candidates[m++] = own[k];
    }
    return m;
}

int bayes_rerank_candidates(const uint8_t* features, DetailEntry* list, int count, uint32_t* error,
                            RecognitionWork* work) {
    const DictionarySet* set = work->dictionaries;
    if (set->bayes_model && set->bayes_model->class_count > 0) {
        bool no_memory = false;
        const int m = bayes_rerank(reinterpret_cast<const int8_t*>(features), list, count, *set->bayes_model, &no_memory,
                                   set->code_list, set->code_count);
        if (no_memory && error) *error = 1;
        return m;
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (list[i].index < set->code_count) list[n++] = DetailEntry{set->code_list[list[i].index], list[i].dist};
    return n;
}
