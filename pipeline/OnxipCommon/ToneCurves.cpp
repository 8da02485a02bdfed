// Unit conversions, tone-curve builders and the white-level check that the
// plug-ins share.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace onxip::common;

namespace {

constexpr uint8_t kNeutral = 50;
constexpr uint16_t kNeutralGamma = 1000;
constexpr uint16_t kMaxGamma = 9999;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Contrast (50 neutral) bends the curve about its middle.
double ApplyContrast(double r, uint8_t contrast) {
    // Neutral returns early and unclamped, so a value outside 0..1 passes on to the later steps.
    if (contrast == kNeutral) return r;
    // `a` is the slope of the middle section: 50 gives tan(pi/4) = 1, the identity; 0 gives about
    // 0.58 and 100 about 1.73. The outer quarters take slope 2 - a, so the three pieces meet at
    // 0.25 and 0.75, and 0, 0.5 and 1 stay fixed.
    const double a = std::tan((1.0 - (100.0 - contrast) / 200.0) * std::numbers::pi / 3.0);
    double y;
    if (r < 0.25)
        y = r * (2.0 - a);
    else if (r > 0.75)
        y = a + r * (2.0 - a) - 1.0;
    else
        y = (1.0 - a) * 0.5 + a * r;
    return Clamp01(y);
}

// Brightness (50 neutral) shifts the curve by up to 0.375 either way.
double ApplyBrightness(double y, uint8_t brightness) {
    if (brightness == kNeutral) return y;
    return Clamp01(y + (brightness - 50.0) / 50.0 * 0.375);
}

// Rounds to the nearest entry: 0.5 becomes 128. The bounds are tested before the cast, since
// converting an out-of-range double to uint8_t is undefined.
uint8_t ToEntry(double y) {
    const double v = y * 255.0 + 0.5;
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

// 2540 units make one inch. The first division keeps tenths of a pixel, which +5 then rounds for
// non-negative input: 100 at 300 dpi gives 118 tenths, then 12 pixels.
int32_t OnxipCommonConvertToPixel(int32_t value, int32_t dpi) {
    // 64-bit products: the same results where 32 bits suffice, no overflow elsewhere.
    return static_cast<int32_t>((static_cast<int64_t>(value) * dpi / 254 + 5) / 10);
}

// Truncates instead of rounding, so a round trip can drift: 100 at 300 dpi becomes 12 pixels, and
// those come back as 101.
int32_t OnxipCommonConvertFromPixel(int32_t pixels, int32_t dpi) {
    if (dpi == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * 2540 / dpi);
}

int32_t OnxipCommonCreateLUT(uint8_t* table, int32_t clip, int32_t whiteInput, int32_t blackInput,
                             uint8_t brightness, uint8_t contrast, uint8_t shadow, uint8_t highlight,
                             uint16_t gamma) {
    EnsureInUse();
    if (!table) return ONXIP_ERR_INVALID_ARG;
    const int32_t K = blackInput;
    const int32_t W = whiteInput;
    // Shadow and highlight stretch, with the degenerate cases kept apart.
    const bool stretch = shadow != 0 || highlight != 255;
    double s = shadow;
    double h = highlight;
    if (stretch) {
        // Equal bounds are moved one step apart, so that h - s below is never zero: 100/100
        // becomes 100/101, nearly a hard step.
        if (shadow == highlight) {
            if (shadow == 0) {
                s = 0;
                h = 1;
            } else if (highlight == 255) {
                s = 254;
                h = 255;
            } else {
                h = highlight + 1;
            }
        }
        if (h < s) std::swap(s, h);
        s /= 255.0;
        h /= 255.0;
    }
    // Gamma is in thousandths: 2000 gives exponent 0.5 and lifts 0.25 to 0.5.
    const double exponent = 1.0 / (std::min(gamma, kMaxGamma) / 1000.0);
    for (int i = 0; i < 256; ++i) {
        // The black test comes first, so with clipping and K >= W the table is a step: 0 up to K,
        // 255 above it.
        if (clip && i <= K) {
            table[i] = 0;
            continue;
        }
        if (clip && i >= W) {
            table[i] = 255;
            continue;
        }
        // Reached only without clipping; the whole table becomes 0, and the division below never
        // sees W - K = 0.
        if (K >= W) {
            table[i] = 0;
            continue;
        }
        double y = static_cast<double>(i - K) / (W - K);
        if (stretch) y = y < s ? 0.0 : y > h ? 1.0 : (y - s) / (h - s);
        y = ApplyContrast(y, contrast);
        y = ApplyBrightness(y, brightness);
        // Inputs below the black point without clipping would give a
        // negative base; they end at 0 either way.
        if (gamma != kNeutralGamma) y = std::pow(Clamp01(y), exponent);
        table[i] = ToEntry(y);
    }
    OnxLogDump(ONXLOG_TRACE, table, 256, "%s brightess=%d contrast=%d shadow=%d highlight=%d gamma=%d",
               "OnxipCommonCreateLUT", brightness, contrast, shadow, highlight, gamma);
    return ONXIP_OK;
}

int32_t OnxipCommonConvertLUT_BriCont(const uint8_t* tableIn, uint8_t* tableOut, uint8_t brightness,
                                      uint8_t contrast) {
    EnsureInUse();
    if (!tableIn || !tableOut) return ONXIP_ERR_INVALID_ARG;
    if (brightness == kNeutral && contrast == kNeutral) {
        std::memmove(tableOut, tableIn, 256);
    } else {
        // Built aside because tableOut may be tableIn. Contrast is applied before brightness, and
        // the results stay within 0..1, so the plain cast fits: 128 at brightness 100 gives 224.
        uint8_t out[256];
        for (int i = 0; i < 256; ++i)
            out[i] = static_cast<uint8_t>(ApplyBrightness(ApplyContrast(tableIn[i] / 255.0, contrast), brightness) *
                                              255.0 +
                                          0.5);
        std::memcpy(tableOut, out, 256);
    }
    OnxLogDump(ONXLOG_TRACE, tableOut, 256, "%s brightess=%d contrast=%d", "OnxipCommonConvertLUT_BriCont", brightness,
               contrast);
    return ONXIP_OK;
}

namespace {

// The value of a unit parameter through the core's GetIpunitParam slot; 0
// when it cannot be read.
int32_t UnitParam(uint32_t pl, uint32_t paramId, const OnxipIpunitExtInfo* ext) {
    OnxipParamEntry entry{};
    entry.id = paramId;
    // A failed read looks the same to the caller as a stored 0.
    if (OnxipCommonGetIpunitParam(pl, OnxipParamIpCode(paramId), paramId, &entry, ext) != ONXIP_OK) return 0;
    return entry.value;
}

}  // namespace

// Settles the follow parameter: 1 stands unless the sRGB test below cancels it, 2 is decided from
// the output kinds, and any other value is returned unchanged.
int32_t OnxipCommonCheckWhiteLevelFollwer(uint32_t pl, const OnxipIpunitExtInfo* extInfo) {
    EnsureInUse();
    const uint32_t M = extInfo ? extInfo->outputKindMask : 0;
    const int32_t v = UnitParam(pl, ONXIP_PARAM_WHITE_LEVEL_FOLLOW, extInfo);
    if (v != 1) {
        if (v != 2) return v;
        // Mono takes precedence when several kinds are set; kinds 3 and 4 go on to the sRGB test.
        if (M & ONXIP_KIND_MASK_MONO) {
            const int32_t w = UnitParam(pl, ONXIP_PARAM_BIN_KIND, extInfo);
            if (w != 3 && w != 4) return 0;
        } else {
            // With no known kind, as when extInfo is null, the 2 is handed back undecided.
            return (M & (ONXIP_KIND_MASK_COLOR | ONXIP_KIND_MASK_GRAY)) ? 0 : 2;
        }
    }
    if ((M & ONXIP_KIND_MASK_COLOR) && UnitParam(pl, ONXIP_PARAM_SRGB, extInfo) != 0) return 0;
    return 1;
}
