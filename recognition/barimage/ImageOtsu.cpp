// Otsu's threshold of a 256-bin histogram and of a rectangle of an 8-bit
// image, with thresholds moved toward the class means.
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <cstdlib>

namespace {

// Reported as the source unit when a call here raises, which gives the text
// "src/imp_image_otsu.cpp".
constexpr const char* kImageOtsuUnit = "imp_image_otsu";

}  // namespace

// The size of n is the pixel count of the histogram. A negative n also asks for the separability,
// so p then needs 257 entries with p[256] set to 0 beforehand.
int CImpImage::threshold_otsu(const int* histogram, int n, double* p) {
    if (n == 0) ImpRaise(IMP_E_PARAM, 185, kImageOtsuUnit);
    const double total = std::abs(static_cast<double>(n));
    double mu = 0.0;
    for (int i = 0; i < 256; ++i) {
        p[i] = histogram[i] / total;
        mu += i * p[i];
    }
    double best = 0.0, omega = 0.0, muj = 0.0;
    bool found = false;
    int t = 0;
    for (int j = 0; j < 256; ++j) {
        omega += p[j];
        muj += j * p[j];
        const double denom = omega * (1.0 - omega);
        // The product is near zero while one class is empty, and dividing by it would be
        // meaningless. A single-level image passes at no j and returns 0.
        if (denom > 2.220446049250313e-16) {
            const double d = mu * omega - muj;
            const double sigma = d * d / denom;
            // Ties keep the lowest level: with half the pixels at 10 and half at 20, sigma is 25
            // for j = 10 to 19 and t is 10.
            if (!found || sigma > best) {
                best = sigma;
                t = j;
                found = true;
            }
        }
    }
    if (n < 0 && p[256] == 0.0) {
        double variance = 0.0;
        for (int i = 0; i < 256; ++i) variance += p[i] * (i - mu) * (i - mu);
        // One level only: no spread to separate, so no separability.
        p[256] = variance > 0.0 ? best / variance : 0.0;
    }
    return t;
}

int CImpImage::Otsu(const RECT* rect, double shift, int* light, int* dark) {
    if (data == nullptr || bitcnt != 8) ImpRaise(IMP_E_PARAM, 37, kImageOtsuUnit);
    RECT rc;
    if (const LONG status = checkRect(this, rect, &rc); status != 0) ImpRaise(static_cast<DWORD>(status), 42, kImageOtsuUnit);

    int histogram[256] = {};
    for (LONG y = rc.top; y <= rc.bottom; ++y) {
        const unsigned char* row = lp(y);
        for (LONG x = rc.left; x <= rc.right; ++x) ++histogram[row[x]];
    }
    const int n = (rc.right - rc.left + 1) * (rc.bottom - rc.top + 1);
    double p[257];
    const int t = threshold_otsu(histogram, n, p);
    // Without a positive shift, light and dark stay unwritten.
    if (shift <= 0.0) return t;

    double darkSum = 0.0, darkCount = 0.0, lightSum = 0.0, lightCount = 0.0;
    for (int i = 0; i < 256; ++i) {
        if (i <= t) {
            darkSum += static_cast<double>(i) * histogram[i];
            darkCount += histogram[i];
        } else {
            lightSum += static_cast<double>(i) * histogram[i];
            lightCount += histogram[i];
        }
    }
    const double darkMean = darkCount > 0 ? darkSum / darkCount : 255.0;
    const double lightMean = lightCount > 0 ? lightSum / lightCount : 0.0;
    // With t = 10, class means 10 and 20 and shift 0.5, light becomes 15 and dark stays 10; the
    // cast drops fractions.
    if (light) *light = static_cast<int>((1.0 - shift) * t + shift * lightMean);
    if (dark) *dark = static_cast<int>((1.0 - shift) * t + shift * darkMean);
    return t;
}
