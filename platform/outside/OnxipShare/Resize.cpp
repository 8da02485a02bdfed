// Resizing of 8- and 24-bit images by separable interpolation: the column
// taps and weights of the destination row are computed once per call into
// the work buffer, each source row that a destination row needs is
// interpolated across once into a small ring of float rows, and every
// destination row blends its two (linear) or four (cubic) ring rows.
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Alignment of the work buffer's start and of each part inside it.
constexpr size_t kResizeAlign = 64;

// Rounds up to the next multiple of 64: 1 becomes 64, 64 stays, 65 becomes 128.
size_t Aligned(size_t bytes) { return (bytes + kResizeAlign - 1) / kResizeAlign * kResizeAlign; }

// The number of source pixels blended in each direction. 0 marks an unknown code, which the
// callers turn into kOnxipShareBadArgument.
int32_t Taps(int32_t interpolation) {
    switch (interpolation) {
    case kOnxipShareNearest: return 1;
    case kOnxipShareLinear: return 2;
    case kOnxipShareCubic: return 4;
    default: return 0;
    }
}

// Where the parts of the work buffer lie.
struct WorkLayout {
    size_t xIndex = 0;  // int32 [width x taps]: byte offsets of the source columns
    size_t xWeight = 0; // float [width x taps]
    size_t rows = 0;    // float [taps][width x channels]: the ring of interpolated source rows
    size_t total = 0;
};

// Both OnxipShareResizeWorkSize and Resize take their sizes from here, so a caller's buffer and
// its use agree. Offsets count from the aligned start. For 100 columns, 3 channels and linear
// taps: 200 offsets take 800 bytes, rounded to 832; the weights start at 832 and the ring at 1664;
// two rows of 1216 bytes and the slack bring the total to 4160.
WorkLayout Layout(int32_t dstWidth, int32_t channels, int32_t taps) {
    WorkLayout l;
    const size_t n = static_cast<size_t>(dstWidth) * static_cast<size_t>(taps);
    l.xIndex = 0;
    l.xWeight = Aligned(n * sizeof(int32_t));
    l.rows = l.xWeight + Aligned(n * sizeof(float));
    const size_t row = Aligned(static_cast<size_t>(dstWidth) * static_cast<size_t>(channels) * sizeof(float));
    // Nearest taps copy pixels straight from the source and get no ring.
    l.total = l.rows + (taps > 1 ? static_cast<size_t>(taps) * row : 0) + kResizeAlign;  // slack to align the start
    return l;
}

// Cubic convolution weight (a = -0.5) at distance t.
inline float ResizeCubicWeight(float t) {
    t = std::fabs(t);
    constexpr float a = -0.5f;
    // The curve is 1 at distance 0 and falls to 0 at 1 and 2, so a position exactly on a pixel
    // returns that pixel. Halfway between two pixels the four weights are -0.0625, 0.5625, 0.5625
    // and -0.0625, which sum to 1.
    if (t <= 1.0f) return ((a + 2.0f) * t - (a + 3.0f)) * t * t + 1.0f;
    if (t < 2.0f) return ((a * t - 5.0f * a) * t + 8.0f * a) * t - 4.0f * a;
    return 0.0f;
}

// The source taps (clamped into first..last) and their weights for one
// destination position.
void PositionTaps(double position, int32_t taps, int32_t first, int32_t last, int32_t* index, float* weight) {
    if (taps == 1) {
        // Adding 0.5 before floor rounds to the nearest pixel, ties going up: 2.5 takes pixel 3.
        index[0] = std::clamp(static_cast<int32_t>(std::floor(position + 0.5)), first, last);
        weight[0] = 1.0f;
        return;
    }
    const double base = std::floor(position);
    const auto f = static_cast<float>(position - base);
    // The clamp happens in double, before the conversion, so a far position cannot overflow the
    // integer. Two pixels of margin are enough for all four cubic taps to land on the edge: base
    // first - 2 gives first - 3 to first, each clamped to first.
    const auto i0 = static_cast<int32_t>(std::clamp(base, static_cast<double>(first) - 2.0,
                                                    static_cast<double>(last) + 2.0));
    if (taps == 2) {
        // Position 10.25 takes pixels 10 and 11 with weights 0.75 and 0.25. At an edge both taps
        // may name the same pixel, and since the weights sum to 1 its value comes out unchanged.
        index[0] = std::clamp(i0, first, last);
        index[1] = std::clamp(i0 + 1, first, last);
        weight[0] = 1.0f - f;
        weight[1] = f;
        return;
    }
    for (int32_t t = 0; t < 4; ++t) {
        index[t] = std::clamp(i0 - 1 + t, first, last);
        // The taps lie at i0 - 1 to i0 + 2, so their distances from the position are f + 1, f, f -
        // 1 and f - 2; the weight function drops the sign.
        weight[t] = ResizeCubicWeight(f - static_cast<float>(t - 1));
    }
}

