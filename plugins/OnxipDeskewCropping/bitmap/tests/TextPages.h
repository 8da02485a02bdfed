// 1-bit pages of text lines drawn by code: rows of character-sized blobs
// turned by a known angle about the page centre (positive: the lines
// descend to the right).
#pragma once

#include "imaging/bitmap/CABitmap.h"

#include <cstdint>
#include <vector>

namespace textpages {

struct Page {
    int32_t w = 0, h = 0, stride = 0;
    std::vector<uint8_t> px;
    Page(int32_t width, int32_t height) : w(width), h(height), stride((width + 31) / 32 * 4), px(stride * height) {}
    CABitmapInfo Desc() { return {px.data(), stride * h, 1, w, h, stride}; }
    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

struct TextSpec {
    int32_t dpi = 300;
    double degrees = 0;
    // The text block in the unturned page, in pixels.
    int32_t left = 150, top = 150, right = -150, bottom = -150;  // right/bottom: from the far edge
    int32_t lineSpacing = 50;
    int32_t charHeight = 24;
};

// Draws horizontal text lines into the page.
void DrawText(Page& page, const TextSpec& spec);

}  // namespace textpages
