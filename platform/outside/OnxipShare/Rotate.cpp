// Rotation of 8- and 24-bit images by an angle, by inverse mapping: every
// destination row is a straight line through the source, clipped once to
// the source region, so the inner loop runs without bounds tests; linear
// interpolation works in 7-bit fixed point, in SIMD groups where it can:
// at deskew angles eight destination pixels at a time read consecutive
// source pixels of one or two rows with straight loads; elsewhere each
// pixel's neighbours are gathered.
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The source position of destination column u on the current row.
struct Line {
    double x0, y0;  // at u = 0
    double dx, dy;  // per column
    double X(int32_t u) const { return x0 + dx * u; }
    double Y(int32_t u) const { return y0 + dy * u; }
};

// Narrows [lo, hi] to the columns whose source position lies inside the
// region [x0, x1] x [y0, y1]; false when none does.
bool ClipLine(const Line& l, double x0, double x1, double y0, double y1, int32_t& lo, int32_t& hi) {
    double a = lo, b = hi;
    const auto clip = [&](double start, double step, double low, double high) {
        if (std::fabs(step) < 1e-12) {
            if (start < low || start > high) b = a - 1;
            return;
        }
        double t0 = (low - start) / step, t1 = (high - start) / step;
        if (t0 > t1) std::swap(t0, t1);
        a = std::max(a, std::floor(t0) - 1);
        b = std::min(b, std::ceil(t1) + 1);
    };
    clip(l.x0, l.dx, x0, x1);
    clip(l.y0, l.dy, y0, y1);
    if (a > b) return false;
    lo = static_cast<int32_t>(a);
    hi = static_cast<int32_t>(b);
    // The estimate is a column wide on each side; settle the ends exactly.
    const auto inside = [&](int32_t u) {
        const double x = l.X(u), y = l.Y(u);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    while (lo <= hi && !inside(lo)) ++lo;
    while (hi >= lo && !inside(hi)) --hi;
    return lo <= hi;
}

inline float CubicWeight(float t) {
    t = std::fabs(t);
    constexpr float a = -0.5f;
    if (t <= 1.0f) return ((a + 2.0f) * t - (a + 3.0f)) * t * t + 1.0f;
    if (t < 2.0f) return ((a * t - 5.0f * a) * t + 8.0f * a) * t - 4.0f * a;
    return 0.0f;
}

template <int C>
void RotateRowNearest(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMax,
                      int32_t yMax, uint8_t* d) {
    for (int32_t u = lo; u <= hi; ++u) {
        const int32_t ix = std::min(static_cast<int32_t>(l.X(u) + 0.5), xMax);
        const int32_t iy = std::min(static_cast<int32_t>(l.Y(u) + 0.5), yMax);
        const uint8_t* p = src + iy * step + ix * C;
        for (int c = 0; c < C; ++c) d[u * C + c] = p[c];
    }
}

// Linear interpolation in fixed point with weights in 1/128 (0..128): a
// neighbour pair blends as 128 a + (b - a) w, which fits 16 bits, and the
// two rows as (top (128 - w) + bottom w + 8192) >> 14. The SIMD groups
// below compute exactly the same values.
inline uint8_t Blend(int32_t a, int32_t b, int32_t c, int32_t d, int32_t wx, int32_t wy) {
    const int32_t top = (a << 7) + (b - a) * wx;
    const int32_t bottom = (c << 7) + (d - c) * wx;
    return static_cast<uint8_t>((top * (128 - wy) + bottom * wy + 8192) >> 14);
}

// Position in 32.32 fixed point and its fraction in 1/128, rounded (128
// blends wholly into the next pixel, which still fits the 16-bit lanes).
inline int32_t Whole(int64_t f) { return static_cast<int32_t>(f >> 32); }
inline int32_t Weight(int64_t f) { return static_cast<int32_t>(((f >> 24) & 255) + 1) >> 1; }

#if defined(__SSE2__)
// Blends four colour pixels given as 4-byte words (three channels and one
// byte that is not used) of their top-left (A), top-right (B), bottom-left
// (C) and bottom-right (D) neighbours, in 16-bit lanes; gives the four
// results as 4-byte words.
inline __m128i BlendGroup24(__m128i A, __m128i B, __m128i C, __m128i D, const int32_t wx[4], const int32_t wy[4]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i result[2];
    for (int h = 0; h < 2; ++h) {
        // Pixels 2h and 2h + 1, four lanes each.
        const auto widen = [&](__m128i v) { return h == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero); };
        const auto w0 = static_cast<int16_t>(wx[2 * h]), w1 = static_cast<int16_t>(wx[2 * h + 1]);
        const __m128i W = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
        const __m128i a16 = widen(A), c16 = widen(C);
        const __m128i top = _mm_add_epi16(_mm_slli_epi16(a16, 7), _mm_mullo_epi16(_mm_sub_epi16(widen(B), a16), W));
        const __m128i bottom = _mm_add_epi16(_mm_slli_epi16(c16, 7), _mm_mullo_epi16(_mm_sub_epi16(widen(D), c16), W));
        const auto v0 = static_cast<int16_t>(wy[2 * h]), v1 = static_cast<int16_t>(wy[2 * h + 1]);
        const auto u0 = static_cast<int16_t>(128 - v0), u1 = static_cast<int16_t>(128 - v1);
        const __m128i V0 = _mm_set_epi16(v0, u0, v0, u0, v0, u0, v0, u0);
        const __m128i V1 = _mm_set_epi16(v1, u1, v1, u1, v1, u1, v1, u1);
        const __m128i round = _mm_set1_epi32(8192);
        const __m128i r0 =
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), V0), round), 14);
        const __m128i r1 =
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), V1), round), 14);
        result[h] = _mm_packs_epi32(r0, r1);
    }
    return _mm_packus_epi16(result[0], result[1]);
}

