#include "ocr/Lineexe/CharFeatures.h"

#include "ocr/base/BitCount.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int F = kNormFrame;
constexpr int kDiagonal = 2 * F - 1;  // 103 entries: row + column, or 51 + row - column
constexpr int kHistogram = 256;

inline int SourceBit(const uint8_t* rows, int stride, int x, int y) {
    return rows[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x >> 3)] >> (7 - (x & 7)) & 1;
}

inline int Stride(const CharImageRef& ref) { return (ref.width + 7) / 8; }

// Output samples of an extent u + 1 taken every step (16.16): the rounded
// count, never sampling past u, at most 48.
int SampleCount(int u, int step) {
    if (step <= 0) return 1;
    int n = static_cast<int>((static_cast<int64_t>(u) * 131072 + step) / (2 * static_cast<int64_t>(step))) + 1;
    if (((static_cast<int64_t>(n - 1) * step + 32768) >> 16) > u) --n;
    return std::min(n, kNormSize);
}

// 4, 8, 16, 32, 16, 8, 4 around each entry; taps past the ends are dropped
// (read as zeros from a padded copy, so the loop has no bounds tests).
void profile_blur(const int32_t* in, int32_t* out, int n) {
    int32_t pad[3 + 256 + 3];
    pad[0] = pad[1] = pad[2] = 0;
    std::memcpy(pad + 3, in, sizeof(int32_t) * static_cast<size_t>(n));
    pad[n + 3] = pad[n + 4] = pad[n + 5] = 0;
    const int32_t* p = pad + 3;
    for (int i = 0; i < n; ++i)
        out[i] = 4 * (p[i - 3] + p[i + 3]) + 8 * (p[i - 2] + p[i + 2]) + 16 * (p[i - 1] + p[i + 1]) + 32 * p[i];
}

// The band edges that split p[a..b] into n parts of equal mass.
void profile_equal_split(const int32_t* p, int a, int b, int n, int* edge) {
    uint32_t total = 0;
    for (int i = a; i <= b; ++i) total += static_cast<uint32_t>(p[i]);
    uint32_t t = 0;
    int j = 0;
    for (int i = a; i <= b && j < n - 1; ++i) {
        t += static_cast<uint32_t>(n) * static_cast<uint32_t>(p[i]);
        while (j < n - 1 && t >= static_cast<uint32_t>(j + 1) * total) edge[j++] = i;
    }
    while (j < n - 1) edge[j++] = b;
    edge[n - 1] = b;
}

// The 12 across-band sums of a blurred direction histogram: band i runs
// from the previous edge + 1 (the start for the first) to its own edge, at
// least one entry. The bands' ends never fall, so one running sum over the
// whole span gives each band as a difference (32-bit, wrapping alike).
void hist_band_sums(const int32_t* blurred, int start, const int* across, uint32_t* sums) {
    int lo[12], hi[12];
    for (int i = 0; i < 12; ++i) {
        lo[i] = i ? across[i - 1] + 1 : start;
        hi[i] = std::max(across[i], lo[i]);
    }
    // upto[x - start] = the sum of blurred[start .. x - 1].
    uint32_t upto[kHistogram + 1];
    uint32_t t = 0;
    const int end = hi[11];
    for (int x = start; x <= end; ++x) {
        upto[x - start] = t;
        t += static_cast<uint32_t>(blurred[x]);
    }
    upto[end + 1 - start] = t;
    for (int i = 0; i < 12; ++i) sums[i] = upto[hi[i] + 1 - start] - upto[lo[i] - start];
}

// The additions of a diagonal pass (see BandOrder): two at most a contour
// pixel, those of band key k at start[k] .. start[k + 1] - 1.
struct DiagonalAdds {
    uint16_t start[kDiagonal + 1];
    uint16_t adds[2 * F * F];
};

// What one call works on: the marked image, the contour runs and diagonal
// lists of each row, the stroke offsets and extents.
struct Work {
    const uint8_t* px;
    int k, q;
    int r0, r1, c0, c1, u0, u1, f0, f1;
    // A row holds up to F contour pixels: as many list entries of two bytes
    // each, and runs of two bytes with a terminator.
    uint8_t runs[F][F + 2];    // (start, end) pairs, 0-terminated
    // Column and weight pairs of rows r0..r1 whose stroke tests hold: the
    // weight (1 or 2) in the low bits, bit 2 the black pixel before the
    // entry along its diagonal, bit 3 the one after it; rising_n entries.
    uint8_t rising[F][2 * F];
    uint8_t falling[F][2 * F];
    uint8_t rising_n[F];
    uint8_t falling_n[F];
    DiagonalAdds rising_adds, falling_adds;
    // The vertical pass's additions of each row: a histogram index and the
    // count it takes, vertical_n[r] of them (two at most a run).
    int16_t vertical_index[F][F];
    uint8_t vertical_count[F][F];
    uint8_t vertical_n[F];
    // Per row r0..r1, the contour pixels (within the runs' span) whose left
    // and whose right neighbour is contour too; per row r0 - 1 .. r1 + 1
    // the black pixels (bit c: column c).
    uint64_t left[F], right[F], black[F];
    bool popcount;
};

