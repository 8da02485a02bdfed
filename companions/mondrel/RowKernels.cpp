// Loops are written over whole rows with no call or branch per pixel where
// the method allows it, so the compiler can vectorise them.
#include "companions/mondrel/RowKernels.h"

#include <algorithm>
#include <cstring>

namespace mondrel {
namespace rowkernels {

// The input must lie in 0 to 255, or the cast wraps; hence the clamp in FilterEmphasis.
inline int8_t ToSigned(int v) { return static_cast<int8_t>(v - 128); }
inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline void Order(int& a, int& b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    a = lo, b = hi;
}

}  // namespace rowkernels

void GammaRow(const uint8_t* source, const uint8_t* table, uint16_t* grey, int width) {
    for (int x = 0; x < width; ++x) grey[x] = table[source[x]];
}

// The index i runs on between reduced columns, so ends must ascend: with ends {1, 3}, column 1
// takes source pixels 2 and 3. A column with no source pixels stays 255.
void GammaReduceRow(const uint8_t* source, const uint8_t* table, const int* ends, int reduced, uint16_t* grey) {
    int i = 0;
    for (int j = 0; j < reduced; ++j) {
        int v = 255;
        for (; i <= ends[j]; ++i) v = std::min<int>(v, table[source[i]]);
        grey[j] = static_cast<uint16_t>(v);
    }
}

void MinMergeRow(uint8_t* acc, const uint8_t* source, int width) {
    for (int x = 0; x < width; ++x) acc[x] = std::min(acc[x], source[x]);
}

void CentreRow(const uint16_t* grey, int8_t* filtered, int width) {
    for (int x = 0; x < width; ++x) filtered[x] = rowkernels::ToSigned(grey[x]);
}

void HorizontalSums3(const uint16_t* g, uint16_t* sums, int width) {
    for (int x = 0; x < width; ++x) sums[x] = static_cast<uint16_t>(g[x - 1] + 2 * g[x] + g[x + 1]);
}

void HorizontalSums5(const uint16_t* g, uint16_t* sums, int width) {
    for (int x = 0; x < width; ++x) sums[x] = static_cast<uint16_t>(g[x - 2] + g[x - 1] + g[x] + g[x + 1] + g[x + 2]);
}

void FilterAverage3x3(const uint16_t* h0, const uint16_t* h1, const uint16_t* h2, int8_t* out, int width) {
    // Over rows from HorizontalSums3 the weights total 16, so the shift gives the weighted mean,
    // rounded down.
    for (int x = 0; x < width; ++x) out[x] = rowkernels::ToSigned((h0[x] + 2 * h1[x] + h2[x]) >> 4);
}

void FilterAverage3x5(const uint16_t* h0, const uint16_t* h1, const uint16_t* h2, int8_t* out, int width) {
    for (int x = 0; x < width; ++x) out[x] = rowkernels::ToSigned((h0[x] + h1[x] + h2[x]) >> 4);
}

void FilterEmphasis(const uint16_t* g0, const uint16_t* g1, const uint16_t* g2, int8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const int c = g1[x];
        const int n = g1[x - 1] + g1[x + 1] + g0[x] + g2[x];
        // Flat areas stay unchanged. With c = 100 and neighbours of 80, n = 320 and the result is
        // 140; with c = 200 and neighbours of 0 it would be 600, hence the clamp.
        out[x] = rowkernels::ToSigned(rowkernels::Clamp255(c + ((4 * c - n) >> 1)));
    }
}

void FilterMedian(const uint16_t* g0, const uint16_t* g1, const uint16_t* g2, int8_t* out, int width) {
    using rowkernels::Order;
    for (int x = 0; x < width; ++x) {
        int p0 = g0[x - 1], p1 = g0[x], p2 = g0[x + 1];
        int p3 = g1[x - 1], p4 = g1[x], p5 = g1[x + 1];
        int p6 = g2[x - 1], p7 = g2[x], p8 = g2[x + 1];
        // The median of nine by a fixed exchange network.
        Order(p1, p2), Order(p4, p5), Order(p7, p8), Order(p0, p1), Order(p3, p4), Order(p6, p7);
        // The order of the exchanges and of each pair matters, the lesser value going to the
        // first. At the end p4 holds the median, while the others need not be sorted.
        Order(p1, p2), Order(p4, p5), Order(p7, p8), Order(p0, p3), Order(p5, p8), Order(p4, p7);
        Order(p3, p6), Order(p1, p4), Order(p2, p5), Order(p4, p7), Order(p4, p2), Order(p6, p4);
        Order(p4, p2);
        out[x] = rowkernels::ToSigned(p4);
    }
}

void ThresholdDecide(const int8_t* s, int limit, uint8_t* mask, int width) {
    for (int x = 0; x < width; ++x) mask[x] = s[x] > limit ? 1 : 0;
}

