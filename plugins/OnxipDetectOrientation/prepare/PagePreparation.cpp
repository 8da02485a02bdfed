#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"

#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

namespace {

// The bytes of four and of eight pixels by their ink bits (bit i set: pixel
// i is ink, 0; else 255).
struct LocalContrastBytes {
    uint32_t four[16];
    uint64_t eight[256];
    constexpr LocalContrastBytes() : four(), eight() {
        for (uint32_t m = 0; m < 256; ++m) {
            uint64_t v = 0;
            for (uint32_t i = 0; i < 8; ++i)
                if (!(m & (1u << i))) v |= uint64_t{0xFF} << (8 * i);
            eight[m] = v;
            if (m < 16) four[m] = static_cast<uint32_t>(v);
        }
    }
};
constexpr LocalContrastBytes kLocalContrastBytes;

// One row's pixels whose window spans 31 columns, from x on while x + step
// <= end; returns the first pixel not judged. The window sums of the row
// (below 2^31) are divided by a multiply: (sum + 1/2) times the rounded
// reciprocal of the window size n (at most 31 x 31) is within 2^-20 of the
// exact (sum + 1/2) / n, which is at least 1/(2n) from an integer, so its
// truncation is the integer quotient. The rule's products are formed in
// the same order as the scalar rule, all in double precision.
struct LocalContrastRow {
    const uint32_t* runS;
    const uint32_t* runQ;
    const uint8_t* g;
    uint8_t* o;
    double reciprocal, k1, kk;
};

#if defined(__SSE2__)
int32_t LocalContrastWideSse2(const LocalContrastRow& r, int32_t x, int32_t end) {
    const __m128d inv = _mm_set1_pd(r.reciprocal), half = _mm_set1_pd(0.5), vk1 = _mm_set1_pd(r.k1),
                  vkk = _mm_set1_pd(r.kk), zero = _mm_setzero_pd(), light = _mm_set1_pd(200.0);
    auto loadWords = [](const uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
    // Two pixels: the low lanes of the words given.
    auto inkOf = [&](__m128i sums2, __m128i squares2, __m128i grey2) {
        const __m128d sum = _mm_cvtepi32_pd(sums2), sq = _mm_cvtepi32_pd(squares2);
        const __m128d p = _mm_cvtepi32_pd(grey2);
        const __m128d mean = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(sum, half), inv)));
        const __m128d meanSq = _mm_mul_pd(mean, mean);
        const __m128d var = _mm_sub_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(sq, half), inv))), meanSq);
        const __m128d t = _mm_sub_pd(p, _mm_mul_pd(vk1, mean));
        const __m128d ink = _mm_and_pd(_mm_cmplt_pd(p, light),
                                       _mm_or_pd(_mm_cmplt_pd(t, zero),
                                                 _mm_cmpgt_pd(_mm_mul_pd(_mm_mul_pd(var, meanSq), vkk), _mm_mul_pd(t, t))));
        return _mm_movemask_pd(ink);
    };
    for (; x + 4 <= end; x += 4) {
        uint32_t four;
        std::memcpy(&four, r.g + x, sizeof four);
        // Four pixels of 200 or more stay background.
        if (r.g[x] >= 200 && r.g[x + 1] >= 200 && r.g[x + 2] >= 200 && r.g[x + 3] >= 200) {
            std::memcpy(r.o + x, &kLocalContrastBytes.four[0], 4);
            continue;
        }
        const __m128i sums4 = _mm_sub_epi32(loadWords(r.runS + x + 15), loadWords(r.runS + x - 16));
        const __m128i squares4 = _mm_sub_epi32(loadWords(r.runQ + x + 15), loadWords(r.runQ + x - 16));
        const __m128i grey4 = _mm_unpacklo_epi16(
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)), _mm_setzero_si128()), _mm_setzero_si128());
        const int inkMask = inkOf(sums4, squares4, grey4) |
                            inkOf(_mm_shuffle_epi32(sums4, 0xEE), _mm_shuffle_epi32(squares4, 0xEE),
                                  _mm_shuffle_epi32(grey4, 0xEE))
                                << 2;
        std::memcpy(r.o + x, &kLocalContrastBytes.four[inkMask], 4);
    }
    return x;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