// Four colour pixels anywhere: each source pixel pair is read as two 4-byte
// words (the byte beyond the right neighbour is kept inside the image by the
// caller), and each result is written as a 4-byte word, spilling one byte
// into the next pixel, which is written after it.
inline void LinearGroup24(const uint8_t* const p[4], ptrdiff_t step, const int32_t wx[4], const int32_t wy[4],
                          uint8_t* out) {
    uint32_t a[4], b[4], c[4], d[4];
    for (int k = 0; k < 4; ++k) {
        std::memcpy(&a[k], p[k], 4);
        std::memcpy(&b[k], p[k] + 3, 4);
        std::memcpy(&c[k], p[k] + step, 4);
        std::memcpy(&d[k], p[k] + step + 3, 4);
    }
    const auto load = [](const uint32_t* v) {
        return _mm_set_epi32(static_cast<int32_t>(v[3]), static_cast<int32_t>(v[2]), static_cast<int32_t>(v[1]),
                             static_cast<int32_t>(v[0]));
    };
    __m128i bytes = BlendGroup24(load(a), load(b), load(c), load(d), wx, wy);
    for (int k = 0; k < 4; ++k, bytes = _mm_srli_si128(bytes, 4)) {
        const int32_t v = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + 3 * k, &v, 4);
    }
}

// Eight grey pixels: each source pixel pair is read as one 2-byte word.
inline void LinearGroup8(const uint8_t* const p[8], ptrdiff_t step, const int32_t wx[8], const int32_t wy[8],
                         uint8_t* out) {
    uint16_t ab[8], cd[8];
    for (int k = 0; k < 8; ++k) {
        std::memcpy(&ab[k], p[k], 2);
        std::memcpy(&cd[k], p[k] + step, 2);
    }
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const uint16_t* v) {
        return _mm_set_epi16(static_cast<int16_t>(v[7]), static_cast<int16_t>(v[6]), static_cast<int16_t>(v[5]),
                             static_cast<int16_t>(v[4]), static_cast<int16_t>(v[3]), static_cast<int16_t>(v[2]),
                             static_cast<int16_t>(v[1]), static_cast<int16_t>(v[0]));
    };
    // (128 - w, w) pairs of four pixels from the first.
    const auto pairs = [](const int32_t* w) {
        return _mm_set_epi16(static_cast<int16_t>(w[3]), static_cast<int16_t>(128 - w[3]), static_cast<int16_t>(w[2]),
                             static_cast<int16_t>(128 - w[2]), static_cast<int16_t>(w[1]),
                             static_cast<int16_t>(128 - w[1]), static_cast<int16_t>(w[0]),
                             static_cast<int16_t>(128 - w[0]));
    };
    const __m128i AB = load(ab), CD = load(cd);
    const __m128i WX0 = pairs(wx), WX1 = pairs(wx + 4);
    const __m128i top = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(AB, zero), WX0),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(AB, zero), WX1));
    const __m128i bottom = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(CD, zero), WX0),
                                           _mm_madd_epi16(_mm_unpackhi_epi8(CD, zero), WX1));
    const __m128i round = _mm_set1_epi32(8192);
    const __m128i r0 =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), pairs(wy)), round), 14);
    const __m128i r1 =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), pairs(wy + 4)), round), 14);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(_mm_packs_epi32(r0, r1), zero));
}
#endif

