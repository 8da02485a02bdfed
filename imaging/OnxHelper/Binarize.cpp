// The binarisation against local edge thresholds, and its window-sum and
// comparison steps as kernels of their own.
#include "imaging/OnxHelper/OnxHelper.h"

#include "platform/base/GlobalMemory.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

template <typename T>
T* RowAt(T* image, int32_t step, int32_t y) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(image) + static_cast<ptrdiff_t>(y) * step);
}

// Column sums of the five rows y - 2 to y + 2 into col (columns 0 to w - 1),
// in the accumulator type A (wrapping as A does).
template <typename A>
void ColumnSums(const uint8_t* image, int32_t step, int32_t y, int32_t w, A* __restrict col) {
    const uint8_t* __restrict r0 = image + static_cast<ptrdiff_t>(y - 2) * step;
    const uint8_t* __restrict r1 = r0 + step;
    const uint8_t* __restrict r2 = r1 + step;
    const uint8_t* __restrict r3 = r2 + step;
    const uint8_t* __restrict r4 = r3 + step;
    for (int32_t x = 0; x < w; ++x) col[x] = static_cast<A>(r0[x] + r1[x] + r2[x] + r3[x] + r4[x]);
}

// Window sum without the centre at x from the column sums.
template <typename A>
inline A WindowSum(const A* col, const uint8_t* centreRow, int32_t x) {
    return static_cast<A>(col[x - 2] + col[x - 1] + col[x] + col[x + 1] + col[x + 2] - centreRow[x]);
}

void CompareGlobal(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t from, int32_t to, int32_t g) {
    for (int32_t x = from; x < to; ++x) dst[x] = static_cast<uint8_t>(src[x] >= g);
}

}  // namespace

ONXHELPER_API void onxHelper_BinarizeTo8u(const uint8_t* src, int32_t srcStep, const int16_t* threshold,
                                          int32_t thresholdStep, const uint8_t* count, int32_t countStep,
                                          uint8_t* dst, int32_t dstStep, const RoiSize* size) {
    if (!src || !threshold || !count || !dst || !size || size->width <= 0 || size->height <= 0) return;
    const int32_t tStep = thresholdStep & ~1;
    for (int32_t y = 0; y < size->height; ++y) {
        const uint8_t* __restrict s = RowAt(src, srcStep, y);
        const int16_t* __restrict t = RowAt(threshold, tStep, y);
        const uint8_t* __restrict c = RowAt(count, countStep, y);
        uint8_t* __restrict d = RowAt(dst, dstStep, y);
        for (int32_t x = 0; x < size->width; ++x) d[x] = static_cast<uint8_t>(int32_t{s[x]} * c[x] >= t[x]);
    }
}

ONXHELPER_API int32_t onxHelper_SumFilter8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                            const RoiSize* size, uint8_t fill) {
    if (!src || !dst || !size || size->width <= 0 || size->height <= 0) return 0;
    const int32_t w = size->width, h = size->height;
    auto* col = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, static_cast<plat::SIZE_T>(std::max(w, srcStep))));
    if (!col) return 0;
    if (w >= 5 && h >= 5) {
        for (int32_t y = 2; y <= h - 3; ++y) {
            ColumnSums(src, srcStep, y, w, col);
            const uint8_t* centre = RowAt(src, srcStep, y);
            uint8_t* d = RowAt(dst, dstStep, y);
            for (int32_t x = 2; x <= w - 3; ++x) d[x] = WindowSum(col, centre, x);
        }
    }
    plat::GlobalFree(col);
    return OnxipShareReplaceBelow8(dst, dstStep, w, h, 1, fill) == kOnxipShareOk ? 1 : 0;
}

ONXHELPER_API int32_t onxHelper_SumFilter8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                               const RoiSize* size, int16_t fill) {
    if (!src || !dst || !size || size->width <= 0 || size->height <= 0) return 0;
    const int32_t w = size->width, h = size->height;
    const int32_t outStep = dstStep & ~1;
    auto* col = static_cast<int16_t*>(plat::GlobalAlloc(plat::GPTR, static_cast<plat::SIZE_T>(w) * sizeof(int16_t)));
    if (!col) return 0;
    if (w >= 5 && h >= 5) {
        for (int32_t y = 2; y <= h - 3; ++y) {
            ColumnSums(src, srcStep, y, w, col);
            const uint8_t* centre = RowAt(src, srcStep, y);
            int16_t* d = RowAt(dst, outStep, y);
            for (int32_t x = 2; x <= w - 3; ++x) {
                const int16_t s = WindowSum(col, centre, x);
                d[x] = s <= 0 ? fill : s;
            }
        }
    }
    plat::GlobalFree(col);
    return 1;
}

// Each output row needs the five marker and threshold rows around it only,
// so the rows are worked one at a time: two column-sum rows whatever the
// page height, and the result of the whole-image definition.
ONXHELPER_API int32_t onxHelper_BinarizeTo8uCombined(const uint8_t* src, int32_t srcStep, const uint8_t* marker,
                                                     const uint8_t* threshold, uint8_t globalThreshold,
                                                     const RoiSize* size, int32_t /*workBudget*/, uint8_t* dst,
                                                     int32_t dstStep) {
    if (!src || !marker || !threshold || !dst || !size || size->width <= 0 || size->height <= 0) return 0;
    const int32_t w = size->width, h = size->height;
    const int32_t g = globalThreshold;
    auto* cols = static_cast<int16_t*>(plat::GlobalAlloc(plat::GPTR, 2 * static_cast<plat::SIZE_T>(w) * sizeof(int16_t)));
    if (!cols) return 0;
    int16_t* countCol = cols;
    int16_t* sumCol = cols + w;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = RowAt(src, srcStep, y);
        uint8_t* d = RowAt(dst, dstStep, y);
        if (y < 4 || y >= h - 4 || w < 9) {
            CompareGlobal(s, d, 0, w, g);
            continue;
        }
        ColumnSums(marker, srcStep, y, w, countCol);
        ColumnSums(threshold, srcStep, y, w, sumCol);
        const uint8_t* m = RowAt(marker, srcStep, y);
        const uint8_t* t = RowAt(threshold, srcStep, y);
        CompareGlobal(s, d, 0, 4, g);
        for (int32_t x = 4; x < w - 4; ++x) {
            const int32_t n = std::max<int32_t>(1, WindowSum(countCol, m, x));
            int32_t sum = WindowSum(sumCol, t, x);
            if (sum <= 0) sum = g;
            d[x] = static_cast<uint8_t>(int32_t{s[x]} * n >= sum);
        }
        CompareGlobal(s, d, w - 4, w, g);
    }
    plat::GlobalFree(cols);
    return 1;
}