inline uint8_t At(const uint8_t* px, int r, int c) { return px[r * F + c]; }

// A histogram addition: indexes below 1 add 1 at index 0, 256 and more are dropped.
inline void Add(int32_t* h, int index, int32_t weight) {
    if (index < 1)
        h[0] += 1;
    else if (index < kHistogram)
        h[index] += weight;
}

// The mask of columns lo..hi (0 <= lo, hi < 64; empty when hi < lo).
inline uint64_t ColumnRange(int lo, int hi) {
    if (hi < lo) return 0;
    const uint64_t upto = hi >= 63 ? ~0ull : (2ull << hi) - 1;
    return upto & ~((1ull << lo) - 1);
}

// Each contour pixel of a run (clipped to the band) with black below adds
// its weight at row + k, with black above at row - k; a run clipped to one
// pixel weighs 1 unless the run is one pixel. An index below 1 takes 1 at
// index 0 for each such pixel instead. A pixel's weight is the number of
// its row neighbours in its run (2 inside, 1 at an end, 0 alone), so a
// row's sums over the band are counts of bits: of the pixels with a left
// neighbour, with a right one, and with either. A run clipped to one pixel
// is at one of its ends, where the weight is 1 anyway, unless the band is
// one column wide: there every pixel of a longer run weighs 1.
template <bool kInstruction>
[[gnu::always_inline]] inline void HorizontalStrokes(const Work& w, int ws, int we, int32_t* h) {
    const uint64_t band = ColumnRange(ws, we);
    const bool narrow = ws == we;
    const auto count = [](uint64_t v) { return bitcount::Count<kInstruction>(v); };
    const auto add = [h](int index, int sum, int n) {
        if (index < 1)
            h[0] += n;
        else if (index < kHistogram)
            h[index] += sum;
    };
    for (int r = w.r0; r <= w.r1; ++r) {
        const uint64_t left = w.left[r] & band, right = w.right[r] & band, either = left | right;
        const uint64_t below = w.black[r + 1], above = w.black[r - 1];
        const int downCount = count(either & below), upCount = count(either & above);
        const int downSum = narrow ? downCount : count(left & below) + count(right & below);
        const int upSum = narrow ? upCount : count(left & above) + count(right & above);
        add(r + w.k, downSum, downCount);
        add(r - w.k, upSum, upCount);
    }
}

KORVANE_POPCOUNT_TARGET void HorizontalStrokesCounting(const Work& w, int ws, int we, int32_t* h) {
    HorizontalStrokes<true>(w, ws, we, h);
}

void hist_horizontal_strokes(const Work& w, int ws, int we, int32_t* h) {
    if (w.popcount)
        HorizontalStrokesCounting(w, ws, we, h);
    else
        HorizontalStrokes<false>(w, ws, we, h);
}

// A run's start with black before it adds, at start - k, one for each
// contour pixel above and below the start; its end with black after it
// likewise at end + k. The pixel tests do not depend on the band, so they
// are made once (hist_vertical_prepare) and each band adds the rows' results.
void hist_vertical_prepare(Work& w, int r) {
    const uint8_t* run = w.runs[r];
    int n = 0;
    const auto take = [&](int index, int count) {
        if (!count) return;
        w.vertical_index[r][n] = static_cast<int16_t>(index);
        w.vertical_count[r][n] = static_cast<uint8_t>(count);
        ++n;
    };
    for (int i = 0; run[i]; i += 2) {
        const int s = run[i], e = run[i + 1];
        if (At(w.px, r, s - 1) == 1) take(s - w.k, (At(w.px, r - 1, s) == 2) + (At(w.px, r + 1, s) == 2));
        if (At(w.px, r, e + 1) == 1) take(e + w.k, (At(w.px, r - 1, e) == 2) + (At(w.px, r + 1, e) == 2));
    }
    w.vertical_n[r] = static_cast<uint8_t>(n);
}