// The stepping state of a span: position in 32.32 fixed point, its step
// per column, the next column and its output.
struct SpanState {
    int64_t fx, fy;
    int64_t dx, dy;
    int32_t u;
    uint8_t* out;
};

#if defined(__SSE2__)
// SIMD groups of G pixels inside the region, while the pixel after the group
// is in the span (it takes a colour group's spilled byte); a colour pixel
// also reads the byte after its right neighbour, kept inside the region.
// Stops at the first group that reaches too far.
template <int C>
void LinearGroups(const uint8_t* src, ptrdiff_t step, int32_t hi, int32_t xMax, SpanState& s) {
    constexpr int G = C == 3 ? 4 : 8;
    const int32_t lastColumn = C == 3 ? xMax - 2 : xMax - 1;
    while (s.u + G <= hi) {
        const uint8_t* p[G];
        int32_t wx[G], wy[G];
        bool inside = true;
        int64_t gx = s.fx, gy = s.fy;
        for (int k = 0; k < G; ++k, gx += s.dx, gy += s.dy) {
            const int32_t ix = Whole(gx);
            inside = inside && ix <= lastColumn;
            p[k] = src + Whole(gy) * step + ix * C;
            wx[k] = Weight(gx);
            wy[k] = Weight(gy);
        }
        if (!inside) break;
        // The source rows below are read by the next destination rows.
        _mm_prefetch(reinterpret_cast<const char*>(p[0] + 2 * step + 64), _MM_HINT_T0);
        if constexpr (C == 1)
            LinearGroup8(p, step, wx, wy, s.out);
        else
            LinearGroup24(p, step, wx, wy, s.out);
        s.fx = gx;
        s.fy = gy;
        s.u += G;
        s.out += G * C;
    }
}

// Groups of eight destination pixels whose top-left neighbours are eight
// consecutive pixels of a source row, or of two neighbouring rows. At the
// small angles of a deskew the source column advances by exactly one per
// destination column but once in hundreds, and the source row changes
// every few dozen columns: each row's pixel pairs are two straight loads,
// and the weights come from the low words of the positions, stepped in
// SIMD lanes. The values are those of Blend.

// The weights of 4 lanes: fraction (base + lane offset, modulo 2^32) in
// 1/128, rounded, as Weight: ((f >> 24) + 1) >> 1 = ((f >> 1) + 2^23) >> 24.
inline __m128i LaneWeights(__m128i fraction) {
    return _mm_srli_epi32(_mm_add_epi32(_mm_srli_epi32(fraction, 1), _mm_set1_epi32(1 << 23)), 24);
}

// 128 a + (b - a) w in 16-bit lanes: a source row's pair blended across.
inline __m128i Across(__m128i a, __m128i b, __m128i w) {
    return _mm_add_epi16(_mm_slli_epi16(a, 7), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
}

// (top (128 - w) + bottom w + 8192) >> 14 in 16-bit lanes.
inline __m128i Down(__m128i top, __m128i bottom, __m128i w) {
    const __m128i w0 = _mm_sub_epi16(_mm_set1_epi16(128), w);
    const __m128i round = _mm_set1_epi32(8192);
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), _mm_unpacklo_epi16(w0, w));
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), _mm_unpackhi_epi16(w0, w));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 14),
                           _mm_srai_epi32(_mm_add_epi32(hi, round), 14));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Eight 16-bit lanes, one per pixel, given as three vectors whose lanes
