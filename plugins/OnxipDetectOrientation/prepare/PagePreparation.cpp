#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"

#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Exact quotients of 32-bit sums by one window size: the quotient is the
// high word of the sum times ceil(2^64 / n), which equals the integer
// division for every 32-bit sum and size.
struct WindowDivisor {
    uint64_t magic = 0;
    uint32_t n = 1;
    void Set(uint32_t size) {
        n = size;
        magic = size > 1 ? UINT64_MAX / size + 1 : 0;
    }
    uint32_t Divide(uint32_t v) const {
#if defined(__SIZEOF_INT128__)
        return n == 1 ? v : static_cast<uint32_t>((static_cast<unsigned __int128>(magic) * v) >> 64);
#else
        return v / n;
#endif
    }
};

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
    // The window sums come from column sums over the window's rows, kept as
    // the window moves down, and their running sums along each row: the
    // same exact sums as integral images of the whole page, with memory of
    // a few rows. The running sums may wrap; every window sum fits.
    std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[4 * c + 2]);
    if (!sums) return -1;
    uint32_t* colS = sums.get();
    uint32_t* colQ = colS + c;
    uint32_t* runS = colQ + c;      // runS[x] = column sums 0..x
    uint32_t* runQ = runS + c + 1;  // the same of the squares
    std::fill(colS, colS + 2 * c, 0u);
    std::memset(out, 255, n);
    const double k1 = 1 - k, kk = k * k / 4096;
    auto addRow = [&](int32_t r, bool add) {
        const uint8_t* g = grey + static_cast<size_t>(r) * c;
        if (add)
            for (size_t x = 0; x < c; ++x) {
                colS[x] += g[x];
                colQ[x] += static_cast<uint32_t>(g[x]) * g[x];
            }
        else
            for (size_t x = 0; x < c; ++x) {
                colS[x] -= g[x];
                colQ[x] -= static_cast<uint32_t>(g[x]) * g[x];
            }
    };
    // Rows top+1..bottom of the window are in the column sums; the window
    // sizes of a row by its column span (1 to 31).
    int32_t inTop = 0, inBottom = 0;
    uint32_t divisorRows = 0;
    WindowDivisor divisors[32];
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t top = std::max(y - 16, 0), bottom = std::min(y + 15, rows - 1);
        while (inBottom < bottom) addRow(++inBottom, true);
        while (inTop < top) addRow(++inTop, false);
        if (bottom == top) continue;
        const uint8_t* g = grey + static_cast<size_t>(y) * c;
        // Only pixels below 200 can become ink: a row without one stays.
        uint8_t least = 255;
        for (size_t x = 0; x < c; ++x) least = std::min(least, g[x]);
        if (least >= 200) continue;
        uint32_t rs = 0, rq = 0;
        for (size_t x = 0; x < c; ++x) {
            rs += colS[x];
            rq += colQ[x];
            runS[x] = rs;
            runQ[x] = rq;
        }
        const uint32_t wrows = static_cast<uint32_t>(bottom - top);
        if (wrows != divisorRows) {
            for (uint32_t span = 1; span < 32; ++span) divisors[span].Set(span * wrows);
            divisorRows = wrows;
        }
        uint8_t* o = out + static_cast<size_t>(y) * c;
        auto pixel = [&](int32_t x) {
            const int32_t p = g[x];
            if (p >= 200) return;
            const int32_t left = std::max(x - 16, 0), right = std::min(x + 15, columns - 1);
            if (right == left) return;
            const WindowDivisor& n32 = divisors[right - left];
            const uint32_t sum = runS[right] - runS[left];
            const uint32_t sq = runQ[right] - runQ[left];
            const int64_t mean = n32.Divide(sum);
            const int64_t var = static_cast<int64_t>(n32.Divide(sq)) - mean * mean;
            const double t = p - k1 * static_cast<double>(mean);
            if (t < 0 || static_cast<double>(var) * static_cast<double>(mean * mean) * kk > t * t) o[x] = 0;
        };
        int32_t x = 0;
