// Pixel operations and neighbourhood filters: widening, kernel responses of
// 16-bit images, in-place replacement, median, binomial smoothing and
// sharpening. Each works a row at a time in loops the compiler vectorises;
// the median runs its sorting network over 16 pixels at a time (SSE2).
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <array>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Filters images row by row, after checking pointers, sizes and modes, and reports the outcome as
// a status code. Steps count bytes, not pixels. The neighbourhood filters read source pixels
// outside the given region, as far as the mask reaches past its anchor, so the caller must provide
// readable borders there. They also read earlier source rows again for later output rows, so
// source and destination must be separate. Work rows come from malloc, which is why this deleter
// calls free instead of the default delete[].
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The contents are uninitialised and the pointer is null when malloc fails, so callers test it
// before use. The row is freed on every return path.
template <typename T>
std::unique_ptr<T[], FreeDeleter> WorkRow(size_t count) {
    return std::unique_ptr<T[], FreeDeleter>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

bool BadRegion(int32_t width, int32_t height) { return width < 1 || height < 1; }

// Negative y reaches the rows above the base, which the filters use for their borders. The cast
// comes before the product so that large images do not overflow 32 bits: row 50000 at step 60000
// lies 3000000000 bytes in.
template <typename T>
const T* Row(const T* base, int32_t step, int32_t y) {
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(base) + static_cast<ptrdiff_t>(y) * step);
}

template <typename T>
T* Row(T* base, int32_t step, int32_t y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(base) + static_cast<ptrdiff_t>(y) * step);
}

// ---- Median: Batcher's odd-even merge sort over 32 inputs, keeping only the
// comparators between real inputs that can reach the median's position. The
// network is a compile-time table applied to 16 pixels at a time, so that
// the N values of a lane group stay in registers.

struct Comparator {
    uint8_t a, b;
};

// The steps in c must run in order, and only the first count entries are valid. The full network
// for 32 inputs has 191 comparators, so 256 places suffice.
struct MedianNet {
    std::array<Comparator, 256> c{};
    size_t count = 0;
};

// Builds the network for n inputs in two passes: list the sorting steps, then drop those that
// cannot affect place n / 2. n must not exceed 32.
constexpr MedianNet MakeMedianNet(int n) {
    MedianNet all;
    constexpr int N = 32;
    // p is the length of the sorted runs being merged and k the distance compared. The division
    // test keeps a pair inside one merged run of 2p: with p = 2 and k = 1, pair (1, 2) stays, but
    // (3, 4) goes because 3 / 4 and 4 / 4 differ. Places from n up count as larger than any input,
    // so a comparator that touches them would change nothing.
    for (int p = 1; p < N; p <<= 1)
        for (int k = p; k >= 1; k >>= 1)
            for (int j = k % p; j + k < N; j += 2 * k)
                for (int i = 0; i < std::min(k, N - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n)
                        all.c[all.count++] = {static_cast<uint8_t>(i + j), static_cast<uint8_t>(i + j + k)};
    std::array<bool, N> needed{};
    needed[static_cast<size_t>(n / 2)] = true;
    MedianNet kept;
    // Walks back from the output. A comparator matters only if a later step or the result uses one
    // of its two places, and then both of its inputs matter to the steps before it.
    for (size_t r = all.count; r-- > 0;) {
        const Comparator c = all.c[r];
        if (!needed[c.a] && !needed[c.b]) continue;
        needed[c.a] = needed[c.b] = true;
        kept.c[kept.count++] = c;
    }
    // The backward walk stored the steps last to first, so they are turned round to run in sorting
    // order.
    for (size_t i = 0; i < kept.count / 2; ++i) std::swap(kept.c[i], kept.c[kept.count - 1 - i]);
    return kept;
}

template <int N>
struct Net {
    static constexpr MedianNet value = MakeMedianNet(N);
};

#if defined(__SSE2__)
using Lanes = __m128i;
inline Lanes Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, Lanes v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Puts the smaller value of each lane in a and the larger in b. The minimum waits in lo because
// the maximum still needs the old a.
inline void Exchange(Lanes& a, Lanes& b) {
    const Lanes lo = _mm_min_epu8(a, b);
    b = _mm_max_epu8(a, b);
    a = lo;
}
#else
struct Lanes {
    uint8_t v[16];
};
inline Lanes Load(const uint8_t* p) {
    Lanes l;
    std::memcpy(l.v, p, 16);
    return l;
}
inline void Store(uint8_t* p, const Lanes& l) { std::memcpy(p, l.v, 16); }
inline void Exchange(Lanes& a, Lanes& b) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t lo = std::min(a.v[i], b.v[i]);
        b.v[i] = std::max(a.v[i], b.v[i]);
        a.v[i] = lo;
    }
}
#endif