void hist_vertical_strokes(const Work& w, int ws, int we, int32_t* h) {
    for (int r = std::max(ws, w.r0 - 1); r <= std::min(we, w.r1 + 1); ++r) {
        for (int i = 0; i < w.vertical_n[r]; ++i) {
            // As many single additions: index 0 takes the count below 1.
            const int index = w.vertical_index[r][i], count = w.vertical_count[r][i];
            if (index < 1)
                h[0] += count;
            else if (index < kHistogram)
                h[index] += count;
        }
    }
}

// The diagonal passes' additions, ordered by the band key of their entry
// (rising: the falling diagonal F - 1 + r - c; falling: the rising one
// r + c), so that a band's additions are one stretch: entry i of the
// stretch adds its high byte at the index of its low byte. An entry with
// black at upper left (rising) or upper right (falling) adds its weight at
// its own diagonal's index - q, with black at the other side at + q; an
// index below 1 takes 1 at index 0, an index of 256 or more adds nothing
// (kept as 0 at index 0).
template <bool kFalling>
void BandOrder(const Work& w, const uint8_t (*lists)[2 * F], const uint8_t* counts, DiagonalAdds* out) {
    uint16_t n[kDiagonal] = {};
    const auto key = [](int r, int c) { return kFalling ? r + c : F - 1 + r - c; };
    for (int r = w.r0; r <= w.r1; ++r)
        for (int i = 0; i < counts[r]; ++i) {
            const int c = lists[r][2 * i], tests = lists[r][2 * i + 1];
            n[key(r, c)] += static_cast<uint16_t>((tests >> 2 & 1) + (tests >> 3 & 1));
        }
    uint16_t at[kDiagonal];
    out->start[0] = 0;
    for (int k = 0; k < kDiagonal; ++k) {
        at[k] = out->start[k];
        out->start[k + 1] = static_cast<uint16_t>(out->start[k] + n[k]);
    }
    const auto packed = [](int index, int weight) {
        return static_cast<uint16_t>(index < 1 ? 1 << 8 : index < kHistogram ? index | weight << 8 : 0);
    };
    for (int r = w.r0; r <= w.r1; ++r)
        for (int i = 0; i < counts[r]; ++i) {
            const int c = lists[r][2 * i], tests = lists[r][2 * i + 1], weight = tests & 3;
            const int k = key(r, c), own = kFalling ? F - 1 + r - c : r + c;
            if (tests & 4) out->adds[at[k]++] = packed(own - w.q, weight);
            if (tests & 8) out->adds[at[k]++] = packed(own + w.q, weight);
        }
}

void hist_diagonal_strokes(const DiagonalAdds& d, int ws, int we, int32_t* h) {
    for (int i = d.start[ws]; i < d.start[we + 1]; ++i) h[d.adds[i] & 0xFF] += d.adds[i] >> 8;
}

void hist_rising_strokes(const Work& w, int ws, int we, int32_t* h) { hist_diagonal_strokes(w.rising_adds, ws, we, h); }

void hist_falling_strokes(const Work& w, int ws, int we, int32_t* h) {
    hist_diagonal_strokes(w.falling_adds, ws, we, h);
}

// First and last index in [from, to] whose value is 5 or more.
void Extent(const int32_t* p, int from, int to, int* first, int* last) {
    int a = from, b = to;
    while (a < to && p[a] < 5) ++a;
    while (b > a && p[b] < 5) --b;
    *first = a;
    *last = b;
}