void PatternDecide(const int8_t* s, const int* t8, uint8_t* mask, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8)
        for (int j = 0; j < 8; ++j) mask[x + j] = s[x + j] > t8[j] ? 1 : 0;
    // The tail starts at a multiple of eight, so its j starts at 0 too.
    for (int j = 0; x < width; ++x, ++j) mask[x] = s[x] > t8[j] ? 1 : 0;
}

void FormExtremes(const int8_t* s, uint8_t* max9, uint8_t* min5, uint8_t* scratchMax, uint8_t* scratchMin, int width) {
    // 3-wide extremes first (3 entries into each margin), then the 9-wide
    // maximum from three of them and the 5-wide minimum from two.
    const uint8_t* u = reinterpret_cast<const uint8_t*>(s);
    // Flipping the top bit turns value - 128 back into 0 to 255, so a zero margin byte counts as
    // 128. This pass reads s from -4 to width + 3.
    for (int x = -3; x < width + 3; ++x) {
        const uint8_t a = u[x - 1] ^ 0x80, b = u[x] ^ 0x80, c = u[x + 1] ^ 0x80;
        scratchMax[x] = std::max(std::max(a, b), c);
        scratchMin[x] = std::min(std::min(a, b), c);
    }
    for (int x = 0; x < width; ++x) {
        max9[x] = std::max(std::max(scratchMax[x - 3], scratchMax[x]), scratchMax[x + 3]);
        min5[x] = std::min(scratchMin[x - 1], scratchMin[x + 1]);
    }
}

void RowsMax(const uint8_t* const* rows, int count, uint8_t* out, int width) {
    // The first row seeds the result, so count must be at least 1; out must not overlap an input
    // row.
    std::memcpy(out, rows[0], static_cast<size_t>(width));
    for (int r = 1; r < count; ++r) {
        const uint8_t* __restrict p = rows[r];
        uint8_t* __restrict o = out;
        for (int x = 0; x < width; ++x) o[x] = std::max(o[x], p[x]);
    }
}

void RowsMin(const uint8_t* const* rows, int count, uint8_t* out, int width) {
    std::memcpy(out, rows[0], static_cast<size_t>(width));
    for (int r = 1; r < count; ++r) {
        const uint8_t* __restrict p = rows[r];
        uint8_t* __restrict o = out;
        for (int x = 0; x < width; ++x) o[x] = std::min(o[x], p[x]);
    }
}

void FormDecide(const int8_t* s, const uint8_t* wmax, const uint8_t* wmin, int flatLevel, int sensitivity,
                uint8_t* mask, int width) {
    const int offset = sensitivity >= 10 ? 5 : 0;
    for (int x = 0; x < width; ++x) {
        const int hi = wmax[x], lo = wmin[x];
        const int r = hi - lo;
        // In a window with contrast the threshold is the midpoint, less the offset: hi = 200, lo =
        // 60 and sensitivity 24 give 60 + 70 - 5 = 125.
        const int d = std::max(0, lo + (r >> 1) - offset);
        const int t = r <= sensitivity ? flatLevel : d;
        mask[x] = s[x] + 128 >= t ? 1 : 0;
    }
}

void PropagateExtremes(const int8_t* s, uint8_t* max3, uint8_t* min3, int width) {
    const uint8_t* u = reinterpret_cast<const uint8_t*>(s);
    for (int x = 0; x < width; ++x) {
        const uint8_t a = u[x - 1] ^ 0x80, b = u[x] ^ 0x80, c = u[x + 1] ^ 0x80;
        max3[x] = std::max(std::max(a, b), c);
        min3[x] = std::min(std::min(a, b), c);
    }
}

void PropagateDecide(const int8_t* s, const uint8_t* wmax, const uint8_t* wmin, const PropagateSettings& p,
                     uint8_t* running, uint8_t* mask, int width) {
    const int B = p.base;
    // L is the threshold of the pixel to the left, while running still holds that of the row
    // above, so the caller must fill running before the first row and keep it between rows.
    int L = B;
    for (int x = 0; x < width; ++x) {
        const int hi = wmax[x], lo = wmin[x];
        const int r = hi - lo, m = lo + r / 2;
        const int a = running[x];
        // With weight 4, m = 60, a = 100 and L = 128 the mixed form is (8 * 60 + 4 * 228) / 16 =
        // 87; a flat window leaves m out.
        int t = r <= p.contrast ? (a + L) / 2 : ((16 - 2 * p.weight) * m + p.weight * (a + L)) / 16;
        // Moves the threshold towards the base without passing it: 114 with base 128 and up 4
        // becomes 118.
        t = t <= B ? std::min(t + p.up, B) : std::max(t - p.down, B);
        t = rowkernels::Clamp255(t);
        running[x] = static_cast<uint8_t>(t);
        L = t;
        mask[x] = s[x] + 128 > t ? 1 : 0;
    }
}

