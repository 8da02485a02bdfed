#include "plugins/OnxipOutsideUnits/FilterKernels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace outside_units {

int EmphasisAmount(int32_t emphasis) {
    switch (emphasis) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 6;
        case 8: return 8;
        case 4: return -1;
        case 5: return -2;
        case 6: return -3;
        case 7: return -4;
        default: return 0;
    }
}

namespace {

// Sums of three lines, column by column.
void ColumnSums(const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t n, uint16_t* sums) {
    for (size_t i = 0; i < n; ++i) sums[i] = static_cast<uint16_t>(a[i] + b[i] + c[i]);
}

// One output value: v + amount / 4 x (v - sum9 / 9), that is v + d / 36
// with d = (9 v - sum9) x amount, rounded half up; d / 36 is taken as
// d x 7282 / 2^18, exact to the rounding for every |d| the sums can give.
inline uint8_t Emphasised(int v, int sum9, int amount) {
    const int d = (v * 9 - sum9) * amount;
    return static_cast<uint8_t>(std::clamp(v + ((d * 7282 + (1 << 17)) >> 18), 0, 255));
}

}  // namespace

bool UnsharpMask(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels, int amount) {
    if (amount == 0 || width == 0 || height == 0) return true;
    const size_t n = static_cast<size_t>(width) * channels;
    // The original of the line above and of this line (the line below is
    // still unchanged in the image), and the column sums.
    std::unique_ptr<uint8_t[]> lines(new (std::nothrow) uint8_t[2 * n]);
    std::unique_ptr<uint16_t[]> sums(new (std::nothrow) uint16_t[n]);
    if (!lines || !sums) return false;
    uint8_t* above = lines.get();
    uint8_t* here = above + n;
    std::memcpy(here, data, n);
    std::memcpy(above, data, n);
    const size_t c = static_cast<size_t>(channels);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        const uint8_t* below = y + 1 < height ? row + stride : here;
        uint16_t* s = sums.get();
        ColumnSums(above, here, below, n, s);
        if (n <= c) {
            // One pixel a line: its neighbours are itself.
            for (size_t i = 0; i < n; ++i) row[i] = Emphasised(here[i], 3 * s[i], amount);
        } else {
            // The edge columns repeat themselves as their outer neighbour.
            for (size_t i = 0; i < c; ++i) row[i] = Emphasised(here[i], 2 * s[i] + s[i + c], amount);
            for (size_t i = c; i < n - c; ++i) row[i] = Emphasised(here[i], s[i - c] + s[i] + s[i + c], amount);
            for (size_t i = n - c; i < n; ++i) row[i] = Emphasised(here[i], s[i - c] + 2 * s[i], amount);
        }
        std::swap(above, here);
        if (y + 1 < height) std::memcpy(here, data + static_cast<size_t>(y + 1) * stride, n);
    }
    return true;
}

int PaperWhite(const uint64_t histogram[256]) {
    int white = 0;
    uint64_t most = 0;
    for (int i = 128; i < 256; ++i)
        if (histogram[i] > most) {
            most = histogram[i];
            white = i;
        }
    return white;
}

void BuildWhiteLevelTable(int paperWhite, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = paperWhite <= 0 ? static_cast<uint8_t>(i)
                                   : static_cast<uint8_t>(std::min(255, (i * 255 + paperWhite / 2) / paperWhite));
}

}  // namespace outside_units