// Interpolates one source row across into out (dstWidth x channels floats).
template <int C>
void InterpolateRow(const uint8_t* s, const int32_t* xIndex, const float* xWeight, int32_t taps, int32_t dstWidth,
                    float* out) {
    for (int32_t u = 0; u < dstWidth; ++u) {
        const int32_t* idx = xIndex + static_cast<ptrdiff_t>(u) * taps;
        const float* w = xWeight + static_cast<ptrdiff_t>(u) * taps;
        float acc[C] = {};
        for (int32_t t = 0; t < taps; ++t) {
            const uint8_t* p = s + idx[t];
            for (int c = 0; c < C; ++c) acc[c] += w[t] * static_cast<float>(p[c]);
        }
        // The sums stay unrounded floats. Cubic weights can take them below 0 or above 255, and
        // only BlendRows, after the vertical pass, limits them to a byte.
        for (int c = 0; c < C; ++c) out[u * C + c] = acc[c];
    }
}

// The byte step between consecutive destination columns' source pixels
// when it is the same for the whole row (nearest taps), else 0.
int32_t ResizeUniformStep(const int32_t* xIndex, int32_t width, int32_t pixelBytes) {
    // A single column has no step to measure; reporting the pixel size sends it down the plain
    // copy.
    if (width < 2) return pixelBytes;
    const int32_t step = xIndex[1] - xIndex[0];
    // Columns clamped to the region's edge repeat an offset, which breaks an otherwise even step
    // and leads to the pixel-by-pixel copy.
    for (int32_t i = 2; i < width; ++i)
        if (xIndex[i] - xIndex[i - 1] != step) return 0;
    return step;
}

// Every second pixel of s into d (n destination pixels): the halving that
// the nearest taps make of a 300 dpi page for 150 dpi.
void ResizeHalve8(const uint8_t* s, uint8_t* d, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    // 16 pixels from 32 source bytes; the last vector stops short of the
    // row's last pixel, so no load passes the bytes the row takes.
    const __m128i low = _mm_set1_epi16(0x00FF);
    // The strict comparison matters: at n = 16 a vector step would load byte 31 while the last
    // pixel taken is byte 30, so those 16 are left to the scalar loop. With n = 32 one vector step
    // runs.
    for (; i + 16 < n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i + 16));
        // The mask keeps the even bytes as 16-bit values of at most 255, so the saturating pack
        // narrows them without changing any.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; i < n; ++i) d[i] = s[2 * i];
}

#if defined(__SSE2__)
// Eight colour pixels from 48 source bytes per step, as ResizeHalve8.
__attribute__((target("ssse3"))) int32_t ResizeHalve24Ssse3(const uint8_t* s, uint8_t* d, int32_t n) {
    // The wanted pixels start at bytes 0, 6, 12 and so on to 42 of the 48. The one at byte 30
    // straddles two loads: its first two bytes are 14 and 15 of v1, its third is byte 0 of v2. A
    // mask entry of -1 yields zero, so OR joins the pieces into 24 output bytes, 16 in lo and 8 in
    // hi.
    const __m128i a0 = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i a1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 8, 9, 10, 14);
    const __m128i b1 = _mm_setr_epi8(15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, 0, 4, 5, 6, 10, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1);
    int32_t i = 0;
    // Stops before the row's last pixel, because the final load would read three bytes beyond it;
    // at least one pixel is left over.
    for (; i + 8 < n; i += 8) {
        const uint8_t* p = s + 6 * i;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i lo = _mm_or_si128(_mm_shuffle_epi8(v0, a0), _mm_shuffle_epi8(v1, a1));
        const __m128i hi = _mm_or_si128(_mm_shuffle_epi8(v1, b1), _mm_shuffle_epi8(v2, b2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i), lo);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * i + 16), hi);
    }
    // The count of pixels done, from which the caller's scalar loop goes on.
    return i;
}
#endif

void ResizeHalve24(const uint8_t* s, uint8_t* d, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    // SSSE3 goes beyond the SSE2 that the build guarantees here, so the processor is asked, once
    // per process. Without it i stays 0 and the loop below does the whole row.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) i = ResizeHalve24Ssse3(s, d, n);
#endif
    for (; i < n; ++i) {
        d[3 * i] = s[6 * i];
        d[3 * i + 1] = s[6 * i + 1];
        d[3 * i + 2] = s[6 * i + 2];
    }
}

