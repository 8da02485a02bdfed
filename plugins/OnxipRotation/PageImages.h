// What the page-geometry units share of the page: the unit's stream, the
// page record, the images of a stream read before any is changed, and new
// images made like a page image with a region of it copied in.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace page_images {

// The stream of a unit call (0 for a missing or out-of-range ext-info).
uint32_t StreamOf(const OnxipIpunitExtInfo* ext);

// Reads the page record as the unit's stream sees it. The core's status.
int32_t ReadRecord(uint32_t page, uint32_t stream, OnxipPageInfo* record);

// One image of a stream and the kind it was read as.
struct Held {
    int32_t kind;
    OnxipImageInfo image;
};
inline constexpr int32_t kMaxHeld = 4;

// Reads the stream's images of the kinds given, in that order, whose bit
// (1 << kind) is in wanted, into held (at most kMaxHeld). Every image is
// read before the caller changes one: a grey image that the core derives
// from the colour image must come from the unchanged colour image. A kind
// the stream does not hold is skipped; a buffer that two kinds name (kind 1)
// is held once. 0, or the core's failure.
int32_t ReadStreamImages(uint32_t page, uint32_t stream, const int32_t* kinds, int32_t kindCount, uint32_t wanted,
                         Held* held, int32_t* count);

// Reads the stream's colour, grey and black-and-white images, as
// ReadStreamImages does: only the kinds its record names as output when
// outputKindsOnly. 0, or the core's failure.
int32_t ReadColourGreyMono(uint32_t page, uint32_t stream, bool outputKindsOnly, Held* held, int32_t* count);

// Allocates an image like source (format, depth, alignment, margin,
// resolution, user word) of width x height pixels into out. 0, 35 for sizes
// outside 1..INT32_MAX, or the allocation's failure.
int32_t NewImageLike(const OnxipImageInfo& source, int64_t width, int64_t height, OnxipImageInfo* out);

// Makes a new image of rows firstLine..lastLine and columns
// firstColumn..lastColumn of a raw 1-, 8- or 24-bit source (any of them
// possibly outside it, where the pixels take the fill: the byte for 8 and
// 24 bits, for 1 bit all ones when fill is above 128). 0 with out
// describing the new image (the caller owns its pixels), 52 for another
// format or depth, or NewImageLike's failure.
int32_t CopyRegion(const OnxipImageInfo& source, int64_t firstLine, int64_t lastLine, int64_t firstColumn,
                   int64_t lastColumn, uint8_t fill, OnxipImageInfo* out);

}  // namespace page_images