#if defined(__SSE2__)
        // The windows of 31 columns, four pixels a step: the window sums
        // (below 2^31) and their quotients are exact in double precision, and
        // the rule's products are formed in the same order.
        for (; x < std::min(16, columns); ++x) pixel(x);
        const __m128d n31 = _mm_set1_pd(static_cast<double>(31u * wrows)), vk1 = _mm_set1_pd(k1),
                      vkk = _mm_set1_pd(kk), zero = _mm_setzero_pd(), light = _mm_set1_pd(200.0);
        auto loadWords = [](const uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        for (; x + 4 <= columns - 15; x += 4) {
            if (g[x] >= 200 && g[x + 1] >= 200 && g[x + 2] >= 200 && g[x + 3] >= 200) continue;
            const __m128i sums4 = _mm_sub_epi32(loadWords(runS + x + 15), loadWords(runS + x - 16));
            const __m128i squares4 = _mm_sub_epi32(loadWords(runQ + x + 15), loadWords(runQ + x - 16));
            uint32_t four;
            std::memcpy(&four, g + x, sizeof four);
            const __m128i grey4 = _mm_unpacklo_epi16(
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)), _mm_setzero_si128()), _mm_setzero_si128());
            // Two pixels a half: the low lanes of the words given.
            auto inkOf = [&](__m128i sums2, __m128i squares2, __m128i grey2) {
                const __m128d sum = _mm_cvtepi32_pd(sums2), sq = _mm_cvtepi32_pd(squares2);
                const __m128d p = _mm_cvtepi32_pd(grey2);
                const __m128d mean = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_div_pd(sum, n31)));
                const __m128d meanSq = _mm_mul_pd(mean, mean);
                const __m128d var = _mm_sub_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_div_pd(sq, n31))), meanSq);
                const __m128d t = _mm_sub_pd(p, _mm_mul_pd(vk1, mean));
                const __m128d ink = _mm_and_pd(_mm_cmplt_pd(p, light),
                                               _mm_or_pd(_mm_cmplt_pd(t, zero),
                                                         _mm_cmpgt_pd(_mm_mul_pd(_mm_mul_pd(var, meanSq), vkk),
                                                                      _mm_mul_pd(t, t))));
                return _mm_movemask_pd(ink);
            };
            const int inkMask = inkOf(sums4, squares4, grey4) |
                                inkOf(_mm_shuffle_epi32(sums4, 0xEE), _mm_shuffle_epi32(squares4, 0xEE),
                                      _mm_shuffle_epi32(grey4, 0xEE))
                                    << 2;
            for (int i = 0; i < 4; ++i)
                if (inkMask & (1 << i)) o[x + i] = 0;
        }
#endif
        for (; x < columns; ++x) pixel(x);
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

namespace {

// The reduced grey page: the top-left pixel of every b x b block.
void DecimatePage(const uint8_t* page, size_t stride, int32_t b, int32_t rw, int32_t rh, uint8_t* reduced) {
    for (int32_t i = 0; i < rh; ++i) {
        const uint8_t* src = page + static_cast<size_t>(i) * static_cast<size_t>(b) * stride;
        uint8_t* dst = reduced + static_cast<size_t>(i) * static_cast<size_t>(rw);
        for (int32_t k = 0; k < rw; ++k) dst[k] = src[static_cast<size_t>(k) * static_cast<size_t>(b)];
    }
}

// The mean of the nine pixels d apart (d 1 or 2) about each pixel at least
// d from the border, from the page (rows stride bytes apart) into out (rows
// width bytes apart); the border pixels are copied. Pages of 2d rows or
// columns or fewer are copied as they are.
template <int32_t d>
void SmoothedCopy(const uint8_t* page, size_t stride, int32_t width, int32_t height, uint8_t* __restrict out) {
    const size_t w = static_cast<size_t>(width);
    constexpr size_t dd = d;
    const bool filtered = height > 2 * d && width > 2 * d;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = page + static_cast<size_t>(y) * stride;
        uint8_t* __restrict o = out + static_cast<size_t>(y) * w;
        if (!filtered || y < d || y >= height - d) {
            std::memcpy(o, src, w);
            continue;
        }
        const uint8_t* __restrict a = src - dd * stride;
        const uint8_t* __restrict b = src;
        const uint8_t* __restrict c = src + dd * stride;
        for (size_t x = 0; x < dd; ++x) {
            o[x] = src[x];
            o[w - 1 - x] = src[w - 1 - x];
        }
        for (size_t x = dd; x + dd < w; ++x) {
            const uint16_t sum = static_cast<uint16_t>(a[x - dd] + a[x] + a[x + dd] + b[x - dd] + b[x] + b[x + dd] +
                                                       c[x - dd] + c[x] + c[x + dd]);
            o[x] = static_cast<uint8_t>(sum / 9);
        }
    }
}

}  // namespace

