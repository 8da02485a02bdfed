// The detection image: the positive difference between the average of each
// zebra row's two neighbours and the zebra row, lifted by a cube-root ramp,
// cleaned of specks and gaps, median filtered and stretched back to the
// page height. Paper shows bright, background 0.
#include "imaging/QuasorDnC/DnC.h"

#include "platform/imgprim/Ipp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace dnc {

namespace {

// The cleaning windows reach four rows and columns from the pixel.
constexpr uint32_t kMinZebraRows = 4;
constexpr uint32_t kMinWidth = 9;

uint32_t ZebraRowCount(const DnCImageInfo& info, const DnCZebraInfo& zebra) {
    if (zebra.period < 1 || zebra.firstRow >= info.height) return 0;
    return (info.height - zebra.firstRow + zebra.period - 1) / zebra.period;
}

// A new image of the n zebra rows (one spare row).
uint8_t* ExtractZebraRows(const uint8_t* grey, const DnCImageInfo& info, const DnCZebraInfo& zebra, uint32_t n) {
    const size_t w = info.width;
    uint8_t* rows = AllocImage(w * (n + 1));
    if (!rows) return nullptr;
    for (uint32_t k = 0; k < n; ++k)
        std::memcpy(rows + k * w, grey + (zebra.firstRow + static_cast<size_t>(k) * zebra.period) * w, w);
    return rows;
}

// Row k: the average of the rows next to zebra row k.
uint8_t* InterpolateZebraRows(const uint8_t* grey, const DnCImageInfo& info, const DnCZebraInfo& zebra, uint32_t n) {
    const size_t w = info.width;
    const int64_t h = info.height;
    uint8_t* rows = AllocImage(w * n);
    if (!rows) return nullptr;
    for (uint32_t k = 0; k < n; ++k) {
        const int64_t r = zebra.firstRow + static_cast<int64_t>(k) * zebra.period;
        int64_t above = r - 1, below = r + 1;
        if (r == 0) above = below;
        if (below >= h - 1) below = above;
        // Pages of one or two rows: stay on the page.
        above = std::min<int64_t>(std::max<int64_t>(above, 0), h - 1);
        below = std::min<int64_t>(std::max<int64_t>(below, 0), h - 1);
        const uint8_t* a = grey + above * w;
        const uint8_t* b = grey + below * w;
        uint8_t* d = rows + k * w;
        for (size_t x = 0; x < w; ++x) d[x] = static_cast<uint8_t>((a[x] + b[x]) >> 1);
    }
    return rows;
}

void SubtractClamp(uint8_t* first, const uint8_t* second, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) first[i] = first[i] > second[i] ? static_cast<uint8_t>(first[i] - second[i]) : 0;
}

void ApplyGammaRamp(uint8_t* image, size_t bytes, int32_t high, int32_t low, double gamma) {
    uint8_t table[256];
    BuildGammaRamp(table, high, low, gamma);
    for (size_t i = 0; i < bytes; ++i) image[i] = table[image[i]];
}

int32_t CountZeros(const uint8_t* p, ptrdiff_t step, int32_t from, int32_t to) {
    int32_t zeros = 0;
    for (int32_t k = from; k <= to; ++k) zeros += p[k * step] == 0;
    return zeros;
}

// A new image of the 3x3 cross median of every pixel; the outer ring stays 0.
uint8_t* MedianCross3x3(const uint8_t* image, int32_t w, int32_t rows) {
    GlobalImage median(AllocImage(static_cast<size_t>(w) * rows));
    if (!median.px) return nullptr;
    if (ippiFilterMedianCross_8u_C1R(image + w + 1, w, median.px + w + 1, w, IppiSize{w - 2, rows - 2},
                                     ippMskSize3x3) != ippStsNoErr)
        return nullptr;
    return median.Release();
}

// A new image of the rows resized linearly to the page height.
uint8_t* StretchRows(const uint8_t* image, int32_t w, int32_t rows, int32_t height) {
    GlobalImage stretched(AllocImage(static_cast<size_t>(w) * height));
    if (!stretched.px) return nullptr;
    if (ippiResize_8u_C1R(image, IppiSize{w, rows}, w, IppiRect{0, 0, w, rows}, stretched.px, w,
                          IppiSize{w, height}, 1.0, static_cast<double>(height) / static_cast<double>(rows),
                          IPPI_INTER_LINEAR) != ippStsNoErr)
        return nullptr;
    return stretched.Release();
}

}  // namespace

