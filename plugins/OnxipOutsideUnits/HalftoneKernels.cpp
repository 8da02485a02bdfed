#include "plugins/OnxipOutsideUnits/HalftoneKernels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace outside_units {

namespace {

// Turns ranks 0..n-1 into thresholds spread evenly over 0..255: rank r
// becomes (2r + 1) x 128 / n, so a flat grey g leaves about g / 256 of the
// places white.
void FromRanks(const uint8_t* ranks, uint32_t w, uint32_t h, DitherPattern* p) {
    const uint32_t n = w * h;
    p->width = w;
    p->height = h;
    for (uint32_t i = 0; i < n; ++i) p->threshold[i] = static_cast<uint8_t>(std::min<uint32_t>((2 * ranks[i] + 1) * 128 / n, 255));
}

constexpr uint8_t kBayer8[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                 12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
constexpr uint8_t kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
// Dots that grow from the middle of the cell.
constexpr uint8_t kCluster4[16] = {12, 5, 6, 13, 4, 0, 1, 7, 11, 3, 2, 8, 15, 10, 9, 14};
constexpr uint8_t kCluster8[64] = {24, 10, 12, 26, 35, 47, 49, 37, 8,  0,  2,  14, 45, 59, 61, 51,
                                   22, 6,  4,  16, 43, 57, 63, 53, 30, 20, 18, 28, 33, 41, 55, 39,
                                   34, 46, 48, 36, 25, 11, 13, 27, 44, 58, 60, 50, 9,  1,  3,  15,
                                   42, 56, 62, 52, 23, 7,  5,  17, 32, 40, 54, 38, 31, 21, 19, 29};

}  // namespace

bool NamedPattern(int32_t number, DitherPattern* pattern) {
    switch (number) {
        case 0: FromRanks(kBayer8, 8, 8, pattern); return true;
        case 1: FromRanks(kBayer4, 4, 4, pattern); return true;
        case 2: FromRanks(kCluster4, 4, 4, pattern); return true;
        case 3: FromRanks(kCluster8, 8, 8, pattern); return true;
        default: return false;
    }
}

bool CustomPattern(uint32_t length, uint32_t width, uint32_t height, const uint8_t* items, DitherPattern* pattern) {
    if (width == 0 && height == 0) {
        if (length == 64) width = height = 8;
        else if (length == 256) width = height = 16;
        else return false;
    }
    if (width == 0 || height == 0 || width > 1024 || height > 1024 || width * height > 1024 || width * height > length)
        return false;
    pattern->width = width;
    pattern->height = height;
    std::memcpy(pattern->threshold, items, static_cast<size_t>(width) * height);
    return true;
}

void OrderedDither(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, const DitherPattern& p,
                   uint8_t* dst, size_t dstStride) {
    // One line of thresholds per pattern row, tiled to the page's width, so
    // the inner loop is a plain compare of two byte runs.
    std::vector<uint8_t> line(static_cast<size_t>(width) * p.height);
    for (uint32_t r = 0; r < p.height; ++r)
        for (uint32_t x = 0; x < width; ++x) line[r * width + x] = p.threshold[r * p.width + x % p.width];
    const uint32_t whole = width / 8, rest = width % 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride;
        const uint8_t* t = line.data() + static_cast<size_t>(y % p.height) * width;
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        for (uint32_t b = 0; b < whole; ++b, in += 8, t += 8) {
            uint32_t byte = 0;
            for (int k = 0; k < 8; ++k) byte = byte << 1 | (in[k] >= t[k] ? 1u : 0u);
            out[b] = static_cast<uint8_t>(byte);
        }
        if (rest) {
            uint32_t byte = 0;
            for (uint32_t k = 0; k < rest; ++k) byte |= (in[k] >= t[k] ? 1u : 0u) << (7 - k);
            out[whole] = static_cast<uint8_t>(byte);
        }
    }
}

bool ErrorDiffusion(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t* dst,
                    size_t dstStride) {
    if (width == 0) return true;
    // Errors for this line and the next, in sixteenths, with a guard cell
    // either side. The error that goes on along the line and the next line's
    // two cells still collecting are kept in registers: each cell of the
    // next line is written once, when its last share arrives.
    std::unique_ptr<int32_t[]> buffer(new (std::nothrow) int32_t[2 * (static_cast<size_t>(width) + 2)]());
    if (!buffer) return false;
    int32_t* cur = buffer.get() + 1;
    int32_t* next = cur + width + 2;
    const size_t bytes = (width + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        std::memset(out, 0, bytes);
        const bool forward = (y & 1) == 0;
        const int32_t step = forward ? 1 : -1;
        int32_t x = forward ? 0 : static_cast<int32_t>(width) - 1;
        int32_t ahead = 0;              // this line's share for x
        int32_t behindCell = 0;         // the next line's cell at x - step, so far
        int32_t hereCell = 0;           // the next line's cell at x, so far
        uint32_t bits = 0;              // the output byte being filled
        for (uint32_t i = 0; i < width; ++i, x += step) {
            const int32_t v = in[x] * 16 + cur[x] + ahead;
            const bool white = v >= 128 * 16;
            const int32_t e = white ? v - 255 * 16 : v;
            bits |= static_cast<uint32_t>(white) << (7 - (x & 7));
            // The byte is complete at its last pixel in the line's direction.
            if ((forward ? (x & 7) == 7 : (x & 7) == 0) || i + 1 == width) {
                out[x >> 3] = static_cast<uint8_t>(bits);
                bits = 0;
            }
            ahead = e * 7 / 16;
            next[x - step] = behindCell + e * 3 / 16;
            behindCell = hereCell + e * 5 / 16;
            hereCell = e / 16;
        }
        next[x - step] = behindCell;
        next[x] = hereCell;
        std::swap(cur, next);
    }
    return true;
}

}  // namespace outside_units