// follow the bytes of eight colour pixels (each value three times).
inline void SpreadOverColour(__m128i w, __m128i out[3]) {
    out[0] = _mm_shufflehi_epi16(
        _mm_shufflelo_epi16(_mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 0, 0)), _MM_SHUFFLE(1, 0, 0, 0)),
        _MM_SHUFFLE(2, 2, 1, 1));
    out[1] = _mm_shufflehi_epi16(
        _mm_shufflelo_epi16(_mm_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 1, 1)), _MM_SHUFFLE(1, 1, 1, 0)),
        _MM_SHUFFLE(1, 0, 0, 0));
    out[2] = _mm_shufflehi_epi16(
        _mm_shufflelo_epi16(_mm_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 2)), _MM_SHUFFLE(2, 2, 1, 1)),
        _MM_SHUFFLE(1, 1, 1, 0));
}

// Eight pixels of a source row from p on, blended across with their
// weights: one vector of lanes for grey, three for colour (24 bytes).
template <int C>
inline void AcrossRow(const uint8_t* p, const __m128i w[C], __m128i out[C]) {
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto load8 = [](const uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    if constexpr (C == 1) {
        out[0] = Across(_mm_unpacklo_epi8(load8(p), zero), _mm_unpacklo_epi8(load8(p + 1), zero), w[0]);
    } else {
        const __m128i a0 = load(p), b0 = load(p + 3), a1 = load8(p + 16), b1 = load8(p + 19);
        out[0] = Across(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero), w[0]);
        out[1] = Across(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero), w[1]);
        out[2] = Across(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero), w[2]);
    }
}

// The lane offsets of a group: pixel k's offset k times the step's low
// word, in two vectors of four.
struct GroupOffsets {
    __m128i x[2], y[2];
    GroupOffsets(int64_t dx, int64_t dy) {
        const auto lanes = [](int64_t d, int h) {
            const auto at = [&](int k) {
                return static_cast<int32_t>(static_cast<uint32_t>(4 * h + k) * static_cast<uint32_t>(d));
            };
            return _mm_set_epi32(at(3), at(2), at(1), at(0));
        };
        for (int h = 0; h < 2; ++h) {
            x[h] = lanes(dx, h);
            y[h] = lanes(dy, h);
        }
    }
};