#define ORIENT_LOCAL_CONTRAST_AVX2 1
// Four pixels of the rule (the constants of LocalContrastWideAvx2).
struct LocalContrastAvx2Constants {
    __m256d inv, half, k1, kk, zero, light;
};
__attribute__((target("avx2"))) inline int LocalContrastInkAvx2(const LocalContrastAvx2Constants& v, __m128i sums4,
                                                                __m128i squares4, __m128i grey4) {
    const __m256d sum = _mm256_cvtepi32_pd(sums4), sq = _mm256_cvtepi32_pd(squares4);
    const __m256d p = _mm256_cvtepi32_pd(grey4);
    const __m256d mean = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(sum, v.half), v.inv)));
    const __m256d meanSq = _mm256_mul_pd(mean, mean);
    const __m256d var =
        _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(sq, v.half), v.inv))), meanSq);
    const __m256d t = _mm256_sub_pd(p, _mm256_mul_pd(v.k1, mean));
    const __m256d ink = _mm256_and_pd(
        _mm256_cmp_pd(p, v.light, _CMP_LT_OQ),
        _mm256_or_pd(_mm256_cmp_pd(t, v.zero, _CMP_LT_OQ),
                     _mm256_cmp_pd(_mm256_mul_pd(_mm256_mul_pd(var, meanSq), v.kk), _mm256_mul_pd(t, t), _CMP_GT_OQ)));
    return _mm256_movemask_pd(ink);
}

// Eight pixels a step in two halves of four.
__attribute__((target("avx2"))) int32_t LocalContrastWideAvx2(const LocalContrastRow& r, int32_t x, int32_t end) {
    const LocalContrastAvx2Constants v{_mm256_set1_pd(r.reciprocal), _mm256_set1_pd(0.5), _mm256_set1_pd(r.k1),
                                       _mm256_set1_pd(r.kk), _mm256_setzero_pd(), _mm256_set1_pd(200.0)};
    const __m128i lightBytes = _mm_set1_epi8(static_cast<char>(200 - 128)), bias = _mm_set1_epi8(static_cast<char>(0x80));
    for (; x + 8 <= end; x += 8) {
        const __m128i grey8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.g + x));
        // Eight pixels of 200 or more stay background (signed compare of
        // the bytes moved down by 128).
        const __m128i dark = _mm_cmpgt_epi8(lightBytes, _mm_xor_si128(grey8, bias));
        if ((_mm_movemask_epi8(dark) & 0xFF) == 0) {
            std::memcpy(r.o + x, &kLocalContrastBytes.eight[0], 8);
            continue;
        }
        const __m256i sums8 = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.runS + x + 15)),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.runS + x - 16)));
        const __m256i squares8 = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.runQ + x + 15)),
                                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.runQ + x - 16)));
        const __m256i grey32 = _mm256_cvtepu8_epi32(grey8);
        const int inkMask = LocalContrastInkAvx2(v, _mm256_castsi256_si128(sums8), _mm256_castsi256_si128(squares8),
                                                 _mm256_castsi256_si128(grey32)) |
                            LocalContrastInkAvx2(v, _mm256_extracti128_si256(sums8, 1),
                                                 _mm256_extracti128_si256(squares8, 1),
                                                 _mm256_extracti128_si256(grey32, 1))
                                << 4;
        std::memcpy(r.o + x, &kLocalContrastBytes.eight[inkMask], 8);
    }
    return x;
}
#endif

// runS[x] = colS[0] + ... + colS[x] and the same of colQ (modulo 2^32),
// four words a step where SSE2 is there.
void LocalContrastRunningSums(const uint32_t* colS, const uint32_t* colQ, size_t c, uint32_t* runS, uint32_t* runQ) {
    size_t x = 0;
    uint32_t rs = 0, rq = 0;
#if defined(__SSE2__)
    __m128i carryS = _mm_setzero_si128(), carryQ = _mm_setzero_si128();
    auto scan = [](__m128i v, __m128i carry) {
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        return _mm_add_epi32(v, carry);
    };
    for (; x + 4 <= c; x += 4) {
        const __m128i s = scan(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colS + x)), carryS);
        const __m128i q = scan(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colQ + x)), carryQ);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(runS + x), s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(runQ + x), q);
        carryS = _mm_shuffle_epi32(s, 0xFF);
        carryQ = _mm_shuffle_epi32(q, 0xFF);
    }
    if (x > 0) {
        rs = runS[x - 1];
        rq = runQ[x - 1];
    }