uint8_t* ColorToGray(const uint8_t* image, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                     DnCImageInfo* greyInfo) {
    const size_t w = info.width, inRow = (24 * w + 7) / 8;
    uint8_t* grey = AllocImage(w * info.height);
    if (!grey) return nullptr;
    for (size_t y = 0; y < info.height; ++y) {
        const uint8_t* s = image + y * inRow;
        uint8_t* d = grey + y * w;
        if (zebra.allChannels != 0) {
            for (size_t x = 0; x < w; ++x)
                d[x] = std::max(s[3 * x], std::max(s[3 * x + 1], s[3 * x + 2]));
        } else {
            for (size_t x = 0; x < w; ++x) d[x] = s[3 * x];
        }
    }
    *greyInfo = info;
    greyInfo->kind = kDnCImageKindGrey;
    greyInfo->bitsPerPixel = 8;
    greyInfo->reserved19 = 0;
    return grey;
}

void BuildGammaRamp(uint8_t table[256], int32_t high, int32_t low, double gamma) {
    std::memset(table, 0, 256);
    for (int32_t v = high; v <= 255; ++v) table[v] = 255;
    const int32_t m = high - low - 1;
    for (int32_t i = 1; i <= m; ++i) {
        const double v = std::pow((i * (255.0 / m)) / 255.0, 1.0 / gamma) * 255.0 + 0.5;
        table[low + i] = v >= 255.0 ? 255 : static_cast<uint8_t>(v);
    }
}

void CleanDetectionImage(uint8_t* b, uint8_t* s, int32_t w, int32_t n) {
    const size_t bytes = static_cast<size_t>(w) * n;
    std::memcpy(s, b, bytes);
    // Specks: a pixel goes dark when its neighbours along the row or the
    // column are dark.
    if (n > 8 && w > 8) {
        for (int32_t y = 4; y <= n - 5; ++y) {
            const uint8_t* p = b + static_cast<size_t>(y) * w;
            uint8_t* q = s + static_cast<size_t>(y) * w;
            for (int32_t x = 4; x <= w - 5; ++x) {
                const uint8_t* c = p + x;
                const bool dark = (c[-1] == 0 && c[1] == 0) || CountZeros(c, 1, -2, 4) >= 4 ||
                                  (c[-w] == 0 && c[w] == 0) || CountZeros(c, w, -2, 4) >= 4;
                q[x] = dark ? 0 : c[0];
            }
        }
    }
    // Gaps: dark on both sides in one of the four directions.
    if (n > 2 && w > 2) {
        for (int32_t y = 1; y <= n - 2; ++y) {
            const uint8_t* c = s + static_cast<size_t>(y) * w;
            const uint8_t* up = c - w;
            const uint8_t* down = c + w;
            uint8_t* d = b + static_cast<size_t>(y) * w;
            for (int32_t x = 1; x <= w - 2; ++x) {
                if ((up[x - 1] == 0 && down[x + 1] == 0) || (up[x] == 0 && down[x] == 0) ||
                    (up[x + 1] == 0 && down[x - 1] == 0) || (c[x - 1] == 0 && c[x + 1] == 0))
                    d[x] = 0;
            }
        }
    }
    // The four border columns on each side follow the columns next to them.
    if (w >= static_cast<int32_t>(kMinWidth)) {
        for (int32_t y = 0; y < n; ++y) {
            uint8_t* row = b + static_cast<size_t>(y) * w;
            if (CountZeros(row, 1, 4, 8) >= 3) std::memset(row, 0, 4);
            if (CountZeros(row, 1, w - 9, w - 5) >= 3) std::memset(row + w - 4, 0, 4);
        }
    }
}

uint8_t* BuildDetectionImage(const uint8_t* grey, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                             DnCImageInfo* outInfo) {
    const uint32_t n = ZebraRowCount(info, zebra);
    if (n < kMinZebraRows || info.width < kMinWidth) return nullptr;
    const int32_t w = static_cast<int32_t>(info.width);
    const size_t bytes = static_cast<size_t>(w) * n;

    GlobalImage zebraRows(ExtractZebraRows(grey, info, zebra, n));
    if (!zebraRows.px) return nullptr;
    GlobalImage diff(InterpolateZebraRows(grey, info, zebra, n));
    if (!diff.px) return nullptr;
    SubtractClamp(diff.px, zebraRows.px, bytes);
    ApplyGammaRamp(diff.px, bytes, 255, 21, 3.0);
    CleanDetectionImage(diff.px, zebraRows.px, w, static_cast<int32_t>(n));
    { GlobalImage done(zebraRows.Release()); }

    GlobalImage median(MedianCross3x3(diff.px, w, static_cast<int32_t>(n)));
    if (!median.px) return nullptr;
    { GlobalImage done(diff.Release()); }

    GlobalImage stretched(StretchRows(median.px, w, static_cast<int32_t>(n), static_cast<int32_t>(info.height)));
    if (!stretched.px) return nullptr;
    *outInfo = info;
    return stretched.Release();
}

}  // namespace dnc