// Eight pixels whose top-left neighbours are the consecutive source pixels
// from p on, the first at position (fx, fy) (low words). Rows is 0 when all
// lie on p's row; +1 or -1 when the lanes whose fraction wrapped lie on the
// row below or above it.
template <int C, int Rows>
inline void RowGroup(const uint8_t* p, ptrdiff_t step, uint32_t fx, uint32_t fy, const GroupOffsets& o,
                     uint8_t* out) {
    const __m128i bx = _mm_set1_epi32(static_cast<int32_t>(fx)), by = _mm_set1_epi32(static_cast<int32_t>(fy));
    const __m128i fy0 = _mm_add_epi32(by, o.y[0]), fy1 = _mm_add_epi32(by, o.y[1]);
    const __m128i wx8 = _mm_packs_epi32(LaneWeights(_mm_add_epi32(bx, o.x[0])), LaneWeights(_mm_add_epi32(bx, o.x[1])));
    const __m128i wy8 = _mm_packs_epi32(LaneWeights(fy0), LaneWeights(fy1));
    __m128i wx[C], wy[C], moved[C];
    if constexpr (C == 1) {
        wx[0] = wx8;
        wy[0] = wy8;
    } else {
        SpreadOverColour(wx8, wx);
        SpreadOverColour(wy8, wy);
    }
    __m128i top[C], bottom[C];
    AcrossRow<C>(p, wx, top);
    AcrossRow<C>(p + step, wx, bottom);
    if constexpr (Rows != 0) {
        // A lane moved to the next row when its fraction wrapped: below
        // the first's, stepping down; above it, stepping up.
        const __m128i sign = _mm_set1_epi32(INT32_MIN);
        const __m128i b = _mm_xor_si128(by, sign);
        const auto wrapped = [&](__m128i f) {
            f = _mm_xor_si128(f, sign);
            return Rows > 0 ? _mm_cmpgt_epi32(b, f) : _mm_cmpgt_epi32(f, b);
        };
        const __m128i m8 = _mm_packs_epi32(wrapped(fy0), wrapped(fy1));
        if constexpr (C == 1)
            moved[0] = m8;
        else
            SpreadOverColour(m8, moved);
        __m128i other[C];
        if constexpr (Rows > 0) {
            AcrossRow<C>(p + 2 * step, wx, other);
            for (int v = 0; v < C; ++v) {
                top[v] = Select(moved[v], bottom[v], top[v]);
                bottom[v] = Select(moved[v], other[v], bottom[v]);
            }
        } else {
            AcrossRow<C>(p - step, wx, other);
            for (int v = 0; v < C; ++v) {
                bottom[v] = Select(moved[v], top[v], bottom[v]);
                top[v] = Select(moved[v], other[v], top[v]);
            }
        }
    }
    const __m128i zero = _mm_setzero_si128();
    if constexpr (C == 1) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(Down(top[0], bottom[0], wy[0]), zero));
    } else {
        const __m128i r0 = Down(top[0], bottom[0], wy[0]), r1 = Down(top[1], bottom[1], wy[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(r0, r1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                         _mm_packus_epi16(Down(top[2], bottom[2], wy[2]), zero));
    }
}

// The inner span in groups of eight. A group whose source column advances
// by one per pixel and whose source row changes at most once goes as a row
// group; the rare other one (the column lagging a step) pixel by pixel.
// Angles beyond about 8 degrees from upright, where the row may change
// twice in eight columns or the column does not advance, go by gathered
// groups.
template <int C>
void LinearRuns(const uint8_t* src, ptrdiff_t step, int32_t hi, int32_t xMax, SpanState& s) {
    constexpr int64_t kOne = int64_t{1} << 32;
    if (s.dx <= 0 || s.dx > kOne || 7 * (s.dy < 0 ? -s.dy : s.dy) >= kOne)
        return LinearGroups<C>(src, step, hi, xMax, s);
    const GroupOffsets offsets(s.dx, s.dy);
    for (; s.u + 7 <= hi; s.u += 8) {
        const int32_t ix = Whole(s.fx), iy = Whole(s.fy);
        const int32_t rows = Whole(s.fy + 7 * s.dy) - iy;
        const uint8_t* p = src + iy * step + ix * C;
        const auto fx = static_cast<uint32_t>(s.fx), fy = static_cast<uint32_t>(s.fy);
        // The source row eight below is read by the destination row eight
        // below: fetched that far ahead, the rows a turned row crosses come
        // in time (two rows ahead left colour pages turned by 2.5 to 3
        // degrees half as fast again, and those by 5 to 8 degrees twice as
        // slow). An address computed as a number: it may lie past the image,
        // and a prefetch never faults.
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 8 * step + 64), _MM_HINT_T0);
        if (Whole(s.fx + 7 * s.dx) - ix == 7) {
            if (rows == 0)
                RowGroup<C, 0>(p, step, fx, fy, offsets, s.out);
            else if (rows > 0)
                RowGroup<C, 1>(p, step, fx, fy, offsets, s.out);
            else
                RowGroup<C, -1>(p, step, fx, fy, offsets, s.out);
            s.fx += 8 * s.dx;
            s.fy += 8 * s.dy;
            s.out += 8 * C;
            continue;
        }
        for (int k = 0; k < 8; ++k, s.fx += s.dx, s.fy += s.dy, s.out += C) {
            const uint8_t* a = src + Whole(s.fy) * step + Whole(s.fx) * C;
            const int32_t wx = Weight(s.fx), wy = Weight(s.fy);
            for (int c = 0; c < C; ++c) s.out[c] = Blend(a[c], a[c + C], a[c + step], a[c + step + C], wx, wy);
        }
    }
}

#endif

// Positions in 32.32 fixed point, stepped along the row (the drift over a
// row stays below 1e-5 pixel). The columns whose four neighbours all lie in
// the region, with that drift to spare, run without bounds checks, in SIMD
// groups where the compiler targets SSE2; the few at the region's border
// clamp their neighbours.
template <int C, bool Border>
void LinearSpan(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    constexpr double kOne = 4294967296.0;
    SpanState s{std::llround(l.X(lo) * kOne), std::llround(l.Y(lo) * kOne), std::llround(l.dx * kOne),
                std::llround(l.dy * kOne), lo, d + static_cast<ptrdiff_t>(lo) * C};
#if defined(__SSE2__)
    if constexpr (!Border) LinearRuns<C>(src, step, hi, xMax, s);
#endif
    for (; s.u <= hi; ++s.u, s.fx += s.dx, s.fy += s.dy, s.out += C) {
        int32_t ix = Whole(s.fx), iy = Whole(s.fy);
        const int32_t wx = Weight(s.fx), wy = Weight(s.fy);
        ptrdiff_t nx = C, ny = step;
        if constexpr (Border) {
            ix = std::clamp(ix, xMin, xMax);
            iy = std::clamp(iy, yMin, yMax);
            nx = ix < xMax ? C : 0;
            ny = iy < yMax ? step : 0;
        }
        const uint8_t* p = src + iy * step + ix * C;
        const uint8_t* q = p + ny;
        for (int c = 0; c < C; ++c) s.out[c] = Blend(p[c], p[c + nx], q[c], q[c + nx], wx, wy);
    }
}