#endif
    for (; x < c; ++x) {
        rs += colS[x];
        rq += colQ[x];
        runS[x] = rs;
        runQ[x] = rq;
    }
}

}  // namespace

int32_t binarize_local_contrast(int32_t columns, int32_t rows, const uint8_t* grey, uint8_t* out, double k) {
    if (columns <= 0 || rows <= 0) return 0;
    const size_t c = static_cast<size_t>(columns);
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
    // The window moving down one row: one row enters, one leaves.
    auto moveRow = [&](int32_t in, int32_t outRow) {
        const uint8_t* a = grey + static_cast<size_t>(in) * c;
        const uint8_t* b = grey + static_cast<size_t>(outRow) * c;
        for (size_t x = 0; x < c; ++x) {
            const uint32_t ai = a[x], bi = b[x];
            colS[x] += ai - bi;
            colQ[x] += ai * ai - bi * bi;
        }
    };
#if defined(ORIENT_LOCAL_CONTRAST_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    // Rows top+1..bottom of the window are in the column sums; the window
    // sizes of a row by its column span (1 to 31).
    int32_t inTop = 0, inBottom = 0;
    uint32_t divisorRows = 0;
    WindowDivisor divisors[32];
    // Every byte of a row is written once: a row that cannot hold ink is
    // background whole, the others pixel by pixel.
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t top = std::max(y - 16, 0), bottom = std::min(y + 15, rows - 1);
        while (inBottom < bottom && inTop < top) {
            moveRow(++inBottom, ++inTop);
        }
        while (inBottom < bottom) addRow(++inBottom, true);
        while (inTop < top) addRow(++inTop, false);
        uint8_t* o = out + static_cast<size_t>(y) * c;
        if (bottom == top) {
            std::memset(o, 255, c);
            continue;
        }
        const uint8_t* g = grey + static_cast<size_t>(y) * c;
        // Only pixels below 200 can become ink: a row without one stays.
        uint8_t least = 255;
        for (size_t x = 0; x < c; ++x) least = std::min(least, g[x]);
        if (least >= 200) {
            std::memset(o, 255, c);
            continue;
        }
        LocalContrastRunningSums(colS, colQ, c, runS, runQ);
        const uint32_t wrows = static_cast<uint32_t>(bottom - top);
        if (wrows != divisorRows) {
            for (uint32_t span = 1; span < 32; ++span) divisors[span].Set(span * wrows);
            divisorRows = wrows;
        }
        auto pixel = [&](int32_t x) {
            const int32_t p = g[x];
            o[x] = 255;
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
        // The pixels 16 or more from the left and 15 or more from the right
        // have windows of 31 columns.
        const int32_t wideEnd = columns - 15;
        for (; x < std::min(16, columns); ++x) pixel(x);
        if (x < wideEnd) {
            const LocalContrastRow r{runS, runQ, g, o, 1.0 / static_cast<double>(31u * wrows), k1, kk};
#if defined(ORIENT_LOCAL_CONTRAST_AVX2)
            if (avx2) x = LocalContrastWideAvx2(r, x, wideEnd);
#endif
#if defined(__SSE2__)
            x = LocalContrastWideSse2(r, x, wideEnd);
#endif
        }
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
        int32_t k = 0;
#if defined(__SSE2__)
        // A page at 300 dpi: the low byte of each 32-bit word, sixteen
        // pixels from 64 bytes a step.
        if (b == 4) {
            const __m128i low = _mm_set1_epi32(0xFF);
            for (; k + 16 <= rw; k += 16) {
                const __m128i* s = reinterpret_cast<const __m128i*>(src + static_cast<size_t>(k) * 4);
                const __m128i a = _mm_and_si128(_mm_loadu_si128(s), low), c = _mm_and_si128(_mm_loadu_si128(s + 1), low);
                const __m128i d = _mm_and_si128(_mm_loadu_si128(s + 2), low), e = _mm_and_si128(_mm_loadu_si128(s + 3), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                                 _mm_packus_epi16(_mm_packs_epi32(a, c), _mm_packs_epi32(d, e)));
            }
        }
#endif
        for (; k < rw; ++k) dst[k] = src[static_cast<size_t>(k) * static_cast<size_t>(b)];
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
