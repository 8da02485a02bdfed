// Drawn test pages for the binarisation tests: DIB rows with known truth.
#pragma once

#include "platform/base/Bitmap.h"

#include <cstdint>
#include <vector>

namespace bintest {

// A bitmap header with its pixel rows ((w x bytes + 3) / 4 x 4 bytes each).
struct Dib {
    plat::BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    int stride = 0;

    Dib(int w, int h, int bitCount, uint8_t fill = 0);
    uint8_t& Grey(int x, int y) { return bits[static_cast<size_t>(y) * stride + x]; }
    void SetRgb(int x, int y, uint8_t r, uint8_t g, uint8_t b);
};

// A grey page under an illumination gradient (paper 235 on the left falling
// to 115 on the right) with dark glyph strokes 45 grey levels below the
// local paper; `mask` receives the glyph truth (1 = glyph), row by row.
Dib GradientGlyphPage(int w, int h, std::vector<uint8_t>& mask);

// Pixel x of row y of a BinImg.
inline bool BinPixel(const uint8_t* img, int stride, int x, int y) {
    return (img[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}
// Number of set pixels in a w x h BinImg; also checks that the padding bits
// beyond column w - 1 are clear (returns -1 otherwise).
int CountBlack(const uint8_t* img, int stride, int w, int h);

}  // namespace bintest
