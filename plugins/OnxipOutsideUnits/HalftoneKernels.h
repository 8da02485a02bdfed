// The halftone work of the threshold unit: an 8-bit grey image becomes a
// 1-bit one (bit 1 white, leftmost pixel the high bit, unused low bits of a
// line 0) by ordered dither with a threshold pattern, or by error diffusion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace outside_units {

// A threshold pattern tiled over the page: a pixel at or above the entry of
// its place is white. Entries are 0..255, width x height at most 1024.
struct DitherPattern {
    uint32_t width = 0, height = 0;
    uint8_t threshold[1024] = {};
};

// The patterns that the source's halftone names select: 0 an 8 x 8
// dispersed (Bayer) pattern, 1 a 4 x 4 dispersed one, 2 a 4 x 4 clustered
// dot, 3 an 8 x 8 clustered dot. False for any other number.
bool NamedPattern(int32_t number, DitherPattern* pattern);

// The pattern of a custom halftone: length items, width x height of them
// (width and height 0: a square of 8 x 8 for 64 items or 16 x 16 for 256).
// False when the sizes do not describe a pattern of 1..1024 items within the
// given ones.
bool CustomPattern(uint32_t length, uint32_t width, uint32_t height, const uint8_t* items, DitherPattern* pattern);

void OrderedDither(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height,
                   const DitherPattern& pattern, uint8_t* dst, size_t dstStride);

// Floyd-Steinberg error diffusion at the middle threshold, alternate lines
// run right to left so that no direction shows.
bool ErrorDiffusion(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t* dst,
                    size_t dstStride);

}  // namespace outside_units
