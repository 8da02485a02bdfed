// 1-bit test images drawn by code: from text rows ('#' black) or by boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ocrtest {

// Pixels are packed eight to a byte, leftmost in the highest bit, with rows stride bytes apart.
struct BitImage {
    int w = 0, h = 0, stride = 0;
    std::vector<uint8_t> px;

    // Without a given stride, rows are padded to whole 32-bit words: width 33 takes 8 bytes.
    BitImage(int width, int height, int strideBytes = 0)
        : w(width), h(height), stride(strideBytes ? strideBytes : (width + 31) / 32 * 4),
          px(static_cast<size_t>(stride) * static_cast<size_t>(height), 0) {}
    // Needs at least one row, and no row shorter than the first, which sets the width.
    explicit BitImage(const std::vector<std::string>& rows) : BitImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') Set(x, y);
    }
    void Set(int x, int y) { px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool Get(int x, int y) const { return px[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)); }
    // Both corners are inclusive, so Fill(2, 0, 4, 0) sets three pixels.
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
    const uint8_t* data() const { return px.data(); }
};

}  // namespace ocrtest
