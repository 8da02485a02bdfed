#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"

#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace orient {

namespace {

constexpr int32_t kNoMemory = 65535;
constexpr float kNoisyDensity = 0.144f;

// Counts the ink pixels of one cell entered from a non-ink left (h) or
// upper (v) neighbour.
void CellEdges(const uint8_t* image, int32_t columns, int32_t y0, int32_t y1, int32_t x0, int32_t x1, int64_t* h,
               int64_t* v) {
    int64_t hc = 0, vc = 0;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * static_cast<size_t>(columns);
        for (int32_t x = x0 + 1; x < x1; ++x) hc += (row[x] == 0) & (row[x - 1] != 0);
        if (y > y0) {
            const uint8_t* up = row - columns;
            for (int32_t x = x0; x < x1; ++x) vc += (row[x] == 0) & (up[x] != 0);
        }
    }
    *h = hc;
    *v = vc;
}

}  // namespace

int32_t reduction_factor(int32_t width, int32_t height, int32_t resolution) {
    const int32_t b = (std::min(width, height) + 749) / 750;
    return std::clamp(b, 1, resolution > 200 ? 4 : 3);
}

int32_t copy_and_decimate(int32_t rh, int32_t rw, const uint8_t* page, uint8_t* packed, int32_t width,
                          int32_t height, int32_t stride, uint8_t* reduced) {
    const size_t w = static_cast<size_t>(width), s = static_cast<size_t>(stride);
    for (int32_t y = 0; y < height; ++y) std::memcpy(packed + y * w, page + y * s, w);
    const int32_t step = rw > 0 ? width / rw : 1;
    for (int32_t i = 0; i < rh; ++i) {
        const uint8_t* src = page + static_cast<size_t>(i) * static_cast<size_t>(step) * s;
        uint8_t* dst = reduced + static_cast<size_t>(i) * static_cast<size_t>(rw);
        for (int32_t k = 0; k < rw; ++k) dst[k] = src[static_cast<size_t>(k) * static_cast<size_t>(step)];
    }
    return 0;
}

int32_t binarize_local_contrast(int32_t columns, int32_t rows, const uint8_t* grey, uint8_t* out, double k) {
    if (columns <= 0 || rows <= 0) return 0;
    const size_t c = static_cast<size_t>(columns), n = c * static_cast<size_t>(rows);
    // Integral images of p and p x p; they wrap, but every window sum fits.
    std::unique_ptr<uint32_t[]> S(new (std::nothrow) uint32_t[n]);
    std::unique_ptr<uint32_t[]> Q(new (std::nothrow) uint32_t[n]);
    if (!S || !Q) return -1;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* g = grey + y * c;
        uint32_t* s = S.get() + y * c;
        uint32_t* q = Q.get() + y * c;
        const uint32_t* su = y ? s - c : nullptr;
        const uint32_t* qu = y ? q - c : nullptr;
        uint32_t rs = 0, rq = 0;
        for (size_t x = 0; x < c; ++x) {
            rs += g[x];
            rq += static_cast<uint32_t>(g[x]) * g[x];
            s[x] = su ? su[x] + rs : rs;
            q[x] = qu ? qu[x] + rq : rq;
        }
    }
    std::memset(out, 255, n);
    const double k1 = 1 - k, kk = k * k / 4096;
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t top = std::max(y - 16, 0), bottom = std::min(y + 15, rows - 1);
        if (bottom == top) continue;
        const uint32_t* st = S.get() + static_cast<size_t>(top) * c;
        const uint32_t* sb = S.get() + static_cast<size_t>(bottom) * c;
        const uint32_t* qt = Q.get() + static_cast<size_t>(top) * c;
        const uint32_t* qb = Q.get() + static_cast<size_t>(bottom) * c;
        const uint8_t* g = grey + y * c;
        uint8_t* o = out + y * c;
        for (int32_t x = 0; x < columns; ++x) {
            const int32_t p = g[x];
            if (p >= 200) continue;
            const int32_t left = std::max(x - 16, 0), right = std::min(x + 15, columns - 1);
            if (right == left) continue;
            const uint32_t n32 = static_cast<uint32_t>((right - left) * (bottom - top));
            const uint32_t sum = sb[right] - st[right] - sb[left] + st[left];
            const uint32_t sq = qb[right] - qt[right] - qb[left] + qt[left];
            const int64_t mean = sum / n32;
            const int64_t var = static_cast<int64_t>(sq / n32) - mean * mean;
            const double t = p - k1 * static_cast<double>(mean);
            if (t < 0 || static_cast<double>(var) * static_cast<double>(mean * mean) * kk > t * t) o[x] = 0;
        }
    }
    return 0;
}

