/*
 * Maps each of 256 input levels to an output level and downloads the result to the scanner.
 * SetParams takes the settings from a window record, BuildTables runs them through ToneValue, and
 * SendTables sends whatever was built last, so the three are needed in that order. ToneValue works
 * on a 0-1 scale and applies input range, contrast, brightness and gamma in turn.
 */
#include "modelsupport/tamorcap/swparam/ToneTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"

namespace tamorcap {

int ToneValue(bool clipLevels, int level, int highlight, int shadow, int brightness, int contrast, int rangeLow,
              int rangeHigh, int gamma) {
    // A collapsed input range maps everything to 0 (and would divide by 0).
    if (highlight <= shadow) {
        return 0;
    }
    // Clipping fixes the ends before brightness can move them. With shadow 0, highlight 255,
    // brightness 100 and the rest neutral, level 0 gives 0 with clipping but 0.375 * 255, rounded
    // to 96, without it.
    if (clipLevels) {
        if (level <= shadow) {
            return 0;
        }
        if (level >= highlight) {
            return 255;
        }
    }
    double x = static_cast<double>(level - shadow) / static_cast<double>(highlight - shadow);

    if (!(rangeLow == 0 && rangeHigh == 255)) {
        int lo = std::min(rangeLow, rangeHigh);
        int hi = std::max(rangeLow, rangeHigh);
        // Equal limits are moved one step apart to keep h - l above zero: 128/128 becomes 128/129,
        // and 255/255 becomes 254/255.
        if (lo == hi) {
            if (lo == 0) {
                hi = 1;
            } else if (lo == 255) {
                lo = 254;
            } else {
                hi = lo + 1;
            }
        }
        const double l = lo / 255.0;
        const double h = hi / 255.0;
        if (x < l) {
            x = 0;
        } else if (x > h) {
            x = 1;
        } else {
            x = (x - l) / (h - l);
        }
    }

    if (contrast != 50) {
        const uint32_t inverse = static_cast<uint32_t>(100 - contrast);
        // The middle half gets slope a and the outer quarters 2 - a, and the pieces meet at 0.25
        // and 0.75. Contrast 50 would give tan(pi/4) = 1, a straight line; 100 gives about 1.73
        // and 0 about 0.58.
        const double a = std::tan((1.0 - static_cast<double>(inverse) / 200.0) * 3.141592654 / 3.0);
        if (x < 0.25) {
            x = x * (2 - a);
        } else if (x > 0.75) {
            x = a + x * (2 - a) - 1;
        } else {
            x = (1 - a) * 0.5 + a * x;
        }
        x = std::clamp(x, 0.0, 1.0);
    }

    // c and b are the lowest and highest output that brightness leaves reachable, so that gamma
    // bends the curve between them. Brightness 100 gives 0.375 to 1, brightness 0 gives 0 to
    // 0.625.
    double c = 0;
    double b = 1;
    if (brightness != 50) {
        const double d = (brightness - 50) / 50.0;
        const double s = 0.375 * d;
        x = std::clamp(x + s, 0.0, 1.0);
        if (d > 0) {
            c = s;
        } else {
            b = 1 + s;
        }
    }

    if (gamma != 100) {
        // Gamma 200 gives exponent 0.5, which lifts 0.25 to 0.5. Values below 10 leave the curve
        // straight, which also keeps 0 out of the division.
        double exponent = 1;
        if (gamma > 990) {
            exponent = 100.0 / 990.0;
        } else if (gamma >= 10) {
            exponent = 100.0 / gamma;
        }
        // Below the floor of the range (possible without clipping) the curve
        // is flat at its floor.
        const double base = std::max(0.0, (x - c) / (b - c));
        x = std::clamp(c + (b - c) * std::pow(base, exponent), 0.0, 1.0);
    }

    const double r = x * 255 + 0.5;
    // Written as a negation so that a NaN also ends up as 0.
    if (!(r >= 0)) {
        return 0;
    }
    if (r > 255) {
        return 255;
    }
    return static_cast<int>(r);
}

}  // namespace tamorcap

CSWParam_LUT::CSWParam_LUT() { std::memset(toneTables, 0, sizeof toneTables); }

int CSWParam_LUT::CalcToneValue(int level, int highlight, int shadow, int brightness, int contrast, int rangeLow,
                                int rangeHigh, int gamma) {
    return tamorcap::ToneValue(true, level, highlight, shadow, brightness, contrast, rangeLow, rangeHigh, gamma);
}

int CSWParam_LUT::CalcToneValueNoClip(int level, int highlight, int shadow, int brightness, int contrast,
                                      int rangeLow, int rangeHigh, int gamma) {
    const bool clip = tamorcap::DeviceRecordCopy().noClip == 0;
    return tamorcap::ToneValue(clip, level, highlight, shadow, brightness, contrast, rangeLow, rangeHigh, gamma);
}

BOOL CSWParam_LUT::BuildTables() {
    // Each setting has three consecutive slots, one per channel. With a single channel the second
    // and third tables keep their earlier contents.
    const int channels = bitDepth > 8 ? 3 : 1;
    for (int i = 0; i < channels; ++i) {
        // Scales 0-255 to 0-100 with truncation: 128 to 130 give the neutral 50, while 127 gives
        // 49.
        const int brightness = toneSettings[kBrightness + i] * 100 / 255;
        const int contrast = toneSettings[kContrast + i] * 100 / 255;
        const int low = toneSettings[kRangeLow + i] & 0xFF;
        const int high = toneSettings[kRangeHigh + i] & 0xFF;
        const int gamma = toneSettings[kGamma + i];
        for (int level = 0; level < 256; ++level) {
            toneTables[256 * i + level] =
                static_cast<BYTE>(CalcToneValueNoClip(level, 255, 0, brightness, contrast, low, high, gamma));
        }
    }
    return 1;
}

void CSWParam_LUT::SetParams(const BYTE* window) {
    // The record must reach byte 125, because the copy below takes 30 bytes from byte 96.
    bitDepth = window[25] == 5 ? 24 : window[26];
    std::memcpy(toneSettings, window + 96, sizeof toneSettings);
}

BOOL CSWParam_LUT::SendTables(CScanFunc* scanner, BOOL second) {
    // The null test comes first, so the mutex is not taken on a path that would leave without
    // releasing it.
    if (scanner == nullptr || tamorcap::WaitScMutex() != sc::kOk) {
        return 0;
    }
    const BYTE qualifier = tamorcap::ToneTableQualifier(bitDepth);
    const BOOL ok = second && !tamorcap::ToneTablesFrontOnly() ? scanner->SendLut2(toneTables, 8, qualifier, 1)
                                                                : scanner->SendLut(toneTables, 8, qualifier);
    tamorcap::ReleaseScMutex();
    return ok;
}

uint16_t CSWParam_LUT::SetToneSetting(int index, uint16_t value) {
    // An index out of range stores nothing, and the 0 returned looks the same as a stored 0.
    if (index < 0 || index >= 15) {
        return 0;
    }
    return toneSettings[index] = value;
}

uint16_t CSWParam_LUT::GetToneSetting(int index) const {
    return index >= 0 && index < 15 ? toneSettings[index] : 0;
}