template <int C>
void RotateRowLinear(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                     int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    constexpr double kSpare = 1e-5;
    int32_t a = lo, b = hi;
    if (xMax > xMin && yMax > yMin &&
        ClipLine(l, xMin + kSpare, xMax - 1 - kSpare, yMin + kSpare, yMax - 1 - kSpare, a, b)) {
        if (a > lo) LinearSpan<C, true>(src, step, l, lo, a - 1, xMin, xMax, yMin, yMax, d);
        LinearSpan<C, false>(src, step, l, a, b, xMin, xMax, yMin, yMax, d);
        if (b < hi) LinearSpan<C, true>(src, step, l, b + 1, hi, xMin, xMax, yMin, yMax, d);
    } else {
        LinearSpan<C, true>(src, step, l, lo, hi, xMin, xMax, yMin, yMax, d);
    }
}

template <int C>
void RotateRowCubic(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                    int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    for (int32_t u = lo; u <= hi; ++u) {
        const double x = l.X(u), y = l.Y(u);
        const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
        const auto fx = static_cast<float>(x - ix), fy = static_cast<float>(y - iy);
        float wx[4], wy[4];
        int32_t cx[4];
        const uint8_t* rows[4];
        for (int t = 0; t < 4; ++t) {
            wx[t] = CubicWeight(fx - static_cast<float>(t - 1));
            wy[t] = CubicWeight(fy - static_cast<float>(t - 1));
            cx[t] = std::clamp(ix - 1 + t, xMin, xMax) * C;
            rows[t] = src + std::clamp(iy - 1 + t, yMin, yMax) * step;
        }
        for (int c = 0; c < C; ++c) {
            float v = 0.5f;
            for (int j = 0; j < 4; ++j) {
                float h = 0.0f;
                for (int i = 0; i < 4; ++i) h += wx[i] * static_cast<float>(rows[j][cx[i] + c]);
                v += wy[j] * h;
            }
            d[u * C + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

// The smoothed edge of the turned image: the columns of a row whose source
// position lies outside the region [xMin, xMax] x [yMin, yMax] by less than a
// pixel take the edge value there (linear, neighbours clamped to the region)
// over their old value, weighted by 1 - the distance outside. The columns
// [innerLo, innerHi] (empty when innerLo > innerHi) lie inside and are
// skipped, so a row costs a few pixels. Kept out of line: inlined, it
// slowed the row's inner loops by half.
template <int C>
[[gnu::noinline]] void SmoothEdgeRow(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi,
                                     int32_t innerLo, int32_t innerHi, int32_t xMin, int32_t xMax, int32_t yMin,
                                     int32_t yMax, uint8_t* d) {
    if (!ClipLine(l, xMin - 1.0, xMax + 1.0, yMin - 1.0, yMax + 1.0, lo, hi)) return;
    for (int32_t u = lo; u <= hi; ++u) {
        if (u >= innerLo && u <= innerHi) {
            u = innerHi;
            continue;
        }
        const double x = l.X(u), y = l.Y(u);
        const double outside = std::max({xMin - x, x - xMax, yMin - y, y - yMax});
        if (outside <= 0 || outside >= 1) continue;
        const double cx = std::clamp(x, static_cast<double>(xMin), static_cast<double>(xMax));
        const double cy = std::clamp(y, static_cast<double>(yMin), static_cast<double>(yMax));
        const auto ix = static_cast<int32_t>(cx), iy = static_cast<int32_t>(cy);
        const double fx = cx - ix, fy = cy - iy;
        const uint8_t* p = src + iy * step + ix * C;
        const uint8_t* q = p + (iy < yMax ? step : 0);
        const ptrdiff_t nx = ix < xMax ? C : 0;
        const double cover = 1 - outside;
        uint8_t* out = d + static_cast<ptrdiff_t>(u) * C;
        for (int c = 0; c < C; ++c) {
            const double top = p[c] + (p[c + nx] - p[c]) * fx;
            const double bottom = q[c] + (q[c + nx] - q[c]) * fx;
            const double edge = top + (bottom - top) * fy;
            out[c] = static_cast<uint8_t>(std::lround(out[c] + (edge - out[c]) * cover));
        }
    }
}

// What a rotation call turns: the inverse map of each destination row and
// the source region, from the call's arguments.
struct Turn {
    double c = 1, s = 0, xShift = 0, yShift = 0;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // No turn and whole-pixel shifts: the source pixels themselves.
    bool Straight() const {
        return c == 1 && s == 0 && xShift == std::floor(xShift) && yShift == std::floor(yShift) &&
               std::fabs(xShift) < 1e9 && std::fabs(yShift) < 1e9;
    }
    // Inverse of the turn on destination row v: x = cos x' - sin r', row =
    // sin x' + cos r'.
    Line Row(int32_t v) const {
        const double r = v - yShift;
        return Line{c * -xShift - s * r, s * -xShift + c * r, c, s};
    }
};

// Checks a rotation call's arguments (C bytes a pixel) and sets up its turn;
// kOnxipShareOk or the call's error.
template <int C>
int32_t MakeTurn(OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, int32_t dstStep,
                 OnxipShareRect dstRect, double angle, double xShift, double yShift, Turn* turn) {
    if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift)) return kOnxipShareBadArgument;
    if (srcSize.width < 1 || srcSize.height < 1 || srcRect.width < 1 || srcRect.height < 1 || srcRect.x < 0 ||
        srcRect.y < 0 || srcRect.x > srcSize.width - srcRect.width || srcRect.y > srcSize.height - srcRect.height ||
        dstRect.width < 1 || dstRect.height < 1 || dstRect.x < 0 || dstRect.y < 0 ||
        srcStep < srcSize.width * C || dstStep < (dstRect.x + dstRect.width) * C)
        return kOnxipShareBadSize;
    const double theta = angle * 3.14159265358979323846 / 180.0;
    // Quarter angles turn exactly: snap the rounding noise of cos and sin.
    const auto snap = [](double v) {
        if (std::fabs(v) < 1e-12) return 0.0;
        if (std::fabs(std::fabs(v) - 1.0) < 1e-12) return v > 0 ? 1.0 : -1.0;
        return v;
    };
    turn->c = snap(std::cos(theta));
    turn->s = snap(std::sin(theta));
    turn->xShift = xShift;
    turn->yShift = yShift;
    turn->xMin = srcRect.x;
    turn->xMax = srcRect.x + srcRect.width - 1;
    turn->yMin = srcRect.y;
    turn->yMax = srcRect.y + srcRect.height - 1;
    return kOnxipShareOk;
}

template <int C>
int32_t Rotate(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
               int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift, double yShift,
               int32_t interpolation) {
    if (!src || !dst) return kOnxipShareNullPointer;
    const bool smoothEdge = (interpolation & kOnxipShareSmoothEdge) != 0;
    interpolation &= ~kOnxipShareSmoothEdge;
    if (interpolation != kOnxipShareNearest && interpolation != kOnxipShareLinear &&
        interpolation != kOnxipShareCubic)
        return kOnxipShareBadArgument;
    Turn turn;
    if (const int32_t rc = MakeTurn<C>(srcSize, srcStep, srcRect, dstStep, dstRect, angle, xShift, yShift, &turn);
        rc != kOnxipShareOk)
        return rc;
    const int32_t xMin = turn.xMin, xMax = turn.xMax, yMin = turn.yMin, yMax = turn.yMax;
    // No turn and whole-pixel shifts: every interpolation gives the source
    // pixels themselves, copied row by row.
    if (turn.Straight()) {
        const auto dx = static_cast<int64_t>(xShift), dy = static_cast<int64_t>(yShift);
        const int64_t lo = std::max<int64_t>(dstRect.x, xMin + dx);
        const int64_t hi = std::min<int64_t>(dstRect.x + dstRect.width - 1, xMax + dx);
        for (int64_t v = std::max<int64_t>(dstRect.y, yMin + dy);
             lo <= hi && v <= std::min<int64_t>(dstRect.y + dstRect.height - 1, yMax + dy); ++v)
            std::memcpy(dst + v * dstStep + lo * C, src + (v - dy) * srcStep + (lo - dx) * C,
                        static_cast<size_t>(hi - lo + 1) * C);
        return kOnxipShareOk;
    }
    for (int32_t v = dstRect.y; v < dstRect.y + dstRect.height; ++v) {
        const Line l = turn.Row(v);
        const int32_t first = dstRect.x, last = dstRect.x + dstRect.width - 1;
        int32_t lo = first, hi = last;
        const bool inside = ClipLine(l, xMin, xMax, yMin, yMax, lo, hi);
        uint8_t* d = dst + static_cast<ptrdiff_t>(v) * dstStep;
        if (smoothEdge)
            SmoothEdgeRow<C>(src, srcStep, l, first, last, inside ? lo : last + 1, inside ? hi : last, xMin, xMax,
                             yMin, yMax, d);
        if (!inside) continue;
        switch (interpolation) {
        case kOnxipShareNearest: RotateRowNearest<C>(src, srcStep, l, lo, hi, xMax, yMax, d); break;
        case kOnxipShareLinear: RotateRowLinear<C>(src, srcStep, l, lo, hi, xMin, xMax, yMin, yMax, d); break;
        default: RotateRowCubic<C>(src, srcStep, l, lo, hi, xMin, xMax, yMin, yMax, d); break;
        }
    }
    return kOnxipShareOk;
}

// Sets to `value` the bytes of destination rows dstRect.y .. dstRect.y +
// height - 1 that Rotate with the same arguments leaves as they are: in each
// row every byte of [0, dstStep) outside the columns it writes.
template <int C>
int32_t FillUnwritten(OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
                      int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift, double yShift,
                      uint8_t value) {
    if (!dst) return kOnxipShareNullPointer;
    Turn turn;
    if (const int32_t rc = MakeTurn<C>(srcSize, srcStep, srcRect, dstStep, dstRect, angle, xShift, yShift, &turn);
        rc != kOnxipShareOk)
        return rc;
    const size_t rowBytes = static_cast<size_t>(dstStep);
    for (int32_t v = dstRect.y; v < dstRect.y + dstRect.height; ++v) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(v) * dstStep;
        int64_t lo = dstRect.x, hi = dstRect.x + dstRect.width - 1;
        bool inside;
        if (turn.Straight()) {
            const auto dx = static_cast<int64_t>(xShift), dy = static_cast<int64_t>(yShift);
            lo = std::max<int64_t>(lo, turn.xMin + dx);
            hi = std::min<int64_t>(hi, turn.xMax + dx);
            inside = lo <= hi && v >= turn.yMin + dy && v <= turn.yMax + dy;
        } else {
            int32_t a = static_cast<int32_t>(lo), b = static_cast<int32_t>(hi);
            inside = ClipLine(turn.Row(v), turn.xMin, turn.xMax, turn.yMin, turn.yMax, a, b);
            lo = a;
            hi = b;
        }
        if (!inside) {
            std::memset(d, value, rowBytes);
            continue;
        }
        std::memset(d, value, static_cast<size_t>(lo) * C);
        const size_t end = static_cast<size_t>(hi + 1) * C;
        std::memset(d + end, value, rowBytes - end);
    }
    return kOnxipShareOk;
}

}  // namespace

int32_t OnxipShareRotate8(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                          uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                          double yShift, int32_t interpolation) {
    return Rotate<1>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, interpolation);
}

int32_t OnxipShareRotate24(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                           uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                           double yShift, int32_t interpolation) {
    return Rotate<3>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, interpolation);
}

int32_t OnxipShareRotateFillUnwritten8(OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
                                       int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                                       double yShift, uint8_t value) {
    return FillUnwritten<1>(srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, value);
}

int32_t OnxipShareRotateFillUnwritten24(OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
                                        int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                                        double yShift, uint8_t value) {
    return FillUnwritten<3>(srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, value);
}