// Adds the 3s of four counted columns (int32 lanes, columns c .. c + 3)
// to the column profile, the rising diagonal r + c and the falling one
// F - 1 + r - c (the lanes in reverse order).
inline void AddCounted(__m128i v, int c, int32_t* col, int32_t* up, int32_t* down) {
    const auto add = [](int32_t* at, __m128i x) {
        __m128i* q = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(q, _mm_add_epi32(_mm_loadu_si128(q), x));
    };
    add(col + c, v);
    add(up + c, v);
    add(down - c - 3, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
}

// Marks the contour (white pixels with a black 4-neighbour become 2) and
// adds 3 for every black and contour pixel to the four line-density
// profiles; counts the black and the contour pixels. Columns 0..47 of a
// row are formed 16 at a time (lanes outside columns 1 .. W + 2 masked
// off), the last three one at a time; every pixel is tested against the
// row as it was, and the row is written back after, since only white
// pixels change, to 2, which no test of a later pixel reads. The counted
// columns stay in registers for the profiles.
void char_image_mark_contour(uint8_t* px, int W, int H, int32_t* __restrict row, int32_t* __restrict col,
                             int32_t* __restrict rise, int32_t* __restrict fall, int* black, int* contour) {
    const int n = W + 2;
    constexpr int kPacked = 48;  // columns 0..47 packed, 48..50 (F - 2 the last) alone
    const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2), three = _mm_set1_epi8(3);
    const __m128i zero = _mm_setzero_si128();
    __m128i inside[3];
    for (int k = 0; k < 3; ++k) {
        const __m128i column = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                            _mm_set1_epi8(static_cast<char>(16 * k)));
        inside[k] = _mm_andnot_si128(_mm_cmpeq_epi8(column, zero),
                                     _mm_cmplt_epi8(column, _mm_set1_epi8(static_cast<char>(n + 1))));
    }
    const auto ones = [&](const uint8_t* q) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), one);
    };
    int blacks = 0, contours = 0;
    for (int r = 1; r <= H + 2; ++r) {
        uint8_t* p = px + r * F;
        __m128i marked[3], counted[4], sums = zero;
        for (int k = 0; k < 3; ++k) {
            const uint8_t* at = p + 16 * k;
            const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i isBlack = _mm_cmpeq_epi8(own, one);
            const __m128i near = _mm_or_si128(_mm_or_si128(ones(at - 1), ones(at + 1)), _mm_or_si128(ones(at - F), ones(at + F)));
            const __m128i b = _mm_and_si128(isBlack, inside[k]);
            const __m128i edge = _mm_and_si128(_mm_andnot_si128(isBlack, near), inside[k]);
            marked[k] = _mm_or_si128(_mm_and_si128(edge, two), _mm_andnot_si128(edge, own));
            counted[k] = _mm_and_si128(_mm_or_si128(b, edge), three);
            // Black counts in the low bytes' sums, contour counts in the high ones'.
            sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(b, one), zero));
            sums = _mm_add_epi64(sums, _mm_slli_epi64(_mm_sad_epu8(_mm_and_si128(edge, one), zero), 16));
        }
        const int packed = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
        int rowBlack = packed & 0xFFFF, rowContour = packed >> 16;
        uint8_t tail[3] = {p[kPacked], p[kPacked + 1], p[kPacked + 2]};
        uint32_t last = 0;  // the 3s of columns 48..50, a byte each
        for (int c = kPacked; c <= n; ++c) {
            const int b = p[c] == 1;
            const int near = (p[c - 1] == 1) | (p[c + 1] == 1) | (p[c - F] == 1) | (p[c + F] == 1);
            const int edge = near & (b ^ 1);
            tail[c - kPacked] = edge ? uint8_t{2} : p[c];
            last |= static_cast<uint32_t>(3 * (b | edge)) << (8 * (c - kPacked));
            rowBlack += b;
            rowContour += edge;
        }
        counted[3] = _mm_cvtsi32_si128(static_cast<int>(last));
        for (int k = 0; k < 3; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * k), marked[k]);
        std::memcpy(p + kPacked, tail, sizeof(tail));
        blacks += rowBlack;
        contours += rowContour;
        row[r] += 3 * (rowBlack + rowContour);
        int32_t* __restrict up = rise + r;
        int32_t* __restrict down = fall + F - 1 + r;
        for (int k = 0; k < 4; ++k) {
            const __m128i lo = _mm_unpacklo_epi8(counted[k], zero), hi = _mm_unpackhi_epi8(counted[k], zero);
            const __m128i quarters[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                         _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
            // Columns 0..51: the last chunk's first quarter only.
            for (int q = 0; q < (k < 3 ? 4 : 1); ++q) AddCounted(quarters[q], 16 * k + 4 * q, col, up, down);
        }
    }
    *black += blacks;
    *contour += contours;
}

// Bit c of a row's mask: the pixel of column c has the value (2 contour, 1 black).
inline uint64_t ValueMask(const uint8_t* p, uint8_t value) {
    const __m128i two = _mm_set1_epi8(static_cast<char>(value));
    const auto bits = [&](int at) {
        return static_cast<uint64_t>(static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), two))));
    };
    // Columns 0..47 from three loads, 48..51 from the top lanes of one ending at 51.
    return bits(0) | bits(16) << 16 | bits(32) << 32 | (bits(F - 16) >> 12) << 48;
}

inline int LowestBit(uint64_t m) { return std::countr_zero(m); }

// Adds 10 to the profiles for each contour pixel (row) and for each of its
// contour neighbours above (column), upper left (falling) and upper right
// (rising); masks[r] is the contour mask of row r.
template <bool kInstruction>
[[gnu::always_inline]] inline void AddAdjacency(const uint64_t* masks, int W, int H, int32_t* row, int32_t* col,
                                                int32_t* rise, int32_t* fall) {
    const uint64_t inside = ColumnRange(1, W + 2);
    for (int r = 1; r <= H + 2; ++r) {
        const uint64_t m = masks[r] & inside, up = masks[r - 1];
        row[r] += 10 * bitcount::Count<kInstruction>(m);
        for (uint64_t b = m & up; b; b &= b - 1) col[LowestBit(b)] += 10;
        for (uint64_t b = m & (up << 1); b; b &= b - 1) fall[F - 1 + r - LowestBit(b)] += 10;
        for (uint64_t b = m & (up >> 1); b; b &= b - 1) rise[r + LowestBit(b)] += 10;
    }
}

