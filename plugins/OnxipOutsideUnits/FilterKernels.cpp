#include "plugins/OnxipOutsideUnits/FilterKernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace outside_units {

int EmphasisAmount(int32_t emphasis) {
    switch (emphasis) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 6;
        case 4: return -1;
        case 5: return -2;
        case 6: return -3;
        case 7: return -4;
        default: return 0;
    }
}

namespace {

// Sums of three lines, column by column.
void ColumnSums(const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t n, uint16_t* sums) {
    for (size_t i = 0; i < n; ++i) sums[i] = static_cast<uint16_t>(a[i] + b[i] + c[i]);
}

// One output value: v + amount / 4 x (v - sum9 / 9), that is v + d / 36
// with d = (9 v - sum9) x amount, rounded half up: floor((d + 18) / 36).
// The floor of t / 36 is taken on a = t, or -t - 1 for a negative t (a
// with the sign bits flipped), as a x 7282 >> 18, which is exact for every
// a below 2^15; the result's bits are flipped back the same way.
inline int HalfUpThirtySixth(int d) {
    const int t = d + 18;
    const int sign = t < 0 ? -1 : 0;
    return (((t ^ sign) * 7282) >> 18) ^ sign;
}

inline uint8_t Emphasised(int v, int sum9, int amount) {
    const int d = (v * 9 - sum9) * amount;
    return static_cast<uint8_t>(std::clamp(v + HalfUpThirtySixth(d), 0, 255));
}

#if defined(__x86_64__) || defined(__i386__)
// Emphasised() for sixteen values a step, in 16-bit lanes with the same
// result: d + 18 fits 16 bits for amounts up to 14, and a x 7282 >> 18 is
// the high half of the 16-bit product shifted by 2. row[i] for i in
// [from, to), sixteen at a time; returns where the values left begin.
__attribute__((target("avx2"))) size_t Emphasised16(const uint8_t* here, const uint16_t* s, size_t c, size_t from,
                                                    size_t to, int amount, uint8_t* row) {
    const __m256i nine = _mm256_set1_epi16(9), gain = _mm256_set1_epi16(static_cast<int16_t>(amount));
    const __m256i ninth = _mm256_set1_epi16(7282), half = _mm256_set1_epi16(18);
    size_t i = from;
    for (; i + 16 <= to; i += 16) {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)));
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i - c)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + c)));
        const __m256i d = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(v, nine), sum), gain);
        const __m256i t = _mm256_add_epi16(d, half);
        const __m256i sign = _mm256_srai_epi16(t, 15);
        const __m256i a = _mm256_xor_si256(t, sign);
        const __m256i step = _mm256_xor_si256(_mm256_srai_epi16(_mm256_mulhi_epi16(a, ninth), 2), sign);
        const __m256i out = _mm256_add_epi16(v, step);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_packus_epi16(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1)));
    }
    return i;
}

// Edge extraction for sixteen values a step, with the same result as the
// plain form: e = |9 v - sum9| fits 16 bits, and 4 e / 9 is the high half
// of 4 e x 7282 (exact for every 4 e below 2^14); packing limits it to 255
// and 255 - x is x with its bits flipped.
__attribute__((target("avx2"))) size_t Edge16(const uint8_t* here, const uint16_t* s, size_t c, size_t from,
                                              size_t to, uint8_t* row) {
    const __m256i nine = _mm256_set1_epi16(9), ninth = _mm256_set1_epi16(7282);
    const __m128i ones = _mm_set1_epi8(-1);
    size_t i = from;
    for (; i + 16 <= to; i += 16) {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)));
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i - c)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + c)));
        const __m256i e = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(v, nine), sum));
        const __m256i q = _mm256_mulhi_epu16(_mm256_slli_epi16(e, 2), ninth);
        const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_xor_si128(packed, ones));
    }
    return i;
}
#endif

}  // namespace