void measure_edge_density(int32_t rows, float* density, const uint8_t* image, int32_t columns) {
    const int32_t ch = rows / 7, cw = columns / 7;
    const float area = static_cast<float>(ch * cw);
    float total = 0;
    if (area > 0) {
        for (int32_t cy = 1; cy <= 5; ++cy)
            for (int32_t cx = 1; cx <= 5; ++cx) {
                int64_t h = 0, v = 0;
                CellEdges(image, columns, cy * ch, (cy + 1) * ch, cx * cw, (cx + 1) * cw, &h, &v);
                total += std::max(static_cast<float>(h) / area, static_cast<float>(v) / area);
            }
    }
    *density = total / 25;
}

void mean_filter_3x3(int32_t height, uint8_t* page, const uint8_t* packed, int32_t width, int32_t stride) {
    if (height <= 2 || width <= 2) return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* a = packed + (y - 1) * w;
        const uint8_t* b = a + w;
        const uint8_t* c = b + w;
        uint8_t* o = page + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (size_t x = 1; x + 1 < w; ++x) {
            const uint32_t sum = a[x - 1] + a[x] + a[x + 1] + b[x - 1] + b[x] + b[x + 1] + c[x - 1] + c[x] + c[x + 1];
            o[x] = static_cast<uint8_t>(sum / 9);
        }
    }
}

void mean_filter_spaced(const uint8_t* packed, uint8_t* page, int32_t width, int32_t height, int32_t stride) {
    if (height <= 4 || width <= 4) return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 2; y < height - 2; ++y) {
        const uint8_t* a = packed + (y - 2) * w;
        const uint8_t* b = a + 2 * w;
        const uint8_t* c = b + 2 * w;
        uint8_t* o = page + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (size_t x = 2; x + 2 < w; ++x) {
            const uint32_t sum = a[x - 2] + a[x] + a[x + 2] + b[x - 2] + b[x] + b[x + 2] + c[x - 2] + c[x] + c[x + 2];
            o[x] = static_cast<uint8_t>(sum / 9);
        }
    }
}

int32_t prepare_page_for_recognition(uint8_t* page, uint8_t* packed, int32_t width, int32_t height,
                                     int32_t resolution, int32_t stride, int32_t* noisy, int32_t* factor,
                                     uint8_t** reducedGrey, uint8_t** reducedBw) {
    *noisy = 0;
    const int32_t b = reduction_factor(width, height, resolution);
    *factor = b;
    const int32_t rw = width / b, rh = height / b;
    const size_t n = static_cast<size_t>(rw) * static_cast<size_t>(rh);
    *reducedGrey = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    *reducedBw = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!*reducedGrey || !*reducedBw) return kNoMemory;
    copy_and_decimate(rh, rw, page, packed, width, height, stride, *reducedGrey);
    // The integral images are the only allocation left: report their lack.
    if (binarize_local_contrast(rw, rh, *reducedGrey, *reducedBw, 0.1) != 0) return kNoMemory;
    float density = 0;
    measure_edge_density(rh, &density, *reducedBw, rw);
    if (density > kNoisyDensity) {
        *noisy = 1;
        if (b == 4) mean_filter_spaced(packed, page, width, height, stride);
        else mean_filter_3x3(height, page, packed, width, stride);
        copy_and_decimate(rh, rw, page, packed, width, height, stride, *reducedGrey);
        AutoBinarizeParams params;
        int32_t work[kWorkWords] = {};
        if (auto_binarize(*reducedBw, rh, *reducedGrey, rw, params, work) != 0) return kNoMemory;
        for (size_t i = 0; i < n; ++i) (*reducedBw)[i] = static_cast<uint8_t>(256 - (*reducedBw)[i]);
    }
    return 0;
}

}  // namespace orient
