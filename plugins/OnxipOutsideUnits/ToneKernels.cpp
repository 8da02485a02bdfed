#include "plugins/OnxipOutsideUnits/ToneKernels.h"

#include "pipeline/include/OnxipCommon.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace outside_units {

int32_t GammaThousandths(int32_t gamma, int32_t divisor) {
    if (divisor <= 0) return 1000;
    const int64_t t = static_cast<int64_t>(gamma) * 1000 / divisor;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, 9999));
}

bool BuildToneTable(const ToneValues& v, uint8_t table[256]) {
    const auto in = [](int32_t x, int32_t lo, int32_t hi) { return x >= lo && x <= hi; };
    if (!in(v.brightness, 1, 100) || !in(v.contrast, 1, 100) || !in(v.shadow, 0, 255) || !in(v.highlight, 0, 255) ||
        !in(v.gammaThousandths, 0, 9999))
        return false;
    // The scan engine hands brightness over mirrored (TWAIN +127 becomes 1,
    // -127 becomes 100, 0 stays 50): a low value asks for a lighter page. The
    // tone curve lightens for values above 50, so the value is mirrored back.
    const int32_t curveBrightness = std::max<int32_t>(100 - v.brightness, 1);
    return OnxipCommonCreateLUT(table, 0, 255, 0, static_cast<uint8_t>(curveBrightness), static_cast<uint8_t>(v.contrast),
                                static_cast<uint8_t>(v.shadow), static_cast<uint8_t>(v.highlight),
                                static_cast<uint16_t>(v.gammaThousandths)) == ONXIP_OK;
}

bool BuildPresetTable(int32_t preset, uint8_t table[256]) {
    static constexpr ToneValues kPresets[4] = {
        {50, 50, 0, 255, 1000}, {50, 35, 0, 255, 1000}, {50, 70, 0, 255, 1000}, {35, 50, 0, 255, 1000}};
    if (preset < 2 || preset > 5) return false;
    return BuildToneTable(kPresets[preset - 2], table);
}

void CountValues(const uint8_t* data, size_t stride, size_t rowBytes, uint32_t height, uint64_t histogram[256],
                 uint32_t lineStep) {
    // Four partial counts keep repeated values from waiting on one another.
    uint32_t part[4][256] = {};
    std::fill(histogram, histogram + 256, 0);
    if (lineStep == 0) lineStep = 1;
    for (uint32_t y = 0; y < height; y += lineStep) {
        const uint8_t* p = data + static_cast<size_t>(y) * stride;
        size_t x = 0;
        for (; x + 4 <= rowBytes; x += 4) {
            ++part[0][p[x]];
            ++part[1][p[x + 1]];
            ++part[2][p[x + 2]];
            ++part[3][p[x + 3]];
        }
        for (; x < rowBytes; ++x) ++part[0][p[x]];
        // Flush before a partial count could overflow (a line is at most
        // 2^32 / 4 bytes; this keeps every count far below that).
        if ((y / lineStep & 255) == 255 || y + lineStep >= height) {
            for (int i = 0; i < 256; ++i) {
                histogram[i] += static_cast<uint64_t>(part[0][i]) + part[1][i] + part[2][i] + part[3][i];
                part[0][i] = part[1][i] = part[2][i] = part[3][i] = 0;
            }
        }
    }
}