int32_t prepare_reduced_pages(const uint8_t* page, int32_t width, int32_t height, int32_t resolution, int32_t stride,
                              ScratchBuffer<uint8_t>* smoothed, int32_t* noisy, int32_t* factor, uint8_t* reducedGrey,
                              uint8_t* reducedBw) {
    *noisy = 0;
    const int32_t b = reduction_factor(width, height, resolution);
    *factor = b;
    const int32_t rw = width / b, rh = height / b;
    const size_t n = static_cast<size_t>(rw) * static_cast<size_t>(rh);
    DecimatePage(page, static_cast<size_t>(stride), b, rw, rh, reducedGrey);
    if (binarize_local_contrast(rw, rh, reducedGrey, reducedBw, 0.1) != 0) return kNoMemory;
    float density = 0;
    measure_edge_density(rh, &density, reducedBw, rw);
    if (density > kNoisyDensity) {
        *noisy = 1;
        uint8_t* s = smoothed->Reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (!s) return kNoMemory;
        if (b == 4) SmoothedCopy<2>(page, static_cast<size_t>(stride), width, height, s);
        else SmoothedCopy<1>(page, static_cast<size_t>(stride), width, height, s);
        DecimatePage(s, static_cast<size_t>(width), b, rw, rh, reducedGrey);
        AutoBinarizeParams params;
        int32_t work[kWorkWords] = {};
        if (auto_binarize(reducedBw, rh, reducedGrey, rw, params, work) != 0) return kNoMemory;
        for (size_t i = 0; i < n; ++i) reducedBw[i] = static_cast<uint8_t>(256 - reducedBw[i]);
    }
    return 0;
}

int32_t prepare_page_for_recognition(uint8_t* page, uint8_t* packed, int32_t width, int32_t height,
                                     int32_t resolution, int32_t stride, int32_t* noisy, int32_t* factor,
                                     uint8_t** reducedGrey, uint8_t** reducedBw) {
    *noisy = 0;
    const int32_t b = reduction_factor(width, height, resolution);
    *factor = b;
    const size_t n = static_cast<size_t>(width / b) * static_cast<size_t>(height / b);
    *reducedGrey = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    *reducedBw = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!*reducedGrey || !*reducedBw) return kNoMemory;
    ScratchBuffer<uint8_t> smoothed;
    const int32_t rc =
        prepare_reduced_pages(page, width, height, resolution, stride, &smoothed, noisy, factor, *reducedGrey, *reducedBw);
    // The packed copy is the page as prepared, and a busy page is smoothed
    // in place.
    const size_t w = static_cast<size_t>(width), s = static_cast<size_t>(stride);
    if (*noisy && smoothed.data()) {
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(packed + y * w, smoothed.data() + y * w, w);
            std::memcpy(page + y * s, smoothed.data() + y * w, w);
        }
    } else {
        for (int32_t y = 0; y < height; ++y) std::memcpy(packed + y * w, page + y * s, w);
    }
    return rc;
}

}  // namespace orient
