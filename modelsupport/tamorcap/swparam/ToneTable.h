// CSWParam_LUT: the tone part of every parameter set. It keeps fifteen
// tone settings (input range, contrast, brightness and gamma per channel),
// builds up to three 256-entry tone tables with the tone formula and
// downloads them to the scanner.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

class CScanFunc;

class CSWParam_LUT {
public:
    enum Setting { kRangeLow = 0, kRangeHigh = 3, kContrast = 6, kBrightness = 9, kGamma = 12 };

    CSWParam_LUT();
    virtual ~CSWParam_LUT() = default;

    // 1: one table (bit depth up to 8) or three; 1.
    virtual BOOL BuildTables();
    // 2: the tone formula without the level clipping while the library's
    // no-clip flag is set.
    virtual int CalcToneValueNoClip(int level, int highlight, int shadow, int brightness, int contrast, int rangeLow,
                                    int rangeHigh, int gamma);
    // 3: the tone formula: 0-255 for an input level.
    static int CalcToneValue(int level, int highlight, int shadow, int brightness, int contrast, int rangeLow,
                             int rangeHigh, int gamma);
    // 4: bit depth and the fifteen settings from a window record (bytes
    // 96-125; composition 5 means 24 bits).
    virtual void SetParams(const BYTE* window);
    // 5: downloads the first table under the command mutex (`second`: the
    // form with table identifier 1); the scanner's result.
    virtual BOOL SendTables(CScanFunc* scanner, BOOL second);
    // 6-35
    virtual uint16_t SetToneSetting(int index, uint16_t value);
    virtual uint16_t GetToneSetting(int index) const;
    // 36, 37
    virtual uint16_t SetBitDepth(uint16_t value) { return bitDepth = value; }
    virtual uint16_t GetBitDepth() const { return bitDepth; }

    BYTE toneTables[1024];
    uint16_t toneSettings[15] = {};
    uint16_t bitDepth = 0;
};

namespace tamorcap {
// The tone formula with or without the level clipping (step 1's first two
// tests); the shared core of both entry points.
int ToneValue(bool clipLevels, int level, int highlight, int shadow, int brightness, int contrast, int rangeLow,
              int rangeHigh, int gamma);
}  // namespace tamorcap
