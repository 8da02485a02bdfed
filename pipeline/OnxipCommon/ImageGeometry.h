// Line and buffer sizes of image buffers (integer arithmetic in 64 bits).
#pragma once

#include <cstdint>

namespace onxip::common {

// A margin of 0 or 3 stays; any other becomes 3.
int32_t NormalisedMargin(int32_t margin);

// Bytes of one line of width pixels, rounded up to a multiple of the
// alignment (0 counts as 1).
uint64_t AlignedLineBytes(uint64_t width, uint64_t bitsPerPixel, uint64_t alignment);

// Bytes of a buffer holding the image with margin lines above and below and
// margin pixels left and right.
uint64_t ImageBufferBytes(uint64_t height, uint64_t width, uint64_t bitsPerPixel, uint64_t alignment,
                          uint64_t margin);

}  // namespace onxip::common
