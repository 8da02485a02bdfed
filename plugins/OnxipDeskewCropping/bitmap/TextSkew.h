// The skew of a page's printed content, measured on its 1-bit image from
// the profile of its text lines.
#pragma once

#include <cstdint>

namespace onxdc {

// A 1-bit image (1 = dark, most significant bit first).
struct BinaryImage {
    uint8_t* data;
    uint32_t dataSize;
    int32_t bitsPerPixel;  // 1
    int32_t width;
    int32_t height;
    int32_t stride;
};

// Measures the skew of the printed content (degrees) without changing the
// image: 0 with the angle set (0 for an image narrower or lower than 25
// pixels, or when no skew can be measured); -1 when the measurement cannot
// be made; other results leave the angle as it stood.
int32_t DetectContentSkew(const BinaryImage& image, int32_t dpi, double* angle);

}  // namespace onxdc
