/*
 * Scores a feature vector against one category, giving an integer that grows as the vector moves
 * away from the category. Each entry point subtracts a mean, sums the squared differences into an
 * energy and projects the differences on the category's axes. The plain and the packed entry pass
 * both to Discriminant, which finishes in double; the user entry takes its mean as an argument and
 * does a similar calculation in float. The first two leave the differences in the caller's scratch
 * buffer.
 */
#include "ocr/base/MqdfParams.h"

#include "ocr/Lineexe/WideDots.h"
#include "ocr/base/TrackedAlloc.h"

#include <emmintrin.h>

#include <cmath>

namespace {

// The discriminant from the residual energy S and the axis projections p.
int Discriminant(uint32_t energy, const int32_t* projections, const MqdfCategory* category, const MqdfParams* set) {
    const double sigma = set->base_variance;
    const double a = 0.030000000000000027 / set->eigenvalue_scale;
    const double delta = 0.97 * sigma;
    double quad = 0;
    for (int j = 0; j < category->axis_count; ++j) {
        const double u = a * category->eigenvalues[j];
        const double lambda = u + delta;
        const double p = projections[j];
        // For positive eigenvalues and sigma the weight u / lambda stays below 1: with u equal to
        // delta half of p squared counts, and with a much larger u nearly all of it.
        quad += p * (u * p) / lambda;
    }
    // The sum depends on the category and the set but not on the features, so one stored value
    // serves every vector.
    const double logs = category->log_sum_known ? category->log_sum : mqdf_log_sum(category, set);
    const double scale = set->eigenvector_scale;
    // Each projection carries the eigenvector scale once, so its square carries it twice: at scale
    // 100 a projection of 500 stands for 5, and 250000 / 10000 gives 25.
    const double residual = energy - quad / (scale * scale);
    const double t = 33334.333 * std::log(residual / (32333.333 * sigma) + 1.0);
    const double value = 1.5 * (logs + t);
    // A residual far enough below zero makes the logarithm NaN or infinite, so this test has to
    // come before the integer conversion.
    if (!std::isfinite(value) || std::fabs(value) > 2e9) return 0xFFFF;
    // The fraction is cut and the low 16 bits are kept: 1234.9 gives 1234 and 70000 gives 4464.
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFFF);
}

// Projections of the differences on at most this many axes stay on the stack.
constexpr int kStackAxes = 64;

// Needs n to be a multiple of 8 and scratch to be 16-byte aligned; v may lie anywhere, since the
// rows start at multiples of the dimension.
uint32_t ProjectSse2(const int16_t* v, const int16_t* scratch, int n) {
    __m128i acc = _mm_setzero_si128();
    for (int i = 0; i < n; i += 8)
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(scratch + i))));
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace

int mqdf_distance(const uint8_t* features, int dimension, int32_t* scratch, const MqdfCategory* category,
                  const MqdfParams* set) {
    uint32_t energy = 0;
    for (int k = 0; k < dimension; ++k) {
        const int32_t d = static_cast<int32_t>(features[k]) - category->mean[k];
        scratch[k] = d;
        // A difference lies within -255..255, so a square is at most 65025 and the sum fits 32
        // bits up to 66051 dimensions.
        energy += static_cast<uint32_t>(d * d);
    }
    int32_t stack[kStackAxes] = {};
    const int axes = category->axis_count;
    int32_t* p = axes <= kStackAxes ? stack : static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * axes));
    if (!p) return 0xFFFF;
    for (int j = 0; j < axes; ++j) {
        const int16_t* v = category->eigenvectors + static_cast<size_t>(j) * dimension;
        uint32_t s = 0;  // 32-bit two's-complement sums, as the packed path forms them
        for (int k = 0; k < dimension; ++k) s += static_cast<uint32_t>(v[k] * scratch[k]);
        p[j] = static_cast<int32_t>(s);
    }
    const int r = Discriminant(energy, p, category, set);
    if (p != stack) OCR_FREE(p);
    return r;
}

int mqdf_distance_simd(const uint8_t* features, int dimension, int16_t* scratch, const MqdfCategory* category,
                       const MqdfParams* set) {
    const __m128i zero = _mm_setzero_si128();
    __m128i energy = zero;
    int k = 0;
    for (; k + 16 <= dimension; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(features + k));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(category->mean + k));
        // Bytes are widened to 16 bits before subtracting, because a difference such as 3 - 200 =
        // -197 does not fit a byte.
        const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(m, zero));
        const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(m, zero));
        _mm_store_si128(reinterpret_cast<__m128i*>(scratch + k), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(scratch + k + 8), hi);
        energy = _mm_add_epi32(energy, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), energy);
    uint32_t s2 = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    // Always a multiple of 16: for dimension 100 it is 96, and the last four elements go through
    // the scalar loops here and in the projection.
    const int vectorEnd = k;
    for (; k < dimension; ++k) {
        scratch[k] = static_cast<int16_t>(features[k] - category->mean[k]);
        s2 += static_cast<uint32_t>(scratch[k] * scratch[k]);
    }
    int32_t stack[kStackAxes] = {};
    const int axes = category->axis_count;
    int32_t* p = axes <= kStackAxes ? stack : static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * axes));
    if (!p) return 0xFFFF;
    const bool wide = cpu_has_avx2();
    for (int j = 0; j < axes; ++j) {
        const int16_t* v = category->eigenvectors + static_cast<size_t>(j) * dimension;
        uint32_t s = wide ? mqdf_project_avx2(v, scratch, vectorEnd) : ProjectSse2(v, scratch, vectorEnd);
        for (int i = vectorEnd; i < dimension; ++i) s += static_cast<uint32_t>(v[i] * scratch[i]);
        p[j] = static_cast<int32_t>(s);
    }
    const int r = Discriminant(s2, p, category, set);
    if (p != stack) OCR_FREE(p);
    return r;
}

int mqdf_distance_user(const uint8_t* features, int dimension, const MqdfCategory* category, const MqdfParams* set,
                       const uint8_t* mean) {
    auto* d = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(dimension)));
    // Running out of memory answers -1 here, while the other two entries answer 0xFFFF.
    if (!d) return -1;
    uint32_t energy = 0;
    for (int k = 0; k < dimension; ++k) {
        d[k] = static_cast<int32_t>(features[k]) - mean[k];
        energy += static_cast<uint32_t>(d[k] * d[k]);
    }
    const float sigma = set->base_variance;
    const float scale = static_cast<float>(set->eigenvector_scale);
    float logs = 0, quad = 0;
    for (int j = 0; j < category->axis_count; ++j) {
        const int16_t* v = category->eigenvectors + static_cast<size_t>(j) * dimension;
        uint32_t s = 0;
        for (int k = 0; k < dimension; ++k) s += static_cast<uint32_t>(v[k] * d[k]);
        const float p = static_cast<float>(static_cast<int32_t>(s));
        const float u = static_cast<float>(category->eigenvalues[j]) / static_cast<float>(set->eigenvalue_scale) *
                        0.029999971389770508f;
        const float lambda = u + 0.9700000286102295f * sigma;
        // The logarithms are summed afresh from the eigenvalues; the category's stored sum is not
        // used.
        logs += std::log(lambda);
        quad += p * p * (u / lambda) / (scale * scale);
    }
    OCR_FREE(d);
    const float t = std::log((static_cast<float>(energy) - quad) / (sigma * 32333.365234375f) + 1.0f) *
                    33334.365234375f;
    const float value = 1.5f * (logs + t);
    if (!std::isfinite(value) || std::fabs(value) > 2e9f) return 0xFFFF;
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFFF);
}
