// Grey test pages drawn by code: paper with sensor noise, text lines of
// strokes, dot clusters, and mirrored faint copies (show-through).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace blank_test {

struct GreyPage {
    GreyPage(int32_t w, int32_t h, int32_t dpi, uint8_t paper = 235, int32_t noise = 6, uint32_t seed = 1)
        : width(w), height(h), dpi(dpi), pixels(static_cast<size_t>(w) * h) {
        uint32_t s = seed * 2654435761u + 1;
        for (uint8_t& p : pixels) {
            s = s * 1664525u + 1013904223u;
            const int32_t v = paper + static_cast<int32_t>((s >> 16) % static_cast<uint32_t>(2 * noise + 1)) - noise;
            p = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
    uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void Box(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v) {
        for (int32_t j = std::max(0, y); j < std::min(height, y + h); ++j)
            for (int32_t i = std::max(0, x); i < std::min(width, x + w); ++i) At(i, j) = v;
    }
    // A line of "characters" (stroke boxes) of the given height in pixels.
    void TextLine(int32_t x, int32_t y, int32_t length, int32_t size, uint8_t ink = 30) {
        const int32_t stroke = std::max(1, size / 8);
        for (int32_t c = x; c + size <= x + length; c += size + size / 3) {
            Box(c, y, stroke, size, ink);
            Box(c, y, size * 2 / 3, stroke, ink);
            Box(c, y + size / 2, size * 2 / 3, stroke, ink);
            Box(c + size * 2 / 3 - stroke, y, stroke, size, ink);
        }
    }
    // A square cluster of small dots, side pixels across.
    void DotCluster(int32_t x, int32_t y, int32_t side, uint8_t ink = 40) {
        for (int32_t j = 0; j < side; j += 3)
            for (int32_t i = 0; i < side; i += 3) Box(x + i, y + j, 2, 2, ink);
    }
    // The marks of other (darker than paper) show through mirrored, at the
    // given strength 0..1 toward their grey.
    void ShowThroughOf(const GreyPage& other, uint8_t paper, double strength) {
        for (int32_t y = 0; y < std::min(height, other.height); ++y)
            for (int32_t x = 0; x < std::min(width, other.width); ++x) {
                const int32_t v = other.pixels[static_cast<size_t>(y) * other.width + (other.width - 1 - x)];
                if (v >= paper - 20) continue;
                At(x, y) = static_cast<uint8_t>(At(x, y) - (At(x, y) - v) * strength);
            }
    }
    int32_t width, height, dpi;
    std::vector<uint8_t> pixels;
};

}  // namespace blank_test
