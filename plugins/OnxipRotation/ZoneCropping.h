// Zone cropping: the two units of the page-geometry plug-in that cut a
// configured rectangle (the zone) out of a page's images. "Zone-Cropping-1"
// marks the page (page integers that later units read), "Zone-Cropping-2"
// crops the images of each stream.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace zone_cropping {

// Unit orders: the first unit only marks the page, the second crops.
inline constexpr uint32_t kFirstOrder = 0xA000;
inline constexpr uint32_t kSecondOrder = 0x16CCC;

// The process function of both units (told apart by the unit's order).
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// The flags with which the page is zone-cropped (0: it is not): bit 0
// cropped, bit 2 zones per image kind, bit 3 every stream uses one zone.
// Writes the zone page integers on the way.
uint32_t NeedZoneCrop(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page);

// Cuts the zone (hundredths of a millimetre, turned to the rotation code's
// view of the image) out of an 8- or 24-bit image; positions outside the
// image take the fill byte. 0 cropped (the record then describes the new
// image, whose pixels the caller owns), 1 nothing cropped (out of bounds or
// too small), 35 refused image or zone, or an allocation failure.
int32_t ZoneCropCropping(int32_t bottom, OnxipImageInfo* image, uint32_t page, uint32_t stream, uint8_t fill,
                         int32_t smallestSide, int32_t tolerance, int32_t rotation, int32_t top, int32_t left,
                         int32_t right);

}  // namespace zone_cropping
