// Row sizes of barimage's pixel layouts (internal to the library).
#pragma once

#include <cstdint>

namespace barimage {

// Bytes that xsize pixels of the bit count occupy.
inline int64_t PixelBytes(int64_t xsize, int bits) { return (xsize * bits + 7) / 8; }
// Bytes of a row made by the library: the pixel bytes rounded up to 4.
inline int64_t RowBytes(int64_t xsize, int bits) { return (PixelBytes(xsize, bits) + 3) / 4 * 4; }

}  // namespace barimage
