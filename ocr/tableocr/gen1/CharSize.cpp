/*
 * Estimates a typical label size by running the same histogram rule twice, first over heights and
 * then over widths. Estimate counts the sizes of the labels inside the region, looks for the range
 * of sizes that stays stable as the required count rises, and picks the most frequent size at that
 * peak. Labels are numbered from 1, so entry 0 of the array is never read.
 */
#include "ocr/tableocr/gen1/CharSize.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Inside(const LblRect& r, int left, int top, int right, int bottom) {
    if (r.x1 > right || r.x2 < left || r.y1 > bottom || r.y2 < top) return false;
    if ((r.x1 < left && left < r.x2) || (r.x1 < right && right < r.x2)) return false;
    if ((r.y1 < top && top < r.y2) || (r.y1 < bottom && bottom < r.y2)) return false;
    return true;
}

// The estimate over one dimension: size(label) for the inside labels.
template <class Size>
int Estimate(const LblRect* labels, int count, int left, int top, int right, int bottom, Size size, int* result) {
    int S = -1, all = -1;
    for (int i = 1; i <= count; ++i) {
        if (!Inside(labels[i], left, top, right, bottom)) continue;
        const int s = size(labels[i]);
        all = std::max(all, s);
        if (s >= 8) S = std::max(S, s);
    }
    if (all < 0) {
        *result = 0;
        return 0;
    }
    // Sizes below 8 are ignored as long as one label reaches 8; otherwise all of them count. S is
    // the largest counted size, so it bounds every index into H.
    const bool fallback = S < 0;
    if (fallback) S = all;
    auto* H = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(S) + 1, sizeof(uint16_t)));
    if (!H) return 10;
    int M = 0;
    for (int i = 1; i <= count; ++i) {
        if (!Inside(labels[i], left, top, right, bottom)) continue;
        const int s = size(labels[i]);
        if (!fallback && s < 8) continue;
        if (H[s] < 0xFFFF) ++H[s];
        M = std::max<int>(M, H[s]);
    }
    int b = S;
    if (S >= 10) {
        int best = -1;
        for (int s = 10; s <= S; ++s)
            if (H[s] > best) best = H[s], b = s;
    }
    // No size occurs twice, so there is no peak and the largest size is the answer. Returning here
    // also guarantees L at least two levels below.
    if (M <= 1) {
        OCR_FREE(H);
        *result = S;
        return 0;
    }
    auto* L = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(M), sizeof(int32_t)));
    if (!L) {
        OCR_FREE(H);
        return 10;
    }
    // L[k]: the largest size with at least k labels; a walk from the
    // largest size down fills every level once.
    L[0] = S;
    for (int k = 1, s = S; k < M; ++k) {
        while (s > 0 && H[s] < k) --s;
        L[k] = H[s] >= k ? s : 0;
    }
    // Finds the longest stretch of levels whose sizes fall by at most 1 per level. With counts
    // 20:3, 21:5, 22:2 and 60:1, L is 60, 60, 22, 21, 21; the drop from 60 to 22 ends the first
    // stretch and the second starts at 22. The walk down from 22 stops at 21, which wins with 5.
    int n = 0, bestLength = 0, runStart = S, bestStart = S;
    bool open = false;
    for (int k = 0; k <= M - 2 && L[k] >= 10; ++k) {
        if (L[k] - L[k + 1] > 1) {
            if (n > bestLength) bestLength = n, bestStart = runStart;
            n = 1;
            open = false;
        } else {
            ++n;
            if (!open) runStart = L[k], open = true;
        }
    }
    if (n > bestLength) bestLength = n, bestStart = runStart;
    if (bestLength != 0 && bestLength != 1) b = bestStart;
    int i = b - 1;
    while (i > 9 && H[i] >= H[i + 1]) --i;
    const int lower = std::min(i + 1, b);
    int result0 = lower, best = -1;
    for (int s = lower; s <= b; ++s)
        if (H[s] > best) best = H[s], result0 = s;
    OCR_FREE(L);
    OCR_FREE(H);
    *result = result0;
    return 0;
}

}  // namespace

int most_freq_area_forHYOU(const LblRect* labels, int count, int left, int top, int right, int bottom, int* height,
                           int* width) {
    if (int rc = Estimate(labels, count, left, top, right, bottom, [](const LblRect& r) { return r.y2 - r.y1 + 1; },
                          height))
        return rc;
    return Estimate(labels, count, left, top, right, bottom, [](const LblRect& r) { return r.x2 - r.x1 + 1; }, width);
}
