// The JPEG page encoder of the memory and file transfers: quantisation
// tables by quality level and sampling kind, and the encoding of one output
// page through the JPEG library layer.
#pragma once

#include "source/core/TwsourceApi.h"

#include <cstdint>

namespace plat {
struct IJL_HUFFTABLE;
}

// Sampling kinds of the JPEG settings.
inline constexpr uint8_t kJpegSampling444 = 129;
inline constexpr uint8_t kJpegSampling422 = 130;
inline constexpr uint8_t kJpegSampling411 = 131;

// Entries of one quantisation table (zigzag order).
inline constexpr uint32_t kJpegQuantTableLength = 64;

// The quantisation tables of a level (0-7; 1 coarsest, 7 finest, 0 the same
// as 4) for a sampling kind: set 1 for kind 130, set 2 for kind 131, set 0
// otherwise or when force is nonzero. The tables are static and shared.
// 1, or 0 (outputs untouched) when the level is above 7 or an output is null.
TWSOURCE_API int GetJpegQuantTables(uint32_t level, const uint8_t** luminance, uint32_t* luminanceLength,
                                    const uint8_t** chrominance, uint32_t* chrominanceLength, uint8_t kind,
                                    int force);

// Encodes one page: pixels are top-down rows without padding, 8 bits grey
// or 24 bits red, green, blue. With fileName the JPEG goes to that file;
// otherwise into output (capacity *outputSize), and *outputSize becomes the
// written length with the JFIF header set to version 1.02, dots per inch and
// the given resolutions. Null tables take the set 0 level 4 pair; null
// huffman (or a null member) the standard tables. Returns the library's
// result: 0, IJL_BUFFER_TOO_SMALL (-28) when output is too small, another
// negative IJLERR on failure; -1 for a depth other than 1, 8 and 24. A
// 1-bit page is refused with IJL_INVALID_JPEG_PROPERTIES (-8): the library
// would read it as 24-bit pixels, past the end of the page.
TWSOURCE_API int EncodeJpeg(uint32_t width, uint32_t height, uint32_t bitsPerPixel, int32_t quality,
                            uint32_t xResolution, uint32_t yResolution, const uint8_t* pixels, uint8_t* output,
                            uint32_t* outputSize, const char* fileName, uint8_t kind, const uint8_t* luminance,
                            const uint8_t* chrominance, const plat::IJL_HUFFTABLE* huffman);
