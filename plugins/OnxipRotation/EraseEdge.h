// The "Erase-Edge" unit: paints strips of fixed width along the four sides
// of a stream's images in place, in black, in white or in the average colour
// found just inside the strips.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace EraseEdge {

// The process function: 1 when painting is off, 0 when done (also for
// widths of 0), else 36 for a refused image or width, or the failure of a
// core call.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// Paints one image; widths in pixels, colour -1 the ring colour, 0 black,
// any other value white. Strips that together cover the image paint all of
// it. 0, or 36 for a negative width or a depth other than 1, 8 and 24 bits
// (nothing painted then).
int32_t FillEdges(OnxipImageInfo* image, int32_t colour, int32_t top, int32_t bottom, int32_t left, int32_t right,
                  bool inverted);

// The average colour of the one-pixel frame just inside the strips, as a
// word of three bytes (first byte of a pixel in bits 16-23; 8-bit images
// the grey value in all three). 1-bit images: all ones, or 0 when the image
// is inverted. Strips that leave no inside give white (0xFFFFFF), or black
// when the image is inverted.
uint32_t RingColor(const OnxipImageInfo* image, int32_t top, int32_t bottom, int32_t left, int32_t right,
                   bool inverted);

}  // namespace EraseEdge
