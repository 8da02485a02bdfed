/*
 * Draws bitmaps with known contents and counts the black pixels of binarised images;
 * GradientGlyphPage fills its mask first and derives the grey page from it, so the two agree at
 * every pixel.
 */
#include "imaging/binarizer/tests/BinarizerImages.h"

namespace bintest {

Dib::Dib(int w, int h, int bitCount, uint8_t fill) {
    header.biSize = sizeof(plat::BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bitCount);
    // Rows are padded to 4 bytes and depths are whole bytes: 5 pixels at 24 bits take 15 bytes and
    // get 16.
    stride = (w * (bitCount / 8) + 3) / 4 * 4;
    bits.assign(static_cast<size_t>(stride) * h, fill);
}

void Dib::SetRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Pixels lie in blue, green, red order at three bytes each, so the Dib must be 24-bit.
    uint8_t* p = &bits[static_cast<size_t>(y) * stride + x * 3];
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

Dib GradientGlyphPage(int w, int h, std::vector<uint8_t>& mask) {
    Dib page(w, h, 8);
    mask.assign(static_cast<size_t>(w) * h, 0);
    // Glyph-like strokes: 3-pixel-wide bars and crossbars in 20 x 24 cells.
    for (int cy = 10; cy + 24 < h; cy += 34)
        for (int cx = 10; cx + 20 < w; cx += 28)
            for (int y = cy; y < cy + 24; ++y)
                for (int x = cx; x < cx + 20; ++x) {
                    const bool stem = x < cx + 3 || (x >= cx + 14 && x < cx + 17);
                    const bool bar = y >= cy + 10 && y < cy + 13;
                    if (stem || bar) mask[static_cast<size_t>(y) * w + x] = 1;
                }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The division needs a w of at least 2. Paper ends at 115, so the darkest stroke is 70
            // and the cast loses nothing.
            const int paper = 235 - 120 * x / (w - 1);
            page.Grey(x, y) = static_cast<uint8_t>(mask[static_cast<size_t>(y) * w + x] ? paper - 45 : paper);
        }
    return page;
}

int CountBlack(const uint8_t* img, int stride, int w, int h) {
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride * 8; ++x) {
            if (!BinPixel(img, stride, x, y)) continue;
            if (x >= w) return -1;
            ++count;
        }
    return count;
}

}  // namespace bintest
