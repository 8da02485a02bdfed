#include "plugins/OnxipOutsideUnits/SrgbConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <new>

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
    encode_.reset(new (std::nothrow) uint8_t[(1 << kLinearBits) + 1]);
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

void SrgbConversion::Convert(uint8_t* data, size_t stride, uint32_t width, uint32_t height) const {
    if (!valid_) return;
    constexpr int32_t kMax = 1 << kLinearBits, kHalf = 1 << (kLinearBits - 1);
    // Local copies: the byte stores below could otherwise alias the members,
    // which the compiler would then read again for every pixel.
    const uint8_t* const encode = encode_.get();
    const int32_t* const decode = decode_;
    const int32_t m00 = matrix_[0][0], m01 = matrix_[0][1], m02 = matrix_[0][2];
    const int32_t m10 = matrix_[1][0], m11 = matrix_[1][1], m12 = matrix_[1][2];
    const int32_t m20 = matrix_[2][0], m21 = matrix_[2][1], m22 = matrix_[2][2];
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<size_t>(y) * stride;
        for (uint32_t x = 0; x < width; ++x, p += 3) {
            const int32_t r = decode[p[0]], g = decode[p[1]], b = decode[p[2]];
            const int32_t vr = (m00 * r + m01 * g + m02 * b + kHalf) >> kLinearBits;
            const int32_t vg = (m10 * r + m11 * g + m12 * b + kHalf) >> kLinearBits;
            const int32_t vb = (m20 * r + m21 * g + m22 * b + kHalf) >> kLinearBits;
            const uint8_t outR = encode[std::clamp(vr, 0, kMax)];
            const uint8_t outG = encode[std::clamp(vg, 0, kMax)];
            const uint8_t outB = encode[std::clamp(vb, 0, kMax)];
            p[0] = outR;
            p[1] = outG;
            p[2] = outB;
        }
    }
}

}  // namespace outside_units
