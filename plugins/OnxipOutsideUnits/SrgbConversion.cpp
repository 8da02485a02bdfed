#include "plugins/OnxipOutsideUnits/SrgbConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace outside_units {

// A gamut wider than sRGB's in the greens, as a colour scanner's filters
// give, under D65.
const double SrgbConversion::kPrimaries[4][2] = {{0.6400, 0.3300}, {0.2100, 0.7100}, {0.1500, 0.0600}, {0.3127, 0.3290}};

namespace {

// An RGB profile of the primaries with linear curves.
cmsHPROFILE LinearProfile(const cmsCIExyYTRIPLE& primaries, const cmsCIExyY& white) {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    if (!linear) return nullptr;
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return profile;
}

}  // namespace

SrgbConversion::SrgbConversion(int32_t gammaThousandths) {
    const double gamma = gammaThousandths > 0 ? gammaThousandths / 1000.0 : 1.0;
    const auto& p = kPrimaries;
    const cmsCIExyY white = {p[3][0], p[3][1], 1.0};
    const cmsCIExyYTRIPLE device = {{p[0][0], p[0][1], 1.0}, {p[1][0], p[1][1], 1.0}, {p[2][0], p[2][1], 1.0}};
    // sRGB's own primaries and white, and its curve (IEC 61966-2-1).
    const cmsCIExyY srgbWhite = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE srgb = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};

    // The matrix: the linear device primaries through Little CMS into
    // linear sRGB.
    cmsHPROFILE from = LinearProfile(device, white);
    cmsHPROFILE to = LinearProfile(srgb, srgbWhite);
    cmsHTRANSFORM linear = from && to ? cmsCreateTransform(from, TYPE_RGB_DBL, to, TYPE_RGB_DBL,
                                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
                                      : nullptr;
    if (from) cmsCloseProfile(from);
    if (to) cmsCloseProfile(to);
    cmsToneCurve* decode = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* srgbDecode = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* srgbEncode = srgbDecode ? cmsReverseToneCurve(srgbDecode) : nullptr;
    // Three bytes past the table's end let the vector form read each entry
    // as the low byte of a 32-bit word.
    encode_.reset(new (std::nothrow) uint8_t[(1 << kLinearBits) + 4]());
    if (linear && decode && srgbEncode && encode_) {
        const double one = 1 << kLinearBits;
        for (int c = 0; c < 3; ++c) {
            double in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
            in[c] = 1.0;
            cmsDoTransform(linear, in, out, 1);
            for (int r = 0; r < 3; ++r) matrix_[r][c] = static_cast<int32_t>(std::lround(out[r] * one));
        }
        for (int v = 0; v < 256; ++v)
            decode_[v] = static_cast<int32_t>(std::lround(cmsEvalToneCurveFloat(decode, static_cast<float>(v / 255.0)) * one));
        for (int i = 0; i <= 1 << kLinearBits; ++i) {
            const double e = cmsEvalToneCurveFloat(srgbEncode, static_cast<float>(i / one));
            encode_[i] = static_cast<uint8_t>(std::clamp(std::lround(e * 255.0), 0L, 255L));
        }
        valid_ = true;
    }
    if (linear) cmsDeleteTransform(linear);
    if (decode) cmsFreeToneCurve(decode);
    if (srgbDecode) cmsFreeToneCurve(srgbDecode);
    if (srgbEncode) cmsFreeToneCurve(srgbEncode);
}

SrgbConversion::~SrgbConversion() = default;