// Unrolls the table into one exchange per step. The comma fold runs left to right, which keeps the
// order the network depends on.
template <int N, size_t... I>
inline void ApplyNet(Lanes* v, std::index_sequence<I...>) {
    (Exchange(v[Net<N>::value.c[I].a], v[Net<N>::value.c[I].b]), ...);
}

// Writes the median of N source rows, each already shifted to its mask position, for every x. The
// network settles only v[N / 2], so the other lanes are not in sorted order afterwards.
template <int N>
void MedianRow(const uint8_t* const* taps, int32_t width, uint8_t* d) {
    constexpr auto kSteps = std::make_index_sequence<Net<N>::value.count>{};
    int32_t x0 = 0;
    Lanes v[N];
    for (; x0 + 16 <= width; x0 += 16) {
        for (int t = 0; t < N; ++t) v[t] = Load(taps[t] + x0);
        ApplyNet<N>(v, kSteps);
        Store(d + x0, v[N / 2]);
    }
    // The last 1 to 15 pixels go through a padded block, so nothing is written past the row: width
    // 20 takes one full block and then 4 pixels. The unused lanes are computed as well but not
    // copied out.
    if (x0 < width) {
        const auto n = static_cast<size_t>(width - x0);
        uint8_t lane[16] = {};
        for (int t = 0; t < N; ++t) {
            std::memcpy(lane, taps[t] + x0, n);
            v[t] = Load(lane);
        }
        ApplyNet<N>(v, kSteps);
        Store(lane, v[N / 2]);
        std::memcpy(d + x0, lane, n);
    }
}

}  // namespace

int32_t OnxipShareWiden8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, int32_t width,
                             int32_t rows) {
    if (!src || !dst) return kOnxipShareNullPointer;
    // A 16-bit row needs two bytes per pixel, hence the factor on the destination step.
    if (BadRegion(width, rows) || srcStep < width || dstStep < 2 * width) return kOnxipShareBadSize;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = Row(src, srcStep, y);
        int16_t* d = Row(dst, dstStep, y);
        for (int32_t x = 0; x < width; ++x) d[x] = s[x];
    }
    return kOnxipShareOk;
}

