/*
 * These kernels take their inputs in blocks of 16 or 32 values, keep partial sums in one 256-bit
 * accumulator and fold it through Total to a single 32-bit number. Loads are unaligned, so callers
 * owe full-length buffers but no alignment. Each kernel carries its own target attribute, so
 * cpu_has_avx2 must have returned true before one is called; elsewhere the instructions fault.
 */
#include "ocr/Lineexe/WideDots.h"

#include <immintrin.h>

namespace {

constexpr int kDims = 288;

// Widens 16 signed bytes and returns eight sums of two neighbouring products. A sum stays within
// 2^23, so nothing overflows here.
__attribute__((target("avx2"), always_inline)) inline __m256i Products(const int16_t* d, const int8_t* phi, int at) {
    const __m256i p = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(phi + at)));
    return _mm256_madd_epi16(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at)));
}

// Keeps the low 16 bits of each sum, sign-extended: 40000 becomes -25536.
__attribute__((target("avx2"), always_inline)) inline __m256i Wrapped(__m256i groups) {
    return _mm256_srai_epi32(_mm256_slli_epi32(groups, 16), 16);
}

__attribute__((target("avx2"), always_inline)) inline uint32_t Total(__m256i v) {
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

}  // namespace

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight groups a step, four and a half steps (the last step's four groups
// paired with zeros). The groups are gathered in another order than the
// 128-bit form's; each is wrapped alone, and the 32-bit sum of the wrapped
// groups does not depend on their order.
__attribute__((target("avx2"))) int32_t bayes_axis_dot_avx2(const int16_t* d, const int8_t* phi) {
    __m256i total = _mm256_setzero_si256();
    int g = 0;
    for (; g + 64 <= kDims; g += 64) {
        // Two levels of hadd leave eight consecutive products in each 32-bit element, the unit
        // that must be wrapped.
        const __m256i ab = _mm256_hadd_epi32(Products(d, phi, g), Products(d, phi, g + 16));
        const __m256i cd = _mm256_hadd_epi32(Products(d, phi, g + 32), Products(d, phi, g + 48));
        total = _mm256_add_epi32(total, Wrapped(_mm256_hadd_epi32(ab, cd)));
    }
    static_assert(kDims % 64 == 32);
    // Here g is 256, and the last 32 values are read.
    const __m256i ab = _mm256_hadd_epi32(Products(d, phi, g), Products(d, phi, g + 16));
    total = _mm256_add_epi32(total, Wrapped(_mm256_hadd_epi32(ab, _mm256_setzero_si256())));
    return static_cast<int32_t>(Total(total));
}

__attribute__((target("avx2"))) uint32_t mqdf_project_avx2(const int16_t* v, const int16_t* scratch, int n) {
    __m256i acc = _mm256_setzero_si256();
    for (int i = 0; i < n; i += 16)
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)),
                                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch + i))));
    return Total(acc);
}

__attribute__((target("avx2"))) uint32_t detail_distance_avx2(const uint8_t* a, const uint8_t* b) {
    static_assert(kDims % 32 == 0);
    __m256i acc = _mm256_setzero_si256();
    // Each 64-bit sum stays small (the whole is at most 288 * 255 = 73440), so Total's 32-bit
    // additions lose nothing.
    for (int i = 0; i < kDims; i += 32)
        acc = _mm256_add_epi64(acc, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
    return Total(acc);
}