KORVANE_POPCOUNT_TARGET void AddAdjacencyCounting(const uint64_t* masks, int W, int H, int32_t* row, int32_t* col,
                                                  int32_t* rise, int32_t* fall) {
    AddAdjacency<true>(masks, W, H, row, col, rise, fall);
}

void profile_add_adjacency(const uint64_t* masks, int W, int H, int32_t* row, int32_t* col, int32_t* rise,
                           int32_t* fall) {
    if (bitcount::HasInstruction())
        AddAdjacencyCounting(masks, W, H, row, col, rise, fall);
    else
        AddAdjacency<false>(masks, W, H, row, col, rise, fall);
}

// n / d for 32-bit n by one multiplication: with M = floor((2^64 - 1) / d) + 1
// the high 64 bits of M n are the exact quotient for every 32-bit n and
// every d from 2 up (Lemire, Kaser and Kurz, 2019). The 288 divisions of a
// character by one of two divisors were a tenth of its extraction.
struct Quotient {
    explicit Quotient(uint32_t d) : m(~0ull / (d < 2 ? 2 : d) + 1), one(d < 2) {}
    uint32_t Of(uint32_t n) const {
        return one ? n : static_cast<uint32_t>((static_cast<unsigned __int128>(m) * n) >> 64);
    }
    uint64_t m;
    bool one;
};

constexpr std::array<uint8_t, 201> MakeRootTable() {
    std::array<uint8_t, 201> t{};
    // round(4 sqrt(v)) without a constexpr sqrt: the largest r with
    // r^2 <= 16 v, rounded by comparing (r + 0.5)^2 with 16 v.
    for (int v = 1; v <= 200; ++v) {
        int r = 0;
        while ((r + 1) * (r + 1) <= 16 * v) ++r;
        // (r + 0.5)^2 = r^2 + r + 0.25 <= 16 v  <=>  4 (r^2 + r) + 1 <= 64 v
        t[v] = static_cast<uint8_t>(4 * (r * r + r) + 1 <= 64 * v ? r + 1 : r);
    }
    return t;
}
constexpr std::array<uint8_t, 201> kRoot = MakeRootTable();

}  // namespace

void char_image_copy(const CharImageRef& ref, NormalizedCharImage* image) {
    const CharBox& b = *ref.box;
    const int w = std::min(b.x2 - b.x1 + 1, kNormSize), h = std::min(b.y2 - b.y1 + 1, kNormSize);
    const int stride = Stride(ref);
    for (int i = 0; i < h; ++i) {
        uint8_t* out = image->pixels + (i + 2) * F + 2;
        const uint8_t* src = ref.rows + static_cast<size_t>(b.y1 + i) * static_cast<size_t>(stride);
        // A source byte at a time, its pixels from the top bit down.
        for (int j = 0, bit = b.x1; j < w;) {
            const unsigned byte = src[bit >> 3];
            const int last = std::min(w, j + 8 - (bit & 7));
            for (int shift = 7 - (bit & 7); j < last; ++j, ++bit, --shift) out[j] = static_cast<uint8_t>(byte >> shift & 1);
        }
    }
    image->width = w;
    image->height = h;
}

void char_image_resample(const CharImageRef& ref, NormalizedCharImage* image, int size, bool stretch) {
    const CharBox& b = *ref.box;
    const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
    const int rowStep = static_cast<int>((static_cast<int64_t>((stretch ? h : size) - 1) * 65536) / 47);
    const int colStep = static_cast<int>((static_cast<int64_t>((stretch ? w : size) - 1) * 65536) / 47);
    const int rows = SampleCount(h - 1, rowStep), cols = SampleCount(w - 1, colStep);
    const int stride = Stride(ref);
    int sx[kNormSize];
    for (int j = 0; j < cols; ++j) sx[j] = b.x1 + static_cast<int>((static_cast<int64_t>(j) * colStep + 32768) >> 16);
    for (int i = 0; i < rows; ++i) {
        const int y = b.y1 + static_cast<int>((static_cast<int64_t>(i) * rowStep + 32768) >> 16);
        uint8_t* out = image->pixels + (i + 2) * F + 2;
        for (int j = 0; j < cols; ++j) out[j] = static_cast<uint8_t>(SourceBit(ref.rows, stride, sx[j], y));
    }
    image->width = cols;
    image->height = rows;
}