// Sums kernel times source without flipping the kernel, then divides and saturates to 16 bits.
// With the kernel -1, 0, 1 and anchorX 1, the pixels 10, 50, 90 give 80 at the middle one.
int32_t OnxipShareFilter16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, int32_t width,
                           int32_t height, const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight,
                           int32_t anchorX, int32_t anchorY, int32_t divisor) {
    if (!src || !dst || !kernel) return kOnxipShareNullPointer;
    if (BadRegion(width, height) || dstStep < 2 * width) return kOnxipShareBadSize;
    if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth > 15 || kernelHeight > 15 || anchorX < 0 ||
        anchorY < 0 || anchorX >= kernelWidth || anchorY >= kernelHeight || divisor == 0)
        return kOnxipShareBadArgument;
    auto acc = WorkRow<int32_t>(static_cast<size_t>(width));
    if (!acc) return kOnxipShareNoMemory;
    int32_t* a = acc.get();
    for (int32_t y = 0; y < height; ++y) {
        std::fill_n(a, width, 0);
        for (int32_t j = 0; j < kernelHeight; ++j) {
            // The anchor's kernel cell falls on the output pixel. Row moves by bytes, while
            // subtracting anchorX from the typed pointer moves by whole pixels.
            const int16_t* s = Row(src, srcStep, y + j - anchorY) - anchorX;
            for (int32_t i = 0; i < kernelWidth; ++i) {
                const int32_t k = kernel[j * kernelWidth + i];
                // Zero weights add nothing, so sparse kernels skip a whole pass over the row.
                if (k == 0) continue;
                const int16_t* si = s + i;
                if (k >= INT16_MIN && k <= INT16_MAX) {
                    // 16 x 16-bit products, which the vectoriser widens in pairs.
                    const auto k16 = static_cast<int16_t>(k);
                    for (int32_t x = 0; x < width; ++x) a[x] += k16 * si[x];
                } else {
                    for (int32_t x = 0; x < width; ++x) a[x] += k * si[x];
                }
            }
        }
        int16_t* d = Row(dst, dstStep, y);
        if (divisor == 1) {
            for (int32_t x = 0; x < width; ++x) d[x] = static_cast<int16_t>(std::clamp(a[x], -32768, 32767));
        } else {
            // The clamp follows the division, so a sum of 40000 with divisor 2 gives 20000 and not
            // 16383. Integer division cuts toward zero: -7 / 2 gives -3.
            for (int32_t x = 0; x < width; ++x)
                d[x] = static_cast<int16_t>(std::clamp(a[x] / divisor, -32768, 32767));
        }
    }
    return kOnxipShareOk;
}

int32_t OnxipShareReplaceBelow8(uint8_t* image, int32_t step, int32_t width, int32_t height, int32_t value,
                                int32_t fill) {
    if (!image) return kOnxipShareNullPointer;
    if (BadRegion(width, height) || step < width) return kOnxipShareBadSize;
    // No unsigned pixel lies below 0, so there is nothing to replace.
    if (value <= 0) return kOnxipShareOk;
    const auto f = static_cast<uint8_t>(fill);
    const int32_t limit = std::min(value, 256);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = Row(image, step, y);
        // The limit itself stays: with value 100, a 99 becomes the fill and a 100 is kept. A value
        // above 255 replaces every pixel.
        for (int32_t x = 0; x < width; ++x) p[x] = p[x] < limit ? f : p[x];
    }
    return kOnxipShareOk;
}

int32_t OnxipShareMedian8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                          int32_t height, int32_t maskWidth, int32_t maskHeight, int32_t anchorX, int32_t anchorY) {
    if (!src || !dst) return kOnxipShareNullPointer;
    if (BadRegion(width, height) || dstStep < width) return kOnxipShareBadSize;
    // Only square masks of 3 or 5 are taken, which matches the two networks below and the 25
    // places in taps.
    if (maskWidth != maskHeight || (maskWidth != 3 && maskWidth != 5) || anchorX < 0 || anchorY < 0 ||
        anchorX >= maskWidth || anchorY >= maskHeight)
        return kOnxipShareBadArgument;
    const uint8_t* taps[25];
    const int n = maskWidth * maskHeight;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t j = 0; j < maskHeight; ++j)
            for (int32_t i = 0; i < maskWidth; ++i) taps[j * maskWidth + i] = Row(src, srcStep, y + j - anchorY) + i - anchorX;
        uint8_t* d = Row(dst, dstStep, y);
        if (n == 9)
            MedianRow<9>(taps, width, d);
        else
            MedianRow<25>(taps, width, d);
    }
    return kOnxipShareOk;
}