namespace {

// The per-pixel arithmetic shared by both forms: decode, the matrix in
// 2^bits fixed point rounded half up, clipped to the gamut, encode.
struct ConversionTables {
    const int32_t* decode;
    const uint8_t* encode;
    int32_t m[9];
    int bits;
};

void ConvertPixels(const ConversionTables& t, uint8_t* p, uint32_t count) {
    const int32_t kMax = 1 << t.bits, kHalf = 1 << (t.bits - 1);
    // Local copies: the byte stores below could otherwise alias the tables,
    // which the compiler would then read again for every pixel.
    const uint8_t* const encode = t.encode;
    const int32_t* const decode = t.decode;
    const int32_t m00 = t.m[0], m01 = t.m[1], m02 = t.m[2];
    const int32_t m10 = t.m[3], m11 = t.m[4], m12 = t.m[5];
    const int32_t m20 = t.m[6], m21 = t.m[7], m22 = t.m[8];
    const int bits = t.bits;
    for (uint32_t x = 0; x < count; ++x, p += 3) {
        const int32_t r = decode[p[0]], g = decode[p[1]], b = decode[p[2]];
        const int32_t vr = (m00 * r + m01 * g + m02 * b + kHalf) >> bits;
        const int32_t vg = (m10 * r + m11 * g + m12 * b + kHalf) >> bits;
        const int32_t vb = (m20 * r + m21 * g + m22 * b + kHalf) >> bits;
        const uint8_t outR = encode[std::clamp(vr, 0, kMax)];
        const uint8_t outG = encode[std::clamp(vg, 0, kMax)];
        const uint8_t outB = encode[std::clamp(vb, 0, kMax)];
        p[0] = outR;
        p[1] = outG;
        p[2] = outB;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels a step with the same integer arithmetic as ConvertPixels, so
// the results are the same to the bit: each 128-bit half holds four pixels,
// split into channels by byte shuffles; the tables are read with gathers.
// Each step reads 28 bytes from its first pixel, so it stops two pixels
// before the line's end. Returns the number of pixels converted.
__attribute__((target("avx2"))) uint32_t ConvertPixels8(const ConversionTables& t, uint8_t* p, uint32_t count) {
    const __m256i pickR = _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 0, -1, -1, -1,
                                           3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i pickG = _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1, 1, -1, -1, -1,
                                           4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m256i pickB = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                                           5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m256i m[9];
    for (int i = 0; i < 9; ++i) m[i] = _mm256_set1_epi32(t.m[i]);
    const __m256i half = _mm256_set1_epi32(1 << (t.bits - 1)), top = _mm256_set1_epi32(1 << t.bits);
    const __m256i zero = _mm256_setzero_si256(), low = _mm256_set1_epi32(0xFF);
    const __m128i shift = _mm_cvtsi32_si128(t.bits);
    const auto* encode = reinterpret_cast<const int*>(t.encode);
    const auto* decode = reinterpret_cast<const int*>(t.decode);
    uint32_t x = 0;
    for (; x + 10 <= count; x += 8, p += 24) {
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        const __m256i r = _mm256_i32gather_epi32(decode, _mm256_shuffle_epi8(v, pickR), 4);
        const __m256i g = _mm256_i32gather_epi32(decode, _mm256_shuffle_epi8(v, pickG), 4);
        const __m256i b = _mm256_i32gather_epi32(decode, _mm256_shuffle_epi8(v, pickB), 4);
        __m256i out = zero;
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(m[3 * c], r), _mm256_mullo_epi32(m[3 * c + 1], g));
            sum = _mm256_add_epi32(_mm256_add_epi32(sum, _mm256_mullo_epi32(m[3 * c + 2], b)), half);
            sum = _mm256_min_epi32(_mm256_max_epi32(_mm256_sra_epi32(sum, shift), zero), top);
            const __m256i e = _mm256_and_si256(_mm256_i32gather_epi32(encode, sum, 1), low);
            out = _mm256_or_si256(out, _mm256_slli_epi32(e, 8 * c));
        }
        out = _mm256_shuffle_epi8(out, pack);
        const __m128i first = _mm256_castsi256_si128(out), second = _mm256_extracti128_si256(out, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), first);
        const uint32_t firstTail = static_cast<uint32_t>(_mm_extract_epi32(first, 2));
        std::memcpy(p + 8, &firstTail, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), second);
        const uint32_t secondTail = static_cast<uint32_t>(_mm_extract_epi32(second, 2));
        std::memcpy(p + 20, &secondTail, 4);
    }
    return x;
}
#endif

}  // namespace

void SrgbConversion::Convert(uint8_t* data, size_t stride, uint32_t width, uint32_t height) const {
    if (!valid_) return;
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    ConversionTables t{decode_, encode_.get(), {}, kLinearBits};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[3 * r + c] = matrix_[r][c];
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<size_t>(y) * stride;
        uint32_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (avx2) done = ConvertPixels8(t, p, width);
#endif
        ConvertPixels(t, p + static_cast<size_t>(done) * 3, width - done);
    }
}

}  // namespace outside_units
