// Small test images drawn from text: one string per row, '#' black, anything
// else white; and the pixels of an image read back the same way.
#pragma once

#include <string>
#include <vector>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

namespace barimage_test {

inline CImpImage FromArt(const std::vector<std::string>& rows, int bits = 1) {
    CImpImage image(static_cast<LONG>(rows.at(0).size()), static_cast<LONG>(rows.size()), 200, 200, bits);
    for (LONG y = 0; y < image.ysize; ++y)
        for (LONG x = 0; x < image.xsize; ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') image.setPix(x, y, -1);
    return image;
}

inline std::vector<std::string> ToArt(const CImpImage& image) {
    std::vector<std::string> rows;
    for (LONG y = 0; y < image.ysize; ++y) {
        std::string row;
        for (LONG x = 0; x < image.xsize; ++x) row += image.isPlot(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Pixels that are not white.
inline LONG InkCount(const CImpImage& image) {
    LONG n = 0;
    for (LONG y = 0; y < image.ysize; ++y)
        for (LONG x = 0; x < image.xsize; ++x) n += image.isPlot(x, y);
    return n;
}

// The bit just after the last pixel of row y of a 1-bit image.
inline bool SpareBit(const CImpImage& image, LONG y) {
    const unsigned char* row = image.lp(y);
    const LONG x = image.xsize;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

using barimagetest::Raised;

}  // namespace barimage_test