void MinaveDecide(const int8_t* s, const int8_t* prev, int8_t* cur, uint8_t* mask, int width) {
    int left = 0;
    for (int x = 0; x < width; ++x) {
        // cur must not be the same row as prev, because prev[x - 1] is read after cur[x - 1] is
        // written.
        const int c = (16 * s[x] + 7 * left + prev[x - 1] + 5 * prev[x] + 3 * prev[x + 1]) >> 4;
        const bool white = c >= 0;
        // With s = 10 and no earlier errors, white leaves e = -117; an equal next pixel then gets
        // c = -42 and turns black.
        const int e = std::clamp(white ? c - 127 : c + 128, -128, 127);
        cur[x] = static_cast<int8_t>(e);
        left = e;
        mask[x] = white ? 1 : 0;
    }
}

void RandomDecide(const int8_t* s, const uint8_t* base8, uint32_t& state, uint8_t* mask, int width) {
    uint32_t g = state;
    for (int x = 0; x < width; ++x) {
        // A state of zero stays zero, so the seed must be non-zero for the thresholds to vary.
        g = RandomStep(g);
        const int t = base8[x & 7] + static_cast<int>(g & 63u);
        mask[x] = s[x] + 128 > t ? 1 : 0;
    }
    state = g;
}

void AdjustRow(int8_t* s, int b, int k, int width) {
    for (int x = 0; x < width; ++x) {
        const int s1 = std::clamp(s[x] + b, -128, 127);
        // Contrast moves the value away from zero, or towards it for a negative k, but not across:
        // s = 20 and b = 10 give 70 with k = 40 and 0 with k = -40.
        const int s2 = s1 >= 0 ? std::max(0, std::clamp(s1 + k, -128, 127)) : std::min(0, std::clamp(s1 - k, -128, 127));
        s[x] = static_cast<int8_t>(s2);
    }
}

void OutlineSums(const int8_t* s, uint16_t* sum5, int16_t* grad5, int width) {
    for (int x = 0; x < width; ++x) {
        const int a = s[x - 2] + 128, b = s[x - 1] + 128, c = s[x] + 128, d = s[x + 1] + 128, e = s[x + 2] + 128;
        sum5[x] = static_cast<uint16_t>(a + b + c + d + e);
        grad5[x] = static_cast<int16_t>(d + e - b - a);
    }
}

void OutlineApply(const uint16_t* const* sums, const int16_t* const* grads, int edgeLimit, const uint8_t* sharpened,
                  uint8_t* mask, int width) {
    const uint16_t *s0 = sums[0], *s1 = sums[1], *s3 = sums[3], *s4 = sums[4];
    const int16_t *g0 = grads[0], *g1 = grads[1], *g2 = grads[2], *g3 = grads[3], *g4 = grads[4];
    for (int x = 0; x < width; ++x) {
        // The middle row sums[2] is not read. Two rows of 200 against two of 100 give v = 2000 -
        // 1000 = 1000.
        const int v = s0[x] + s1[x] - s3[x] - s4[x];
        const int h = g0[x] + g1[x] + g2[x] + g3[x] + g4[x];
        const bool edge = std::max(std::abs(v), std::abs(h)) > edgeLimit;
        mask[x] = edge ? sharpened[x] : mask[x];
    }
}

void SharpenDecide(const int8_t* c, const int8_t* next, const int8_t* previous, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        // A centre of 130 among neighbours of 140 gives 650 - 560 = 90, so it is black although it
        // is above 128.
        const int v = 5 * (c[x] + 128) - (c[x - 1] + 128) - (c[x + 1] + 128) - (next[x] + 128) - (previous[x] + 128);
        out[x] = v > 128 ? 1 : 0;
    }
}

void PackMaskRow(const uint8_t* mask, uint8_t* bits, int width) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) {
        const uint8_t* p = mask + i * 8;
        // Shifted without a test, so a mask value must be exactly 0 or 1.
        bits[i] = static_cast<uint8_t>(p[0] << 7 | p[1] << 6 | p[2] << 5 | p[3] << 4 | p[4] << 3 | p[5] << 2 |
                                       p[6] << 1 | p[7]);
    }
    int tail = whole;
    if (width % 8) {
        unsigned b = 0;
        // Testing the width first keeps the loop from reading mask past it. Width 10 with a tail
        // of 1, 0 gives 10111111.
        for (int j = 0; j < 8; ++j) b = (b << 1) | (j >= width % 8 || mask[whole * 8 + j] ? 1u : 0u);
        bits[tail++] = static_cast<uint8_t>(b);
    }
    std::memset(bits + tail, 0xFF, 8);
}

void PackOutputRow(const uint8_t* bits, int first, uint8_t* out, int rowBytes) {
    const uint8_t* p = bits + first / 8;
    const int shift = first % 8;
    if (shift == 0) {
        std::memcpy(out, p, static_cast<size_t>(rowBytes));
        return;
    }
    // p[rowBytes] is read too, which can be one of the bytes of 1 bits PackMaskRow appends. With
    // first = 11 the copy starts in byte 1, shifted by 3.
    for (int i = 0; i < rowBytes; ++i)
        out[i] = static_cast<uint8_t>((p[i] << shift) | (p[i + 1] >> (8 - shift)));
}

}  // namespace mondrel
