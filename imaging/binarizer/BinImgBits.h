// Pixel access to BinImg rows (most significant bit leftmost) and the
// clearing of a labelled component.
#pragma once

#include "ocr/tableocr/Label4.h"

#include <cstddef>
#include <cstdint>

namespace binarizer {

inline bool BinBit(const uint8_t* img, int stride, int x, int y) {
    return (img[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// A cell of the magnified stages (the square between source pixels (x, y)
// and (x + 1, y + 1)) is active when one of its corners is foreground.
inline bool ActiveCell(const uint8_t* coarse, int stride, int x, int y) {
    return BinBit(coarse, stride, x, y) || BinBit(coarse, stride, x + 1, y) || BinBit(coarse, stride, x, y + 1) ||
           BinBit(coarse, stride, x + 1, y + 1);
}

// Clears every pixel of the component's runs, which lie at (dx, dy) in the image.
inline void ClearComponent(uint8_t* img, int stride, const ClabelLabel& l, int dx, int dy) {
    for (int r = 0; r < l.runCount; ++r) {
        const ClabelRun& run = l.runs[r];
        uint8_t* row = img + static_cast<size_t>(dy + run.row) * stride;
        for (int x = dx + run.first; x <= dx + run.last; ++x) row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
    }
}

}  // namespace binarizer
