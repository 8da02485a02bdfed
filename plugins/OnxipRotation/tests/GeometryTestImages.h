// Page images drawn by code for the page-geometry tests: every pixel holds
// a known function of its position, so that any cut, shift or lost line
// shows in the result.
#pragma once

#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <cstring>

namespace geometry_test {

// Byte c of pixel (x, y) of the 8- and 24-bit drawings; the bit of the
// 1-bit ones (periods 7 and 256 apart, so no shift the tests make hides).
inline uint8_t Pattern(int64_t x, int64_t y, int32_t c) { return static_cast<uint8_t>(x * 7 + y * 13 + c * 50); }
inline bool Ink(int64_t x, int64_t y) { return (x * 3 + y * 5) % 7 < 3; }

inline uint8_t Byte(const OnxipImageInfo& image, int64_t x, int64_t y, int32_t c) {
    return static_cast<const uint8_t*>(image.data)[y * image.bytesPerLine + x * (image.bitsPerPixel / 8) + c];
}
inline bool Bit(const OnxipImageInfo& image, int64_t x, int64_t y) {
    return (static_cast<const uint8_t*>(image.data)[y * image.bytesPerLine + x / 8] >> (7 - x % 8)) & 1;
}

// A width x height drawing of the depth (pipeline memory).
inline OnxipImageInfo Draw(uint32_t width, uint32_t height, uint8_t bits, uint16_t dpi) {
    OnxipImageInfo image = plugin_test::NewImage(width, height, bits, dpi);
    auto* p = static_cast<uint8_t*>(image.data);
    std::memset(p, 0, image.dataSize);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = p + static_cast<size_t>(y) * image.bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            if (bits == 1) {
                if (Ink(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                for (int32_t c = 0; c < bits / 8; ++c) row[x * (bits / 8) + c] = Pattern(x, y, c);
            }
        }
    }
    return image;
}

// Every pixel (x, y) of image shows pixel (x + dx, y + dy) of a drawing of
// width x height pixels where that lies on the drawing, and fill elsewhere
// (for 1-bit images a set bit when fill is above 128).
inline testing::AssertionResult ShowsDrawing(const OnxipImageInfo& image, int64_t dx, int64_t dy, uint32_t width,
                                             uint32_t height, uint8_t fill = 0) {
    const int32_t bytes = image.bitsPerPixel / 8;
    for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x) {
            const int64_t sx = x + dx, sy = y + dy;
            const bool on = sx >= 0 && sy >= 0 && sx < width && sy < height;
            if (image.bitsPerPixel == 1) {
                if (Bit(image, x, y) != (on ? Ink(sx, sy) : fill > 128))
                    return testing::AssertionFailure() << "bit at " << x << "," << y;
                continue;
            }
            for (int32_t c = 0; c < bytes; ++c)
                if (Byte(image, x, y, c) != (on ? Pattern(sx, sy, c) : fill))
                    return testing::AssertionFailure()
                           << "byte " << c << " at " << x << "," << y << " is " << int(Byte(image, x, y, c));
        }
    return testing::AssertionSuccess();
}

}  // namespace geometry_test
