// Covering of found punch holes in the clipped output image: each hole's
// quadrilateral painted, where a pixel looks like the backing, with a plain
// colour or the colour found on a ring around the hole.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Moves the hole records from the work image into an image scaled by
// 1 / scale whose origin lies at (offsetX, offsetY) (y = -row).
void ScaleHolesToOutput(HoleList* holes, int32_t offsetX, int32_t offsetY, double scale);
// Paints the holes over: 0x80000000 the ring colour, anything else plain
// white (dark backing) or black (light backing).
void CoverPHs(WorkImage* image, const HoleList& holes, uint32_t fillColor);

// The members CoverPHs chooses by backing and depth: a pixel is painted when
// it is below 192 (dark backing) or above 64 (light backing), in every byte
// of a colour pixel. ring: the ring colour, else the plain one.
void CoverHolesGreyDark(WorkImage* image, const HoleList& holes, bool ring);
void CoverHolesColourDark(WorkImage* image, const HoleList& holes, bool ring);
void CoverHolesGreyLight(WorkImage* image, const HoleList& holes, bool ring);
void CoverHolesColourLight(WorkImage* image, const HoleList& holes, bool ring);

// The ring colour of a hole: the most frequent colour class of the
// non-backing pixels on the circle through its first corner. histogram
// holds 16 (grey) or 4096 (colour) counters.
uint8_t RingFillGrey(const HoleRecord& record, const WorkImage& image, uint16_t* histogram);
void RingFillColour(const HoleRecord& record, const WorkImage& image, uint16_t* histogram, uint8_t colour[3]);

}  // namespace gorbcrop