namespace {

// The enlargement for one factor (1 to 4; the majority window's radius
// follows from it), so that the replication and the window sums are
// unrolled: a source row's bits are read a byte at a time, each pixel
// written factor times, and each sample sums its 3 or 5 column sums.
template <int kFactor>
void EnlargeBy(const CharImageRef& ref, NormalizedCharImage* image, int size, bool stretch) {
    const CharBox& b = *ref.box;
    const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
    // The replicated image: +1 black, -1 white, a frame of 2 zeros around it.
    constexpr int kRep = 2 * 96 + 4;
    const int rw = kFactor * w + 4, rh = kFactor * h + 4;
    int8_t rep[kRep * kRep];
    std::memset(rep, 0, static_cast<size_t>(rw) * static_cast<size_t>(rh));
    const int stride = Stride(ref);
    for (int y = 0; y < h; ++y) {
        int8_t* row = rep + (2 + y * kFactor) * rw + 2;
        const uint8_t* src = ref.rows + static_cast<size_t>(b.y1 + y) * static_cast<size_t>(stride);
        int x = 0, bit = b.x1;
        while (x < w) {
            const unsigned byte = src[bit >> 3];
            const int last = std::min(w, x + 8 - (bit & 7));
            for (int shift = 7 - (bit & 7); x < last; ++x, ++bit, --shift) {
                const int8_t v = static_cast<int8_t>(((byte >> shift) & 1) * 2 - 1);
                for (int f = 0; f < kFactor; ++f) row[x * kFactor + f] = v;
            }
        }
        for (int f = 1; f < kFactor; ++f) std::memcpy(row + f * rw, row, static_cast<size_t>(kFactor * w));
    }
    const int rowStep = static_cast<int>((static_cast<int64_t>(kFactor * (stretch ? h : size) - 1) * 65536) / 47);
    const int colStep = static_cast<int>((static_cast<int64_t>(kFactor * (stretch ? w : size) - 1) * 65536) / 47);
    const int rows = SampleCount(kFactor * h - 1, rowStep), cols = SampleCount(kFactor * w - 1, colStep);
    constexpr int kRadius = kFactor == 4 ? 2 : 1;
    int sx[kNormSize];
    for (int j = 0; j < cols; ++j) sx[j] = 2 + static_cast<int>((static_cast<int64_t>(j) * colStep + 32768) >> 16);
    // Window sums in two passes over the whole row: the column sums of the
    // window's rows, then the sums of the window's columns at every column;
    // each sample reads its column's sum. The sums (at most 25 ones) fit in
    // bytes, so both passes run 16 columns a step.
    int8_t column[kRep], window[kRep];
    for (int i = 0; i < rows; ++i) {
        const int y = 2 + static_cast<int>((static_cast<int64_t>(i) * rowStep + 32768) >> 16);
        const int8_t* top = rep + (y - kRadius) * rw;
        for (int x = 0; x < rw; ++x) {
            int8_t s = top[x];
            for (int dy = 1; dy <= 2 * kRadius; ++dy) s = static_cast<int8_t>(s + top[dy * rw + x]);
            column[x] = s;
        }
        for (int x = kRadius; x < rw - kRadius; ++x) {
            int8_t s = column[x - kRadius];
            for (int dx = 1 - kRadius; dx <= kRadius; ++dx) s = static_cast<int8_t>(s + column[x + dx]);
            window[x] = s;
        }
        uint8_t* out = image->pixels + (i + 2) * F + 2;
        for (int j = 0; j < cols; ++j) out[j] = window[sx[j]] >= 0 ? 1 : 0;
    }
    image->width = cols;
    image->height = rows;
}

}  // namespace

void char_image_enlarge(const CharImageRef& ref, NormalizedCharImage* image, int size, bool stretch) {
    const CharBox& b = *ref.box;
    const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
    const int factor = stretch ? 2 : std::min(47 / size + 1, 4);
    constexpr int kRep = 2 * 96 + 4;
    if (factor * w + 4 > kRep || factor * h + 4 > kRep) {
        // Only a caller re-using the stretched method on a large box gets
        // here; resampling serves it without a larger buffer.
        char_image_resample(ref, image, size, true);
        return;
    }
    if (factor == 1)
        EnlargeBy<1>(ref, image, size, stretch);
    else if (factor == 2)
        EnlargeBy<2>(ref, image, size, stretch);
    else if (factor == 3)
        EnlargeBy<3>(ref, image, size, stretch);
    else
        EnlargeBy<4>(ref, image, size, stretch);
}

