// Morphology: the square structuring element and erosion. A full
// rectangular element is taken apart into a column minimum and a row
// minimum (work per pixel grows with width + height, not their product);
// any other element takes the minimum over its set bytes.
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct MorphologyFreeDeleter {
    // The buffers held by this deleter come from malloc, so they must go back through free; the
    // default delete[] of unique_ptr would not match.
    void operator()(void* p) const { std::free(p); }
};

// y may be negative: with anchorY 6, destination row 0 starts reading at source row -6. Widening
// to ptrdiff_t before the product keeps the offset of a far row from overflowing 32 bits.
const uint8_t* MorphologyRow(const uint8_t* base, int32_t step, int32_t y) { return base + static_cast<ptrdiff_t>(y) * step; }

}  // namespace

int32_t OnxipShareMakeElement(int32_t shape, uint8_t* element, int32_t half, int32_t width, int32_t height) {
    if (!element) return kOnxipShareNullPointer;
    const int32_t side = 2 * half + 1;
    if (shape != 1 || width < 1 || height < 1 || half < 0 || width > side || height > side)
        return kOnxipShareBadArgument;
    // The element lies packed, width bytes to a row, whatever the buffer's side: a 9 x 9 square in
    // a 169-byte buffer sets the first 81 bytes and leaves the other 88 alone. OnxipShareErode8
    // indexes with the same packing.
    std::memset(element, 1, static_cast<size_t>(width) * static_cast<size_t>(height));
    return kOnxipShareOk;
}

// src and dst must be separate images: source rows are read again as neighbours of later rows, and
// would by then hold results.
int32_t OnxipShareErode8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                         int32_t height, const uint8_t* element, int32_t elementWidth, int32_t elementHeight,
                         int32_t anchorX, int32_t anchorY) {
    if (!src || !dst || !element) return kOnxipShareNullPointer;
    if (width < 1 || height < 1 || dstStep < width) return kOnxipShareBadSize;
    if (elementWidth < 1 || elementHeight < 1 || anchorX < 0 || anchorY < 0 || anchorX >= elementWidth ||
        anchorY >= elementHeight)
        return kOnxipShareBadArgument;
    const size_t cells = static_cast<size_t>(elementWidth) * static_cast<size_t>(elementHeight);
    // Counting the zeros makes every non-zero byte a set one, not just the value 1.
    const size_t set = cells - static_cast<size_t>(std::count(element, element + cells, 0));
    if (set == 0) {
        for (int32_t y = 0; y < height; ++y) std::memcpy(dst + y * static_cast<ptrdiff_t>(dstStep), MorphologyRow(src, srcStep, y), width);
        return kOnxipShareOk;
    }
    if (set == cells) {
        // Column minimum over the element's rows, for the row's pixels and
        // the element's reach on either side; then the row minimum.
        const int32_t span = width + elementWidth - 1;
        // One row for the whole call, refilled for each destination row. A region 100 wide and an
        // element 13 wide need 112 bytes.
        std::unique_ptr<uint8_t[], MorphologyFreeDeleter> column(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(span))));
        if (!column) return kOnxipShareNoMemory;
        uint8_t* c = column.get();
        for (int32_t y = 0; y < height; ++y) {
            // c[0] stands for source column -anchorX. The element's first row is copied as the
            // start of the minimum, so the loop below begins at row 1.
            std::memcpy(c, MorphologyRow(src, srcStep, y - anchorY) - anchorX, static_cast<size_t>(span));
            for (int32_t j = 1; j < elementHeight; ++j) {
                const uint8_t* s = MorphologyRow(src, srcStep, y + j - anchorY) - anchorX;
                for (int32_t x = 0; x < span; ++x) c[x] = std::min(c[x], s[x]);
            }
            uint8_t* d = dst + y * static_cast<ptrdiff_t>(dstStep);
            std::memcpy(d, c, static_cast<size_t>(width));
            for (int32_t i = 1; i < elementWidth; ++i) {
                // Element column i over pixel x is c[x + i], source column x + i - anchorX, which
                // is why the span reaches elementWidth - 1 bytes further than the region.
                const uint8_t* ci = c + i;
                for (int32_t x = 0; x < width; ++x) d[x] = std::min(d[x], ci[x]);
            }
        }
        return kOnxipShareOk;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* d = dst + y * static_cast<ptrdiff_t>(dstStep);
        // 255 is neutral for a minimum of bytes. At least one element byte is set here, so each
        // pixel does receive a source value.
        std::memset(d, 255, static_cast<size_t>(width));
        for (int32_t j = 0; j < elementHeight; ++j) {
            const uint8_t* s = MorphologyRow(src, srcStep, y + j - anchorY) - anchorX;
            for (int32_t i = 0; i < elementWidth; ++i) {
                if (!element[j * elementWidth + i]) continue;
                const uint8_t* si = s + i;
                for (int32_t x = 0; x < width; ++x) d[x] = std::min(d[x], si[x]);
            }
        }
    }
    return kOnxipShareOk;
}
