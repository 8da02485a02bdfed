// The dynamic thresholds of black-and-white pages: local thresholds of the
// binarisation library (loaded by name beside the plug-in), with settings
// made from the source's sensitivity, character width, background, fading
// and noise values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace outside_units {

// The source's values of one dynamic threshold: kind 1 (the default), 2 or 4
// of the binarisation kinds, and the ranges the source offers.
struct DynamicThresholdValues {
    int32_t kind = 1;                 // 1 and 2 remove small or weak marks; 4 also marks by size
    int32_t sensitivity = 0;          // -50..50: higher makes more of the page black
    int32_t characterWidth = 0;       // -5..5: wider strokes want a larger window
    int32_t backgroundThreshold = 0;  // -50..50: higher keeps fainter marks of the background
    int32_t fadingCompensation = 0;   // 0..5: higher keeps fainter strokes
    int32_t noiseFilter = 0;          // 0..20: larger specks are removed
    int32_t variance = 1;             // kind 2: 0..2, the window
    int32_t atvqThreshold = 83;       // kind 2: 0..255, the least contrast of a mark
    int32_t dpi = 300;
};

// The arguments of the library's Niblack exports for the values.
struct NiblackSettings {
    int window;       // odd, pixels
    float k;          // Niblack factor
    float minDeltaG;  // least grey difference of ink and paper
    float minEdge;    // least edge strength of a kept mark
    int minPixels;    // smaller marks are noise
    int minSize;      // kind 4: marks whose width plus height is at most this are noise too
};
NiblackSettings NiblackSettingsFor(const DynamicThresholdValues& values);

// Result codes.
inline constexpr int32_t kThresholdOk = 0;
inline constexpr int32_t kThresholdNoLibrary = 1;  // the library or an entry is missing
inline constexpr int32_t kThresholdFailed = 2;     // the library refused the image
inline constexpr int32_t kThresholdNoMemory = 3;

// Writes the 1-bit image (bit 1 white, leftmost pixel the high bit, unused
// low bits of a line 0) of the width x height 8-bit grey image into dst
// (lines dstStride bytes apart).
int32_t DynamicThreshold(const DynamicThresholdValues& values, const uint8_t* grey, size_t greyStride, uint32_t width,
                         uint32_t height, uint8_t* dst, size_t dstStride);

}  // namespace outside_units
