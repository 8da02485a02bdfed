// Working images of the depth judgement: Tz4ImageInfo records whose pixels
// come from the C heap and are freed with the record, and bit access to
// 1-bit masks (highest bit leftmost, set meaning marked).
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace judge {

inline constexpr int32_t kNoMemory = -1002;
inline constexpr int32_t kWrongDepth = -1003;

// Bytes per row: 1-bit rows are rounded up to whole 32-bit words, 8- and
// 24-bit rows are packed.
inline int32_t RowBytes(int32_t width, int32_t bitsPerPixel) {
    return bitsPerPixel == 1 ? (width + 31) / 32 * 4 : width * (bitsPerPixel / 8);
}

class OwnedImage {
public:
    OwnedImage() = default;
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage() { std::free(info.data); }

    // Allocates width x height pixels, every byte set to fill; the record
    // describes them (kind 0, the whole image as region). False when no
    // memory can be had.
    bool Allocate(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t resX, int32_t resY, uint8_t fill) {
        const int32_t stride = RowBytes(width, bitsPerPixel);
        const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
        auto* data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        if (!data) return false;
        std::memset(data, fill, size);
        std::free(info.data);
        info = {data, bitsPerPixel, 0, width, height, stride, static_cast<int32_t>(size), resX, resY,
                0, 0, width - 1, height - 1};
        return true;
    }

    Tz4ImageInfo info{};
};

inline bool Marked(const Tz4ImageInfo& m, int32_t x, int32_t y) {
    return (m.data[static_cast<ptrdiff_t>(y) * m.stride + x / 8] >> (7 - x % 8)) & 1;
}
inline void Mark(Tz4ImageInfo& m, int32_t x, int32_t y) {
    m.data[static_cast<ptrdiff_t>(y) * m.stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}
inline void Unmark(Tz4ImageInfo& m, int32_t x, int32_t y) {
    m.data[static_cast<ptrdiff_t>(y) * m.stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
}

}  // namespace judge