int char_image_normalize(const CharImageRef& ref, NormalizedCharImage* image, int reference_size, int mode,
                         int32_t* method) {
    std::memset(image->pixels, 0, sizeof(image->pixels));
    image->width = image->height = 0;
    const CharBox& b = *ref.box;
    if (b.x2 < b.x1 || b.y2 < b.y1) return -1;
    const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
    int m = std::max(w, h);
    if (m <= reference_size / 2) m = reference_size;

    auto choose = [&]() {
        if (m < 37) {
            char_image_enlarge(ref, image, m, false);
            return kNormEnlargeUniform;
        }
        if (m <= kNormSize) {
            char_image_copy(ref, image);
            return kNormCopy;
        }
        if (w < kNormSize || h < kNormSize || w >= 3 * h || h >= 3 * w) {
            char_image_resample(ref, image, m, false);
            return kNormResampleUniform;
        }
        char_image_resample(ref, image, m, true);
        return kNormResampleStretch;
    };

    if (mode == 1) {
        if (*method == kNormResampleStretch)
            char_image_resample(ref, image, m, true);
        else if (*method == kNormEnlargeStretch)
            char_image_enlarge(ref, image, m, true);
        else
            choose();
        return 0;
    }
    const CharNormMethod used = choose();
    if (w < kNormSize && h < kNormSize)
        *method = (m / 3 < h && m / 3 < w) ? kNormEnlargeStretch : kNormNoAlternative;
    else
        *method = used == kNormResampleStretch ? kNormNoAlternative : kNormResampleStretch;
    return 0;
}