namespace {

// Runs value(v, sum9) over every value of the channels x width x height image
// in place, sum9 being the sum of its 3 x 3 neighbourhood (edges repeated);
// run(here, sums, channels, from, to, row) may do a stretch of a line's inner
// values first and answers where the values left begin. False when the two
// work lines cannot be allocated.
template <typename Value, typename Run>
bool EachNeighbourhood(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels, Value value,
                       Run run) {
    if (width == 0 || height == 0) return true;
    const size_t n = static_cast<size_t>(width) * channels;
    // The original of the line above and of this line (the line below is
    // still unchanged in the image), and the column sums.
    std::unique_ptr<uint8_t[]> lines(new (std::nothrow) uint8_t[2 * n]);
    std::unique_ptr<uint16_t[]> sums(new (std::nothrow) uint16_t[n]);
    if (!lines || !sums) return false;
    uint8_t* above = lines.get();
    uint8_t* here = above + n;
    std::memcpy(here, data, n);
    std::memcpy(above, data, n);
    const size_t c = static_cast<size_t>(channels);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        const uint8_t* below = y + 1 < height ? row + stride : here;
        uint16_t* s = sums.get();
        ColumnSums(above, here, below, n, s);
        if (n <= c) {
            // One pixel a line: its neighbours are itself.
            for (size_t i = 0; i < n; ++i) row[i] = value(here[i], 3 * s[i]);
        } else {
            // The edge columns repeat themselves as their outer neighbour.
            for (size_t i = 0; i < c; ++i) row[i] = value(here[i], 2 * s[i] + s[i + c]);
            for (size_t i = run(here, s, c, c, n - c, row); i < n - c; ++i)
                row[i] = value(here[i], s[i - c] + s[i] + s[i + c]);
            for (size_t i = n - c; i < n; ++i) row[i] = value(here[i], s[i - c] + 2 * s[i]);
        }
        std::swap(above, here);
        if (y + 1 < height) std::memcpy(here, data + static_cast<size_t>(y + 1) * stride, n);
    }
    return true;
}

}  // namespace

bool UnsharpMask(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels, int amount) {
    if (amount == 0) return true;
#if defined(__x86_64__) || defined(__i386__)
    // The 16-bit lanes hold (9 v - sum) x amount + 18 for amounts up to 14.
    static const bool avx2Here = __builtin_cpu_supports("avx2");
    const bool avx2 = avx2Here && amount >= -14 && amount <= 14;
#endif
    return EachNeighbourhood(
        data, stride, width, height, channels, [amount](int v, int sum9) { return Emphasised(v, sum9, amount); },
        [&](const uint8_t* here, const uint16_t* s, size_t c, size_t from, size_t to, uint8_t* row) {
#if defined(__x86_64__) || defined(__i386__)
            if (avx2) return Emphasised16(here, s, c, from, to, amount, row);
#endif
            (void)here, (void)s, (void)c, (void)to, (void)row;
            return from;
        });
}

bool EdgeExtract(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    return EachNeighbourhood(
        data, stride, width, height, channels,
        [](int v, int sum9) { return static_cast<uint8_t>(255 - std::min(255, std::abs(9 * v - sum9) * 4 / 9)); },
        [&](const uint8_t* here, const uint16_t* s, size_t c, size_t from, size_t to, uint8_t* row) {
#if defined(__x86_64__) || defined(__i386__)
            if (avx2) return Edge16(here, s, c, from, to, row);
#endif
            (void)here, (void)s, (void)c, (void)to, (void)row;
            return from;
        });
}

namespace box_mean {

// A multiplier and shift that divide every rounded sum of a window of
// `area` values (0 .. 255 area + area / 2, below 2^16) by the area exactly:
// (n * mult) >> (16 + shift) == n / area, checked for every n. False when no
// 16-bit multiplier does.
bool Divider(uint32_t area, uint32_t* mult, int* shift) {
    const uint32_t top = 255 * area + area / 2;
    if (top >= 65536) return false;
    for (int s = 0; s < 16; ++s) {
        const uint64_t m = ((uint64_t{1} << (16 + s)) + area - 1) / area;
        if (m > 65535) break;
        bool exact = true;
        for (uint32_t n = 0; n <= top && exact; ++n) exact = ((n * m) >> (16 + s)) == n / area;
        if (exact) {
            *mult = static_cast<uint32_t>(m);
            *shift = s;
            return true;
        }
    }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
// col += come - gone over the line, sixteen 16-bit column sums at a time;
// returns where it stopped.
__attribute__((target("avx2"))) int StepColumns(const uint8_t* come, const uint8_t* gone, int w, uint16_t* col) {
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i c = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(come + x)));
        const __m256i g = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gone + x)));
        auto* p = reinterpret_cast<__m256i*>(col + x);
        _mm256_storeu_si256(p, _mm256_add_epi16(_mm256_loadu_si256(p), _mm256_sub_epi16(c, g)));
    }
    return x;
}

// The means of pixels from .. to - 1, whose windows lie inside the line
// (from >= r, to <= width - r), sixteen at a time; returns where it stopped.
__attribute__((target("avx2"))) int MeansInside(const uint16_t* col, int from, int to, int r, uint32_t area,
                                                uint32_t mult, int shift, uint8_t* out) {
    const __m256i half = _mm256_set1_epi16(static_cast<short>(area / 2));
    const __m256i m = _mm256_set1_epi16(static_cast<short>(mult));
    const __m128i s = _mm_cvtsi32_si128(shift);
    int x = from;
    for (; x + 16 <= to; x += 16) {
        const uint16_t* c = col + x - r;
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
        for (int k = 1; k <= 2 * r; ++k)
            sum = _mm256_add_epi16(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k)));
        const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(sum, half), m), s);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

