// The best-depth judgement: the smallest image depth that keeps a page's
// content, 24 (colour), 8 (grey content) or 1 (black-and-white), from the
// page's 24-bit image and, when given, its 8-bit grey companion. The
// colour test works on the image reduced to 50-75 dpi and a 1-bit mask of
// its coloured pixels. Steps are declared for their tests.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>

namespace judge {

class OwnedImage;

// The colour options' mode word that selects the hue-weighted colour test.
inline constexpr int32_t kHueMode = 16;

// Threshold (smallest spread between a pixel's largest and smallest channel)
// and the smallest side of a colour patch (reduced pixels) of a
// sensitivity -7..7 (values outside count as the nearest end).
struct Sensitivity {
    int32_t threshold;
    int32_t patchSide;
};
Sensitivity SensitivityOf(int32_t sensitivity);

// 24, 8 or 1; -1002 when memory runs out, -1003 for an image of the wrong
// depth. colour and grey may be null; greyOptions (five words) are not
// read; colourOptions are {mode, sensitivity, 0, 0}.
int32_t Tz4GetBestDepthEx2(const Tz4ImageInfo* colour, const Tz4ImageInfo* grey, const int32_t* greyOptions,
                           const int32_t* colourOptions);

// Writes 24 or 1. 0 or a negative error.
int32_t JudgeColorContent(int32_t* answer, int32_t threshold, const Tz4ImageInfo* colour, int32_t patchSide,
                          int32_t mode);

// The image reduced by its x resolution (below 100 dpi kept, then factors
// 2, 3, 4, 6, 8, 12), each pixel the truncated per-channel mean of its block.
int32_t ReduceColorImage(const Tz4ImageInfo& image, OwnedImage* reduced);

// The mask of coloured pixels and their count: spread >= threshold and the
// largest channel above 60; the hue form also takes reds and yellowish
// greens whose spread reaches the table's lower bar for bright pixels.
int32_t MarkColorPixels(OwnedImage* mask, const Tz4ImageInfo& reduced, int32_t threshold, int32_t* count);
int32_t MarkColorPixelsByHue(OwnedImage* mask, const Tz4ImageInfo& reduced, int32_t threshold,
                             const int32_t* table, int32_t* count);

// The hue form's per-value bar: threshold up to 160, falling from
// threshold - 1 to threshold - 10 over 161..230, threshold - 10 above.
void HueTable(int32_t threshold, int32_t table[256]);

// 24 when the mask holds a patch of at least patchSide x patchSide (inside
// its margins) or coloured pixels cover 2 % of it; 1 when 10 or fewer are
// coloured or no patch is found. 0 or -1002.
int32_t DecideColorBySize(int32_t count, const Tz4ImageInfo& mask, int32_t patchSide, int32_t* answer);

}  // namespace judge
