/*
 * Scans and shifts packed bitmap rows, and reduces labelled component boxes to row and column
 * profiles. Box arrays are used from index 1, and a label of 0 means dropped: FilterTextBoxes sets
 * it and the two coverage functions skip such boxes. The resulting profiles can then be smoothed
 * and compared for gaps. Nothing here checks coordinates against the bitmap or profile size, so
 * callers pass ranges that fit.
 */
#include "imaging/bitmap/BitmapRoutines.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void MarkInkRows(const CABitmap& bitmap, int32_t firstRow, uint16_t* flags, int32_t x1, int32_t x2,
                 int32_t lastRow) {
    // Whole bytes are tested, so ink just outside x1..x2 can count: 10..30 gives b1 = 1 and n = 3,
    // which covers pixels 8 to 31.
    const int32_t b1 = x1 / 8, n = x2 / 8 - b1 + 1;
    if (n < 1) return;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const uint8_t* p = bitmap.bits + static_cast<ptrdiff_t>(y) * bitmap.stride + b1;
        int32_t i = 0;
        // Eight bytes at a time, then the rest.
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            // Leaves i at the start of this word, so the byte loop below stops on its non-zero
            // byte and i < n then means ink.
            if (word) break;
        }
        for (; i < n && !p[i]; ++i) {
        }
        if (i < n) flags[y] = 1;
    }
}

int32_t LargestBoxArea(int32_t count, const ComponentBox* boxes) {
    int32_t largest = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const ComponentBox& b = boxes[i];
        // Rounds the width up to bytes: 9 pixels by 3 rows gives (8 + 8) / 8 x 3 = 6. Labels are
        // not looked at, so dropped boxes count too.
        const int32_t area = (b.right - b.left + 8) / 8 * (b.bottom - b.top + 1);
        if (area > largest) largest = area;
    }
    return largest;
}

void ShiftUpOneRow(const CABitmapInfo& desc) {
    if (desc.height < 1) return;
    const size_t stride = static_cast<size_t>(desc.stride);
    // Source and destination overlap, which memmove allows and memcpy does not.
    if (desc.height > 1) std::memmove(desc.bits, desc.bits + stride, stride * (desc.height - 1));
    std::memset(desc.bits + stride * (desc.height - 1), 0, stride);
}

void FilterTextBoxes(int32_t size, ComponentBox* boxes, int32_t count) {
    // A size of 20 gives limits of 26 and 60: a 30 x 30 box is dropped, 30 x 10 stays and 61 x 5
    // is dropped.
    const int32_t large = 130 * size / 100, longest = 3 * size;
    for (int32_t i = 1; i <= count; ++i) {
        ComponentBox& b = boxes[i];
        const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        if ((w > large && h > large) || w > longest || h > longest) b.label = 0;
    }
    // Runs after the size pass, so an oversized frame that is already dropped does not take the
    // text inside it along.
    for (int32_t i = 1; i <= count; ++i) {
        const ComponentBox& outer = boxes[i];
        if (!outer.label) continue;
        for (int32_t j = 1; j <= count; ++j) {
            ComponentBox& inner = boxes[j];
            if (j == i || !inner.label) continue;
            if (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom)
                inner.label = 0;
        }
    }
}

void AddColumnCoverage(int32_t count, const ComponentBox* boxes, uint16_t* profile) {
    for (int32_t i = 1; i <= count; ++i) {
        const ComponentBox& b = boxes[i];
        if (!b.label) continue;
        // Overlapping boxes add up: heights 10 and 12 give 22 in shared columns. The profile is
        // added to, not cleared first.
        const uint16_t h = static_cast<uint16_t>(b.bottom - b.top + 1);
        for (int32_t x = b.left; x <= b.right; ++x) profile[x] = static_cast<uint16_t>(profile[x] + h);
    }
}

void AddRowCoverage(int32_t count, const ComponentBox* boxes, uint16_t* profile) {
    for (int32_t i = 1; i <= count; ++i) {
        const ComponentBox& b = boxes[i];
        if (!b.label) continue;
        const uint16_t w = static_cast<uint16_t>(b.right - b.left + 1);
        for (int32_t y = b.top; y <= b.bottom; ++y) profile[y] = static_cast<uint16_t>(profile[y] + w);
    }
}

namespace {

// The segments of 2 x step entries among first..first + n - 1 that hold a 0.
int32_t SegmentsWithGaps(const uint16_t* profile, int32_t first, int32_t n, int32_t step) {
    int32_t gaps = 0;
    // The last segment may be shorter: n = 25 with step 5 gives entries 0-9, 10-19 and 20-24.
    for (int32_t s = 0; s < n; s += 2 * step) {
        const int32_t end = std::min(s + 2 * step, n);
        for (int32_t i = s; i < end; ++i)
            if (profile[first + i] == 0) {
                ++gaps;
                break;
            }
    }
    return gaps;
}

}  // namespace

int CompareProfileGaps(const int32_t rect[4], const uint16_t* columnProfile, const uint16_t* rowProfile,
                       int32_t step) {
    const int32_t columns = SegmentsWithGaps(columnProfile, rect[0], rect[2], step);
    const int32_t rows = SegmentsWithGaps(rowProfile, rect[1], rect[3], step);
    return rows > columns ? 1 : rows < columns ? 2 : 0;
}

void MedianOf3Filter(uint16_t* profile, int32_t n) {
    for (int32_t i = 0; i + 2 < n; ++i) {
        const uint16_t a = profile[i], b = profile[i + 1], c = profile[i + 2];
        // Median without sorting: 5, 0, 7 gives max(0, min(5, 7)) = 5, so a lone zero between
        // larger values vanishes. Writing in place is fine because later windows start after entry
        // i.
        profile[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
    if (n >= 2) profile[n - 2] = profile[n - 1] = 0;
}