int char_features_extract(NormalizedCharImage* image, FeatureHolder* out) {
    uint8_t* px = image->pixels;
    const int W = image->width, H = image->height;
    int32_t row[F], col[F], rise[kDiagonal], fall[kDiagonal];
    std::fill(row, row + F, 4);
    std::fill(col, col + F, 4);
    std::fill(rise, rise + kDiagonal, 4);
    std::fill(fall, fall + kDiagonal, 4);

    int black = 0, contour = 0;
    char_image_mark_contour(px, W, H, row, col, rise, fall, &black, &contour);
    if (black == 0) return -2;
    if (contour == 0) return -3;

    Work w;
    w.px = px;
    const int d = black / (2 * contour);
    w.k = d + 1;
    w.q = d + 2;
    Extent(row, 1, H + 2, &w.r0, &w.r1);
    Extent(col, 1, W + 2, &w.c0, &w.c1);
    Extent(rise, 2, W + H + 4, &w.u0, &w.u1);
    Extent(fall, 50 - W, H + 52, &w.f0, &w.f1);

    // Contour runs and diagonal lists of the rows around the extent, from
    // the rows' contour masks (rows outside the frame have none).
    uint64_t masks[F + 2];
    uint64_t* mask = masks + 1;
    mask[-1] = mask[F] = 0;
    for (int r = 0; r < F; ++r) mask[r] = ValueMask(px + r * F, 2);
    std::memset(w.rising_n, 0, sizeof(w.rising_n));
    std::memset(w.falling_n, 0, sizeof(w.falling_n));
    std::memset(w.vertical_n, 0, sizeof(w.vertical_n));
    for (int r = 0; r < F; ++r) w.runs[r][0] = 0;
    const uint64_t span = ColumnRange(w.c0 - 1, w.c1 + 1);
    for (int r = w.r0 - 1; r <= w.r1 + 1; ++r) {
        const uint64_t m = mask[r] & span, up = mask[r - 1], down = mask[r + 1];
        uint8_t* run = w.runs[r];
        int n = 0;
        uint64_t starts = m & ~(m << 1), ends = m & ~(m >> 1);
        for (; starts; starts &= starts - 1, ends &= ends - 1) {
            run[n] = static_cast<uint8_t>(LowestBit(starts));
            run[n + 1] = static_cast<uint8_t>(LowestBit(ends));
            n += 2;
        }
        run[n] = 0;
        hist_vertical_prepare(w, r);
        // The diagonal passes read rows r0..r1 only.
        if (r < w.r0 || r > w.r1) continue;
        // Rising: contour at upper right (c + 1 above) or lower left (c - 1
        // below); kept when black lies at upper left or lower right.
        const uint64_t ur = up >> 1, ll = down << 1;
        int nr = 0;
        for (uint64_t b = m & (ur | ll); b; b &= b - 1) {
            const int c = LowestBit(b);
            const int tests = (At(px, r - 1, c - 1) == 1) << 2 | (At(px, r + 1, c + 1) == 1) << 3;
            if (!tests) continue;
            w.rising[r][2 * nr] = static_cast<uint8_t>(c);
            w.rising[r][2 * nr + 1] = static_cast<uint8_t>((ur >> c & 1) + (ll >> c & 1) + tests);
            ++nr;
        }
        // Falling: contour at upper left or lower right; kept when black
        // lies at upper right or lower left.
        const uint64_t ul = up << 1, lr = down >> 1;
        int nf = 0;
        for (uint64_t b = m & (ul | lr); b; b &= b - 1) {
            const int c = LowestBit(b);
            const int tests = (At(px, r - 1, c + 1) == 1) << 2 | (At(px, r + 1, c - 1) == 1) << 3;
            if (!tests) continue;
            w.falling[r][2 * nf] = static_cast<uint8_t>(c);
            w.falling[r][2 * nf + 1] = static_cast<uint8_t>((ul >> c & 1) + (lr >> c & 1) + tests);
            ++nf;
        }
        w.rising_n[r] = static_cast<uint8_t>(nr);
        w.falling_n[r] = static_cast<uint8_t>(nf);
    }
    for (int r = w.r0; r <= w.r1; ++r) {
        const uint64_t m = mask[r] & span;
        w.left[r] = m & m << 1;
        w.right[r] = m & m >> 1;
    }
    for (int r = w.r0 - 1; r <= w.r1 + 1; ++r) w.black[r] = ValueMask(px + r * F, 1);
    BandOrder<false>(w, w.rising, w.rising_n, &w.rising_adds);
    BandOrder<true>(w, w.falling, w.falling_n, &w.falling_adds);
    w.popcount = bitcount::HasInstruction();

    int32_t row1[F], col1[F], rise1[kDiagonal], fall1[kDiagonal];
    profile_blur(row, row1, F);
    profile_blur(col, col1, F);
    profile_blur(rise, rise1, kDiagonal);
    profile_blur(fall, fall1, kDiagonal);

    // Adjacency of contour pixels, then the second blur.
    profile_add_adjacency(mask, W, H, row, col, rise, fall);
    int32_t row2[F], col2[F], rise2[kDiagonal], fall2[kDiagonal];
    profile_blur(row, row2, F);
    profile_blur(col, col2, F);
    profile_blur(rise, rise2, kDiagonal);
    profile_blur(fall, fall2, kDiagonal);

    struct Direction {
        const int32_t* across;
        int a0, a1;
        const int32_t* along;
        int l0, l1;
        int axis;
        void (*histogram)(const Work&, int, int, int32_t*);
        Quotient divisor;
    };
    const uint32_t e = static_cast<uint32_t>(contour);
    const Direction directions[4] = {
        {row1, w.r0, w.r1, col2, w.c0, w.c1, F, hist_horizontal_strokes, Quotient(e * 90)},
        {col1, w.c0, w.c1, row2, w.r0, w.r1, F, hist_vertical_strokes, Quotient(e * 90)},
        {rise1, w.u0, w.u1, fall2, w.f0, w.f1, kDiagonal, hist_rising_strokes, Quotient(e * 60)},
        {fall1, w.f0, w.f1, rise2, w.u0, w.u1, kDiagonal, hist_falling_strokes, Quotient(e * 60)},
    };
    uint8_t* v = out->vector;
    int32_t hist[kHistogram] = {}, blurred[kHistogram];
    for (const Direction& dir : directions) {
        int across[12], along[6];
        profile_equal_split(dir.across, dir.a0, dir.a1, 12, across);
        profile_equal_split(dir.along, dir.l0, dir.l1, 6, along);
        for (int j = 0; j < 6; ++j) {
            const int ws = j == 0 ? dir.l0 : along[j - 1], we = along[j];
            std::memset(hist, 0, sizeof(int32_t) * static_cast<size_t>(dir.axis));
            dir.histogram(w, ws, we, hist);
            profile_blur(hist, blurred, dir.axis);
            uint32_t sums[12];
            hist_band_sums(blurred, dir.a0, across, sums);
            for (int i = 0; i < 12; ++i) {
                const uint32_t value = static_cast<uint16_t>(dir.divisor.Of(sums[i] * 720u));
                *v++ = value == 0 ? 0 : kRoot[std::min<uint32_t>(value, 200)];
            }
        }
    }
    out->length = kFeatureDimension;
    return 0;
}

int char_box_features(const CharImageRef& ref, int reference_size, uint8_t out[kFeatureDimension]) {
    NormalizedCharImage image;
    int32_t method = 0;
    if (const int r = char_image_normalize(ref, &image, reference_size, 0, &method)) return r;
    FeatureHolder holder{0, out};
    return char_features_extract(&image, &holder);
}
