#include "plugins/OnxipOutsideUnits/SrgbConversion.h"

#include <lcms2.h>

namespace outside_units {

namespace {

// The sensor's primaries and white (CIE xyY): a gamut wider than sRGB's in
// the greens, as a colour scanner's filters give.
constexpr cmsCIExyY kWhite = {0.3127, 0.3290, 1.0};
constexpr cmsCIExyYTRIPLE kPrimaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};

}  // namespace

SrgbConversion::SrgbConversion(int32_t gammaThousandths) {
    const double gamma = gammaThousandths > 0 ? gammaThousandths / 1000.0 : 1.0;
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve) return;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE device = cmsCreateRGBProfile(&kWhite, &kPrimaries, curves);
    cmsFreeToneCurve(curve);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (device && srgb)
        transform_ = cmsCreateTransform(device, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    if (device) cmsCloseProfile(device);
    if (srgb) cmsCloseProfile(srgb);
}

SrgbConversion::~SrgbConversion() {
    if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void SrgbConversion::Convert(uint8_t* data, size_t stride, uint32_t width, uint32_t height) const {
    if (!transform_ || width == 0 || height == 0) return;
    // Little CMS reads and writes the same lines (an 8-bit RGB to RGB
    // transform works pixel by pixel, so in place is safe).
    cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(transform_), data, data, width, height,
                             static_cast<cmsUInt32Number>(stride), static_cast<cmsUInt32Number>(stride), 0, 0);
}

}  // namespace outside_units
