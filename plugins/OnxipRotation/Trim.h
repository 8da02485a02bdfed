// The "Trim-Page" unit: cuts fixed distances off the four sides of a
// stream's images, or adds margins of a fixed value where a distance is
// negative.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

// The process function: 1 when trimming is off or the distances come out as
// 0 pixels, 0 when done, else the failure (logged with the distances).
int32_t OnxipIpunitProcess_Trim(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit,
                                const OnxipIpunitExtInfo* ext);

namespace trim {

// Trims the stream's images (colour, grey, mono; only the stream's output
// kinds when outputKindsOnly) by the four distances in hundredths of a
// millimetre, each converted at the image's own resolution, and stores
// them with the page record. 0 when every present image was trimmed (or all
// four distances are 0), 1 when the distances come out as 0 pixels, else
// the failure of a read, the trim or the store.
int32_t TrimPageImages(int32_t top, uint32_t page, OnxipPageInfo* record, uint32_t stream, bool outputKindsOnly,
                       int32_t bottom, int32_t left, int32_t right, uint8_t fill);

// One trimmed copy, distances in pixels (negative ones add margins of the
// fill: for 1-bit images all ones above 128, else zeros). A result smaller
// than 50 pixels either way gives a same-size copy instead. 0 with result
// describing the new image (the caller owns its pixels), or the failure.
int32_t TrimImage(const OnxipImageInfo* source, OnxipImageInfo* result, int32_t top, int32_t bottom, int32_t left,
                  int32_t right, uint8_t fill);

}  // namespace trim
