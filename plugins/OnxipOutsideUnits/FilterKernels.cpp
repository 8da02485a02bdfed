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
        ColumnSums(above, here, below, n, sums.get());
        for (size_t i = 0; i < n; ++i) {
            // Neighbours at the edges repeat the edge column.
            const size_t l = i >= c ? i - c : i, r = i + c < n ? i + c : i;
            const int sum9 = sums[l] + sums[i] + sums[r];
            const int v = here[i];
            // v + amount / 4 (v - sum9 / 9), rounded.
            const int d = (v * 9 - sum9) * amount;
            const int out = v + (d >= 0 ? (d + 18) / 36 : -((-d + 18) / 36));
            row[i] = static_cast<uint8_t>(std::clamp(out, 0, 255));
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
