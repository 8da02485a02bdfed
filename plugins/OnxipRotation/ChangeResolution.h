// The "Change-Resolution-1" and "Change-Resolution-2" units: resample page
// images to a target resolution, early in the pipeline (at most 600 dpi, the
// stream's first image) or at its end (above 600 dpi, every output kind).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace CustReso {

// Unit orders: the early unit and the late one.
inline constexpr uint32_t kFirstOrder = 0x50000;
inline constexpr uint32_t kSecondOrder = 0x9D000;

// The process function of both units (told apart by the unit's order): 1
// when there is nothing to do (off, a target for the other unit, an image
// at the target already), 0 when done, else the failure (logged).
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// Replaces the record by the image resampled to the target resolution
// (interpolation 1 nearest, 2 linear, 4 cubic); 1-bit images are resampled
// through an 8-bit image and come back with line alignment 1, and a 1-bit
// image at 600 dpi is doubled for 1200 dpi. The old pixels are left to the
// caller. 0 (also when the image is at the target already), 35 for a depth
// other than 1, 8 and 24 bits, 34 no memory, 1793 when the resize
// primitive fails, or an allocation failure.
int32_t Resize(OnxipImageInfo* image, int32_t targetDpi, int32_t interpolation);

// The 600-to-1200 dpi doubling of a 1-bit image into a new image of twice
// the resolution, width and height. 0, or the allocation's failure.
int32_t Double1Bit(OnxipImageInfo* result, const OnxipImageInfo* source);

}  // namespace CustReso