int32_t OnxipShareSmooth24(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                           int32_t height, int32_t maskCode) {
    if (!src || !dst) return kOnxipShareNullPointer;
    if (BadRegion(width, height) || dstStep < 3 * width) return kOnxipShareBadSize;
    if (maskCode != kOnxipShareMask3x3 && maskCode != kOnxipShareMask5x5) return kOnxipShareBadArgument;
    const int32_t r = maskCode == kOnxipShareMask5x5 ? 2 : 1;
    // Offsets count bytes, three per pixel, so a step of 3 stays in the same colour channel.
    const int32_t n = 3 * width, pad = 3 * r;
    // Vertical sums of the row's bytes and of r pixels on either side.
    auto column = WorkRow<uint16_t>(static_cast<size_t>(n + 2 * pad));
    if (!column) return kOnxipShareNoMemory;
    // t points past the left padding, so t[-pad] is valid. For width 10 and r = 2 the row has 30
    // bytes, pad is 6 and t runs from -6 to 35.
    uint16_t* t = column.get() + pad;
    for (int32_t y = 0; y < height; ++y) {
        if (r == 2) {
            const uint8_t *s0 = Row(src, srcStep, y - 2) - pad, *s1 = Row(src, srcStep, y - 1) - pad,
                          *s2 = Row(src, srcStep, y) - pad, *s3 = Row(src, srcStep, y + 1) - pad,
                          *s4 = Row(src, srcStep, y + 2) - pad;
            uint16_t* c = t - pad;
            // The weights 1, 4, 6, 4, 1 add up to 16, so a column sum is at most 4080 and fits 16
            // bits.
            for (int32_t x = 0; x < n + 2 * pad; ++x)
                c[x] = static_cast<uint16_t>(s0[x] + 4 * (s1[x] + s3[x]) + 6 * s2[x] + s4[x]);
            uint8_t* d = Row(dst, dstStep, y);
            // Both passes together weigh 256, and adding 128 rounds to nearest. A flat area of 200
            // gives column sums of 3200, then 51200 + 128, and shifts back to 200.
            for (int32_t x = 0; x < n; ++x)
                d[x] = static_cast<uint8_t>(
                    (t[x - 6] + 4 * (t[x - 3] + t[x + 3]) + 6 * t[x] + t[x + 6] + 128) >> 8);
        } else {
            const uint8_t *s0 = Row(src, srcStep, y - 1) - pad, *s1 = Row(src, srcStep, y) - pad,
                          *s2 = Row(src, srcStep, y + 1) - pad;
            uint16_t* c = t - pad;
            for (int32_t x = 0; x < n + 2 * pad; ++x) c[x] = static_cast<uint16_t>(s0[x] + 2 * s1[x] + s2[x]);
            uint8_t* d = Row(dst, dstStep, y);
            // The weights 1, 2, 1 in both directions add up to 16, hence the shift by 4 with 8 for
            // rounding.
            for (int32_t x = 0; x < n; ++x)
                d[x] = static_cast<uint8_t>((t[x - 3] + 2 * t[x] + t[x + 3] + 8) >> 4);
        }
    }
    return kOnxipShareOk;
}

namespace {

// The median of five values from min and max alone (branch-free, so the
// loop below vectorises).
inline uint8_t Median5(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) {
    // Dropping the smallest and largest of a to d leaves the middle two, which may come out in
    // either order: 1, 2, 3, 4 give lo = 3 and hi = 2.
    const uint8_t lo = std::max(std::min(a, b), std::min(c, d));
    const uint8_t hi = std::min(std::max(a, b), std::max(c, d));
    // The result is the median of lo, hi and e, ordered here first. With lo = 3, hi = 2 and e = 9
    // it is 3.
    return std::max(std::min(lo, hi), std::min(std::max(lo, hi), e));
}

}  // namespace

// Takes the median of each pixel and its four direct neighbours, leaving out the diagonals. The
// source needs one readable pixel on each side of the region, because x - 1 and x + 1 are read at
// the row ends too.
int32_t OnxipShareCrossMedian8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                               int32_t height) {
    if (!src || !dst) return kOnxipShareNullPointer;
    if (BadRegion(width, height) || dstStep < width) return kOnxipShareBadSize;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *a = Row(src, srcStep, y - 1), *b = Row(src, srcStep, y), *c = Row(src, srcStep, y + 1);
        uint8_t* d = Row(dst, dstStep, y);
        for (int32_t x = 0; x < width; ++x) d[x] = Median5(a[x], b[x - 1], b[x + 1], c[x], b[x]);
    }
    return kOnxipShareOk;
}
