// Small images for the unit tests: an image record over a vector.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>
#include <vector>

namespace tz4_test {

struct Pixels {
    std::vector<uint8_t> bytes;
    Tz4ImageInfo info{};

    Pixels(int32_t width, int32_t height, int32_t bits, int32_t res, uint8_t fill = 0) {
        const int32_t b = bits == 24 ? 3 : 1;
        bytes.assign(static_cast<size_t>(width) * b * height, fill);
        info = {bytes.data(), bits, 0, width, height, width * b, width * b * height, res, res, 0, 0, width - 1,
                height - 1};
    }
    uint8_t* At(int32_t x, int32_t y) {
        return bytes.data() + static_cast<size_t>(y) * info.stride + static_cast<size_t>(x) * (info.bitsPerPixel == 24 ? 3 : 1);
    }
    // Fills the rectangle [x0, x1) x [y0, y1) with value (every channel).
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
        const int32_t b = info.bitsPerPixel == 24 ? 3 : 1;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t k = 0; k < b; ++k) At(x, y)[k] = value;
    }
};

}  // namespace tz4_test
