// Small images drawn by code for barimage's tests (from spans, from a
// pattern, or from text art: one string per row, '#' black, anything else
// white), the pixels read back, and a helper that returns the
// CImpException an operation raises.
#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Runlen.h"

namespace barimagetest {

// The CImpException f raises (errcd 0 when it raises none).
template <typename F>
CImpException Raised(F&& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e;
    }
    return CImpException{0, 0, {}};
}

inline bool Pixel(const IMP_IMAGE& image, LONG x, LONG y) {
    return (image.data[y * image.xbyte + x / 8] >> (7 - x % 8)) & 1;
}

inline void SetPixel(IMP_IMAGE& image, LONG x, LONG y, bool black) {
    unsigned char& b = image.data[y * image.xbyte + x / 8];
    const unsigned char m = static_cast<unsigned char>(0x80 >> (x % 8));
    b = black ? (b | m) : (b & ~m);
}

// A 1-bit image whose pixel (x, y) is black where (x * 7 + y * 3) % 5 < 2
// or x == y: irregular enough that word and byte edges matter.
inline CImpImage Pattern(LONG width, LONG height) {
    CImpImage image(width, height, 200, 200, 1);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) SetPixel(image, x, y, (x * 7 + y * 3) % 5 < 2 || x == y);
    return image;
}

// An image of the given depth drawn from text art.
inline CImpImage FromArt(const std::vector<std::string>& rows, int bits = 1) {
    CImpImage image(static_cast<LONG>(rows.at(0).size()), static_cast<LONG>(rows.size()), 200, 200, bits);
    for (LONG y = 0; y < image.ysize; ++y)
        for (LONG x = 0; x < image.xsize; ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') image.setPix(x, y, -1);
    return image;
}

// The image as text art: '#' for every pixel that is not white.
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
inline bool SpareBit(const CImpImage& image, LONG y) { return Pixel(image, image.xsize, y); }

using Span = std::tuple<LONG, LONG, LONG>;  // xs, xe, y

template <class Table>
std::vector<Span> Runs(const Table& t) {
    std::vector<Span> out;
    for (LONG i = 0; i < t.nrun; ++i) out.emplace_back(t.run[i].xs, t.run[i].xe, t.run[i].y);
    return out;
}

// The runs of the image inside r, pixel by pixel.
inline std::vector<Span> ReferenceRuns(const IMP_IMAGE& image, const RECT& r) {
    std::vector<Span> out;
    for (LONG y = r.top; y <= r.bottom; ++y)
        for (LONG x = r.left; x <= r.right; ++x) {
            if (!Pixel(image, x, y)) continue;
            const LONG s = x;
            while (x < r.right && Pixel(image, x + 1, y)) ++x;
            out.emplace_back(s, x, y);
        }
    return out;
}

// A 1-bit image with the given black spans (xs, xe, y).
inline CImpImage Draw(LONG width, LONG height, const std::vector<Span>& spans) {
    CImpImage image(width, height, 200, 200, 1);
    for (const auto& [xs, xe, y] : spans)
        for (LONG x = xs; x <= xe; ++x) SetPixel(image, x, y, true);
    return image;
}

template <class Table>
std::string UnitOf(const char* part) {
    const bool wide = std::is_same_v<Table, CRunlen32>;
    return std::string("src/imp_runlen") + (wide ? "32" : "") + "_" + part + ".cpp";
}

}  // namespace barimagetest
