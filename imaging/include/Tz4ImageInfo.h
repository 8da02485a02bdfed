// The image record of the Tz4 image libraries and of the judges that the
// plug-ins carry: pixels from the top row down, rows stride bytes apart.
// 24-bit pixels are three bytes R, G, B; 1-bit rows hold 8 pixels per byte,
// the leftmost in the highest bit. The region is inclusive.
#pragma once

#include <cstdint>

struct Tz4ImageInfo {
    uint8_t* data;
    int32_t bitsPerPixel;  // 1, 8 or 24
    int32_t kind;          // a word each library reads as its own
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t size;  // bytes of the whole image
    int32_t resX;
    int32_t resY;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
