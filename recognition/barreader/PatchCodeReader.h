// Patch codes (the document separators 1, 2, 3, 4, T and 6): four parallel
// bars, each wide or narrow, read across the bars in one direction.
#pragma once

#include <cstdint>

namespace barreader {

// A 1-bit image (set bits black, leftmost pixel in the highest bit) and the
// rectangle to search, inclusive.
struct MonoView {
    const uint8_t* data;
    int32_t bytesPerLine;
    int32_t width;
    int32_t height;
    int32_t dpi;
    int32_t left, top, right, bottom;
};

// Reading direction across the bars: the page upright (bars upright, read
// left to right), or turned 90, 180 or 270 degrees clockwise.
enum class PatchDirection { Upright, Turned90, Turned180, Turned270 };

struct PatchCodeHit {
    char code = 0;  // '1'..'4', 'T', '6'; 0 when none was read
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The bar patterns, wide (W) and narrow (N) in reading order.
struct PatchPattern {
    char code;
    const char* bars;
};
inline constexpr PatchPattern kPatchPatterns[] = {
    {'1', "WWNN"}, {'2', "WNNW"}, {'3', "WWWN"}, {'4', "NWWN"}, {'T', "WNWN"}, {'6', "NNWW"},
};

// Looks for one patch code in the view's rectangle. A code counts when the
// same four bars cross scan lines covering at least 10 mm of bar length.
PatchCodeHit ReadPatchCode(const MonoView& view, PatchDirection direction);

}  // namespace barreader