// BoxMean with 16-bit column sums, for windows of up to 15 x 15 values.
bool Vector(const uint8_t* src, size_t srcStride, int w, int h, int r, uint32_t mult, int shift, uint8_t* dst,
            size_t dstStride) {
    std::unique_ptr<uint16_t[]> columns(new (std::nothrow) uint16_t[w]);
    if (!columns) return false;
    uint16_t* col = columns.get();
    const uint32_t area = static_cast<uint32_t>((2 * r + 1) * (2 * r + 1));
    const auto line = [&](int y) { return src + static_cast<size_t>(std::clamp(y, 0, h - 1)) * srcStride; };
    std::fill(col, col + w, uint16_t{0});
    for (int k = -r; k <= r; ++k) {
        const uint8_t* p = line(k);
        for (int x = 0; x < w; ++x) col[x] = static_cast<uint16_t>(col[x] + p[x]);
    }
    const auto at = [&](int x) {
        uint32_t sum = 0;
        for (int k = -r; k <= r; ++k) sum += col[std::clamp(x + k, 0, w - 1)];
        return static_cast<uint8_t>((sum + area / 2) / area);
    };
    const int inside0 = std::min(r, w), inside1 = std::max(inside0, w - r);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        for (int x = 0; x < inside0; ++x) out[x] = at(x);
        for (int x = MeansInside(col, inside0, inside1, r, area, mult, shift, out); x < w; ++x) out[x] = at(x);
        if (y + 1 < h) {
            const uint8_t* gone = line(y - r);
            const uint8_t* come = line(y + r + 1);
            for (int x = StepColumns(come, gone, w, col); x < w; ++x)
                col[x] = static_cast<uint16_t>(col[x] + come[x] - gone[x]);
        }
    }
    return true;
}
#endif

}  // namespace box_mean

bool BoxMean(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint32_t size, uint8_t* dst,
             size_t dstStride) {
    if (width == 0 || height == 0) return true;
    const int r = static_cast<int>(size / 2);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
#if defined(__x86_64__) || defined(__i386__)
    // Windows of up to 15 x 15 values by vectors, with the same rounded means.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    uint32_t mult = 0;
    int shift = 0;
    if (avx2 && r <= 7 && box_mean::Divider(static_cast<uint32_t>((2 * r + 1) * (2 * r + 1)), &mult, &shift))
        return box_mean::Vector(src, srcStride, w, h, r, mult, shift, dst, dstStride);
#endif
    std::unique_ptr<uint32_t[]> columns(new (std::nothrow) uint32_t[width]);
    if (!columns) return false;
    uint32_t* col = columns.get();
    const auto line = [&](int y) { return src + static_cast<size_t>(std::clamp(y, 0, h - 1)) * srcStride; };
    std::fill(col, col + width, 0u);
    for (int k = -r; k <= r; ++k) {
        const uint8_t* p = line(k);
        for (int x = 0; x < w; ++x) col[x] += p[x];
    }
    const uint32_t area = static_cast<uint32_t>((2 * r + 1) * (2 * r + 1));
    // The rounded mean of every sum a window can hold, looked up instead of
    // divided for each value.
    std::unique_ptr<uint8_t[]> means(new (std::nothrow) uint8_t[255 * area + 1]);
    if (!means) return false;
    for (uint32_t sum = 0; sum <= 255 * area; ++sum) means[sum] = static_cast<uint8_t>((sum + area / 2) / area);
    const uint8_t* const mean = means.get();
    for (int y = 0; y < h; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        uint32_t sum = 0;
        for (int k = -r; k <= r; ++k) sum += col[std::clamp(k, 0, w - 1)];
        // Windows that reach past the left or right edge repeat the edge
        // column; those in between slide without a test.
        const int lead = std::min(r, w), inner = std::max(lead, w - r - 1);
        int x = 0;
        for (; x < lead; ++x) {
            out[x] = mean[sum];
            sum += col[std::min(x + r + 1, w - 1)] - col[std::max(x - r, 0)];
        }
        for (; x < inner; ++x) {
            out[x] = mean[sum];
            sum += col[x + r + 1] - col[x - r];
        }
        for (; x < w; ++x) {
            out[x] = mean[sum];
            sum += col[std::min(x + r + 1, w - 1)] - col[std::max(x - r, 0)];
        }
        if (y + 1 < h) {
            const uint8_t* gone = line(y - r);
            const uint8_t* come = line(y + r + 1);
            for (int x = 0; x < w; ++x) col[x] += come[x] - gone[x];
        }
    }
    return true;
}