// One destination row of nearest taps.
template <int C>
void ResizeNearestRow(const uint8_t* s, const int32_t* xIndex, int32_t width, int32_t step, uint8_t* d) {
    // Adjacent source pixels copy as one block. A factor of 0.5 without shift gives a step of 2 *
    // C and starts at column 1 (positions 0.5, 2.5, 4.5 round up to 1, 3, 5), so xIndex[0] has to
    // be added in each case.
    if (step == C) {
        std::memcpy(d, s + xIndex[0], static_cast<size_t>(width) * C);
    } else if (step == 2 * C) {
        if constexpr (C == 1)
            ResizeHalve8(s + xIndex[0], d, width);
        else
            ResizeHalve24(s + xIndex[0], d, width);
    } else {
        for (int32_t i = 0; i < width; ++i) std::memcpy(d + i * C, s + xIndex[i], C);
    }
}

// Blends the ring rows with the vertical weights into one destination row.
void BlendRows(const float* const* rows, const float* weight, int32_t taps, int32_t n, uint8_t* d) {
    if (taps == 2) {
        const float w0 = weight[0], w1 = weight[1];
        const float *r0 = rows[0], *r1 = rows[1];
        for (int32_t i = 0; i < n; ++i) {
            // Adding 0.5 makes the truncating cast round to nearest: 127.5 becomes 128. The clamp
            // comes before the cast, since converting a float outside the byte's range is
            // undefined; a cubic overshoot of 260 ends at 255.
            const float v = w0 * r0[i] + w1 * r1[i] + 0.5f;
            d[i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
        return;
    }
    const float w0 = weight[0], w1 = weight[1], w2 = weight[2], w3 = weight[3];
    const float *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    for (int32_t i = 0; i < n; ++i) {
        const float v = w0 * r0[i] + w1 * r1[i] + w2 * r2[i] + w3 * r3[i] + 0.5f;
        d[i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
}

template <int C>
int32_t Resize(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
               int32_t dstStep, OnxipShareRect dstRect, double xFactor, double yFactor, double xShift,
               double yShift, int32_t interpolation, void* work) {
    if (!src || !dst) return kOnxipShareNullPointer;
    const int32_t taps = Taps(interpolation);
    // Written as !(factor > 0.0) so that NaN is refused together with zero and negative factors.
    if (taps == 0 || !(xFactor > 0.0) || !(yFactor > 0.0) || !std::isfinite(xFactor) || !std::isfinite(yFactor) ||
        !std::isfinite(xShift) || !std::isfinite(yShift))
        return kOnxipShareBadArgument;
    // Comparing x with size minus width, rather than adding x and width, keeps the test free of
    // overflow. Both rectangles must start at non-negative coordinates.
    if (srcSize.width < 1 || srcSize.height < 1 || srcRect.width < 1 || srcRect.height < 1 || srcRect.x < 0 ||
        srcRect.y < 0 || srcRect.x > srcSize.width - srcRect.width || srcRect.y > srcSize.height - srcRect.height ||
        dstRect.width < 1 || dstRect.height < 1 || dstRect.x < 0 || dstRect.y < 0 ||
        srcStep < srcSize.width * C || dstStep < (dstRect.x + dstRect.width) * C)
        return kOnxipShareBadSize;

    const WorkLayout layout = Layout(dstRect.width, C, taps);
    void* own = nullptr;
    // A caller's buffer is taken at its word: it must have been sized for the same destination
    // width, channel count and interpolation. own stays null in that case.
    if (!work) {
        own = std::aligned_alloc(kResizeAlign, Aligned(layout.total));
        if (!own) return kOnxipShareNoMemory;
        work = own;
    }
    // Moves the start up by at most 63 bytes, which the slack in the layout's total covers.
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(work) + kResizeAlign - 1) / kResizeAlign * kResizeAlign);
    auto* xIndex = reinterpret_cast<int32_t*>(base + layout.xIndex);
    auto* xWeight = reinterpret_cast<float*>(base + layout.xWeight);

    const int32_t firstX = srcRect.x, lastX = srcRect.x + srcRect.width - 1;
    const int32_t firstY = srcRect.y, lastY = srcRect.y + srcRect.height - 1;
    for (int32_t i = 0; i < dstRect.width; ++i) {
        // Pixel centres lie at half positions. With factor 2 and no shift, column 5 maps to 5.5 /
        // 2 - 0.5 = 2.25. The column is counted from the destination's pixel (0, 0), so an image
        // resized in several rectangles with the same factors and shifts uses the same positions
        // as in one call.
        const double sx = (dstRect.x + i + 0.5 - xShift) / xFactor - 0.5;
        PositionTaps(sx, taps, firstX, lastX, xIndex + i * taps, xWeight + i * taps);
        // The taps become byte offsets only now, after clamping in pixels, so the row loops can
        // add them directly to a row pointer.
        for (int32_t t = 0; t < taps; ++t) xIndex[i * taps + t] *= C;
    }

    const int32_t n = dstRect.width * C;
    if (taps == 1) {
        const int32_t step = ResizeUniformStep(xIndex, dstRect.width, C);
        for (int32_t j = 0; j < dstRect.height; ++j) {
            const int32_t v = dstRect.y + j;
            int32_t sy;
            float w;
            PositionTaps((v + 0.5 - yShift) / yFactor - 0.5, 1, firstY, lastY, &sy, &w);
            const uint8_t* s = src + static_cast<ptrdiff_t>(sy) * srcStep;
            uint8_t* d = dst + static_cast<ptrdiff_t>(v) * dstStep + static_cast<ptrdiff_t>(dstRect.x) * C;
            ResizeNearestRow<C>(s, xIndex, dstRect.width, step, d);
        }
    } else {
        float* ring[4];
        // -1 marks an empty slot; source rows are never negative, so it cannot match one.
        int32_t ringRow[4] = {-1, -1, -1, -1};
        const size_t rowBytes = Aligned(static_cast<size_t>(n) * sizeof(float));
        for (int32_t t = 0; t < taps; ++t) ring[t] = reinterpret_cast<float*>(base + layout.rows + t * rowBytes);
        for (int32_t j = 0; j < dstRect.height; ++j) {
            const int32_t v = dstRect.y + j;
            int32_t sy[4];
            float wy[4];
            // The number of taps does not grow when shrinking. With a factor of 0.25, linear rows
            // 0 and 1 use source rows 1, 2 and 5, 6; the rows between are never read.
            PositionTaps((v + 0.5 - yShift) / yFactor - 0.5, taps, firstY, lastY, sy, wy);
            const float* rows[4];
            for (int32_t t = 0; t < taps; ++t) {
                // Consecutive source rows take distinct slots of the ring.
                const int32_t slot = sy[t] % taps;
                // With linear taps, rows 7 and 8 sit in slots 1 and 0. If the next destination row
                // needs 8 and 9, row 8 is reused and 9 replaces 7. One destination row's distinct
                // taps are consecutive, so none overwrites another; taps repeated at an edge share
                // a slot.
                if (ringRow[slot] != sy[t]) {
                    InterpolateRow<C>(src + static_cast<ptrdiff_t>(sy[t]) * srcStep, xIndex, xWeight, taps,
                                      dstRect.width, ring[slot]);
                    ringRow[slot] = sy[t];
                }
                // rows follows the order of the taps, not of the slots, so that each row meets its
                // own weight in BlendRows.
                rows[t] = ring[slot];
            }
            BlendRows(rows, wy, taps, n,
                      dst + static_cast<ptrdiff_t>(v) * dstStep + static_cast<ptrdiff_t>(dstRect.x) * C);
        }
    }
    // Frees only what this call allocated; for a caller's buffer own is null and free does
    // nothing.
    std::free(own);
    return kOnxipShareOk;
}

}  // namespace

// The source rectangle has no influence: the tables and the ring grow with the destination's width
// alone. The height is only checked, not used in the sum.
int32_t OnxipShareResizeWorkSize(OnxipShareRect, OnxipShareRect dstRect, int32_t channels, int32_t interpolation,
                                 int32_t* size) {
    if (!size) return kOnxipShareNullPointer;
    const int32_t taps = Taps(interpolation);
    if (taps == 0 || (channels != 1 && channels != 3)) return kOnxipShareBadArgument;
    if (dstRect.width < 1 || dstRect.height < 1) return kOnxipShareBadSize;
    const size_t total = Layout(dstRect.width, channels, taps).total;
    // The total is computed as size_t and refused if the 32-bit result could not hold it; *size is
    // then left unwritten.
    if (total > INT32_MAX) return kOnxipShareBadSize;
    *size = static_cast<int32_t>(total);
    return kOnxipShareOk;
}

int32_t OnxipShareResize8(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                          uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double xFactor, double yFactor,
                          double xShift, double yShift, int32_t interpolation, void* work) {
    // The template argument is both the channel count and the bytes per pixel, so it scales
    // offsets, row lengths and step checks alike.
    return Resize<1>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, xFactor, yFactor, xShift, yShift,
                     interpolation, work);
}

int32_t OnxipShareResize24(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                           uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double xFactor, double yFactor,
                           double xShift, double yShift, int32_t interpolation, void* work) {
    return Resize<3>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, xFactor, yFactor, xShift, yShift,
                     interpolation, work);
}