void BuildAutoBrightTable(const uint64_t histogram[256], uint8_t table[256]) {
    // Print is far darker than the paper it lies on; sensor noise of plain
    // paper (a deviation of up to about 20 levels) keeps within this of it.
    constexpr int kInkDistance = 64;
    uint64_t total = 0;
    for (int i = 0; i < 256; ++i) total += histogram[i];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    if (total == 0) return;
    const uint64_t tail = total / 200;
    int lo = 0, hi = 255;
    for (uint64_t below = 0; lo < 255 && below + histogram[lo] <= tail; ++lo) below += histogram[lo];
    for (uint64_t above = 0; hi > 0 && above + histogram[hi] <= tail; --hi) above += histogram[hi];
    if (hi - lo < 32) return;
    // An empty page's dark tail is its paper's own noise, not ink: when the
    // stretch would darken the page's median level and no level lies at
    // least kInkDistance below it, no black point is set, so the stretch
    // only lightens (it never darkens an empty page). Dim pages of low
    // contrast, whose median the stretch lifts, are stretched as before.
    int median = 0;
    for (uint64_t below = 0; median < 255 && (below += histogram[median]) * 2 < total;) ++median;
    if (median - lo < kInkDistance && (median - lo) * 255 < median * (hi - lo)) lo = 0;
    for (int i = 0; i < 256; ++i) {
        const int v = (i - lo) * 255 * 2 / (hi - lo);
        table[i] = static_cast<uint8_t>(std::clamp((v + 1) / 2, 0, 255));
    }
}

void ComposeTables(const uint8_t first[256], const uint8_t second[256], uint8_t out[256]) {
    for (int i = 0; i < 256; ++i) out[i] = second[first[i]];
}

bool IsIdentity(const uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

namespace {

void MapBytes(uint8_t* p, const uint8_t* end, const uint8_t table[256]) {
    for (; p < end; ++p) *p = table[*p];
}

#if defined(__x86_64__) || defined(__i386__)
// 64 bytes per step: the table is sixteen 16-byte slices; each slice is
// looked up by the low nibbles with one byte shuffle and kept where the high
// nibble names it (two runs of 32 side by side keep the processor busy).
// Returns where the bytes left for the plain loop begin.
__attribute__((target("avx2"))) uint8_t* MapBytes64(uint8_t* p, const uint8_t* end, const uint8_t table[256]) {
    __m256i slice[16];
    for (int i = 0; i < 16; ++i)
        slice[i] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * i)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (; end - p >= 64; p += 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i lo0 = _mm256_and_si256(v0, nibble), lo1 = _mm256_and_si256(v1, nibble);
        const __m256i hi0 = _mm256_and_si256(_mm256_srli_epi16(v0, 4), nibble);
        const __m256i hi1 = _mm256_and_si256(_mm256_srli_epi16(v1, 4), nibble);
        __m256i r0 = _mm256_shuffle_epi8(slice[0], lo0), r1 = _mm256_shuffle_epi8(slice[0], lo1);
        for (int i = 1; i < 16; ++i) {
            const __m256i n = _mm256_set1_epi8(static_cast<char>(i));
            r0 = _mm256_blendv_epi8(r0, _mm256_shuffle_epi8(slice[i], lo0), _mm256_cmpeq_epi8(hi0, n));
            r1 = _mm256_blendv_epi8(r1, _mm256_shuffle_epi8(slice[i], lo1), _mm256_cmpeq_epi8(hi1, n));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), r0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), r1);
    }
    return p;
}
#endif

}  // namespace

void ApplyTable(uint8_t* data, size_t stride, size_t rowBytes, uint32_t height, const uint8_t table[256]) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    // Lines that follow one another without padding are one run of bytes.
    if (stride == rowBytes && height > 1) {
        rowBytes *= height;
        height = 1;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<size_t>(y) * stride;
        uint8_t* const end = p + rowBytes;
#if defined(__x86_64__) || defined(__i386__)
        if (avx2) p = MapBytes64(p, end, table);
#endif
        MapBytes(p, end, table);
    }
}

void ThresholdToBits(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t threshold,
                     uint8_t* dst, size_t dstStride) {
    const uint32_t whole = width / 8, rest = width % 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        for (uint32_t b = 0; b < whole; ++b, in += 8) {
            uint32_t byte = 0;
            for (int k = 0; k < 8; ++k) byte = byte << 1 | (in[k] >= threshold ? 1u : 0u);
            out[b] = static_cast<uint8_t>(byte);
        }
        if (rest) {
            uint32_t byte = 0;
            for (uint32_t k = 0; k < rest; ++k) byte |= (in[k] >= threshold ? 1u : 0u) << (7 - k);
            out[whole] = static_cast<uint8_t>(byte);
        }
    }
}

}  // namespace outside_units