int PaperWhite(const uint64_t histogram[256]) {
    int white = 0;
    uint64_t most = 0;
    for (int i = 128; i < 256; ++i)
        if (histogram[i] > most) {
            most = histogram[i];
            white = i;
        }
    return white;
}

bool ShowsPaper(const uint64_t histogram[256], int paperWhite) {
    uint64_t total = 0, paper = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        if (i >= paperWhite - 8 && i <= paperWhite + 8) paper += histogram[i];
    }
    return paperWhite > 0 && paper * 4 >= total;
}

void BuildWhiteLevelTable(int paperWhite, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = paperWhite <= 0 ? static_cast<uint8_t>(i)
                                   : static_cast<uint8_t>(std::min(255, (i * 255 + paperWhite / 2) / paperWhite));
}

void ClearPaperBesideStrokes(const uint8_t* grey, size_t greyStride, const uint8_t* mean, size_t meanStride,
                             uint32_t width, uint32_t height, int margin, uint8_t* bits, size_t bitsStride) {
    const int m = std::clamp(margin, 0, 255);
    const uint32_t whole = width / 8, rest = width % 8;
    // The paper bits of n <= 8 pixels, the first the highest of n.
    const auto paper = [m](const uint8_t* g, const uint8_t* a, uint32_t n) {
        uint32_t p = 0;
        for (uint32_t k = 0; k < n; ++k) p = p << 1 | (g[k] > a[k] + m ? 1u : 0u);
        return p;
    };
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* g = grey + static_cast<size_t>(y) * greyStride;
        const uint8_t* a = mean + static_cast<size_t>(y) * meanStride;
        uint8_t* out = bits + static_cast<size_t>(y) * bitsStride;
        for (uint32_t b = 0; b < whole; ++b)
            if (out[b] != 0xFF) out[b] = static_cast<uint8_t>(out[b] | paper(g + 8 * b, a + 8 * b, 8));
        if (rest) out[whole] = static_cast<uint8_t>(out[whole] | paper(g + 8 * whole, a + 8 * whole, rest) << (8 - rest));
    }
}

bool KeepThinStrokes(const uint8_t* grey, size_t greyStride, const uint8_t* mean, size_t meanStride, uint32_t width,
                     uint32_t height, int margin, uint32_t minRun, uint8_t* bits, size_t bitsStride) {
    if (width == 0 || height == 0) return true;
    const int m = std::clamp(margin, 0, 255);
    const uint32_t run = std::clamp<uint32_t>(minRun, 1, 254);
    // Per pixel of the line: dark or not; per column: the dark run ending on
    // this line (saturating, past run it only has to stay past it).
    std::vector<uint8_t> dark, down;
    try {
        dark.assign(width + 8, 0);
        down.assign(width, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto black = [&](uint32_t x, uint32_t y) {
        bits[static_cast<size_t>(y) * bitsStride + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
    };
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* g = grey + static_cast<size_t>(y) * greyStride;
        const uint8_t* a = mean + static_cast<size_t>(y) * meanStride;
        uint8_t* d = dark.data();
        uint8_t* dn = down.data();
        for (uint32_t x = 0; x < width; ++x) {
            const int v = g[x], avg = a[x];
            d[x] = static_cast<uint8_t>(2 * v <= avg && v + m < avg);
        }
        for (uint32_t x = 0; x < width; ++x) dn[x] = static_cast<uint8_t>(d[x] ? dn[x] + (dn[x] < 255) : 0);
        // The dark pixels, eight at a time past the paper.
        uint32_t along = 0;
        for (uint32_t x = 0; x < width;) {
            if (x + 8 <= width) {
                uint64_t eight;
                std::memcpy(&eight, d + x, 8);
                if (eight == 0) {
                    along = 0;
                    x += 8;
                    continue;
                }
            }
            if (!d[x]) {
                along = 0;
                ++x;
                continue;
            }
            // A run along the line: its first pixels once it is long
            // enough, each later one as it comes; the same down the column.
            if (++along == run) {
                for (uint32_t k = x + 1 - run; k <= x; ++k) black(k, y);
            } else if (along > run) {
                black(x, y);
            }
            if (dn[x] == run) {
                for (uint32_t k = y + 1 - run; k <= y; ++k) black(x, k);
            } else if (dn[x] > run) {
                black(x, y);
            }
            ++x;
        }
    }
    return true;
}

}  // namespace outside_units
