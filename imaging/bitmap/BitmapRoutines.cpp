#include "imaging/bitmap/BitmapRoutines.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/LabelBox.h"

#include <cstddef>
#include <cstring>

void MarkInkRows(const CABitmap& bitmap, int32_t firstRow, uint16_t* flags, int32_t x1, int32_t x2,
                 int32_t lastRow) {
    const int32_t b1 = x1 / 8, n = x2 / 8 - b1 + 1;
    if (n < 1) return;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const uint8_t* p = bitmap.pixels + static_cast<ptrdiff_t>(y) * bitmap.stride + b1;
        int32_t i = 0;
        // Eight bytes at a time, then the rest.
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (word) break;
        }
        for (; i < n && !p[i]; ++i) {
        }
        if (i < n) flags[y] = 1;
    }
}

int32_t LargestBoxArea(int32_t count, const LabelBox* boxes) {
    int32_t largest = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const LabelBox& b = boxes[i];
        const int32_t area = (b.x2 - b.x1 + 8) / 8 * (b.y2 - b.y1 + 1);
        if (area > largest) largest = area;
    }
    return largest;
}
