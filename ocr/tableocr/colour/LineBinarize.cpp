/*
 * Sets the bits of dark pixels by comparing each with thresholds taken from its grey
 * neighbourhood, either along lines or over a whole box. A threshold is the mean plus k standard
 * deviations; when the first one does not settle a pixel, a second is taken from the lighter part
 * of the window alone. The line search tests short seed runs in a grid of tiles and extends the
 * successful ones in pieces of ten pixels, both ways along rows and columns. Bits are only ever
 * added, and a set bit is accepted untested, so the bitmap's contents on entry influence the
 * result.
 */
#include "ocr/tableocr/colour/LineBinarize.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Even 25 values of 255 give a sum of squares of 1625625, which fits int32_t and is below 2^24, so
// it also converts to float exactly.
constexpr std::array<int32_t, 256> kSquares = [] {
    std::array<int32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = i * i;
    return t;
}();

// The window's values (at most 25), their sum and sum of squares.
struct Gathered {
    uint8_t v[25];
    int n = 0;
    int32_t sum = 0, squares = 0;
};

// Clips the window to the page and reads it row by row until 25 values are held. A larger window
// is therefore cut short: one of 7 x 7 gives three full rows and 4 values of the fourth. A window
// wholly off the page gives n = 0, which callers must check before dividing.
Gathered Gather(const uint8_t* grey, int width, int height, const GreyWindow& w) {
    Gathered g;
    const int x0 = std::max(w.x0, 0), x1 = std::min(w.x1, width - 1);
    const int y0 = std::max(w.y0, 0), y1 = std::min(w.y1, height - 1);
    if (x1 < x0) return g;
    // Row by row, the first 25 values; sums in registers.
    const int cols = std::min(x1 - x0 + 1, 25);
    int n = 0;
    int32_t sum = 0, squares = 0;
    for (int y = y0; y <= y1 && n < 25; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(width) * y + x0;
        const int take = std::min(cols, 25 - n);
        for (int i = 0; i < take; ++i) {
            const int u = row[i];
            g.v[n + i] = static_cast<uint8_t>(u);
            sum += u;
            squares += u * u;
        }
        n += take;
    }
    g.n = n;
    g.sum = sum;
    g.squares = squares;
    return g;
}

// Mean plus k standard deviations, truncated to an integer; n must not be 0. Twenty values of 200
// and five of 50 have mean 170 and deviation 60, so k = -0.5 gives 140.
int Threshold(float k, float sumF, float squaresF, int n) {
    const float m = sumF / static_cast<float>(n);
    // Rounding can push the variance of a flat window just below 0, and the square root would then
    // be NaN.
    const float var = std::max(0.0f, squaresF / static_cast<float>(n) - m * m);
    return static_cast<int>(k * std::sqrt(var) + m);
}

// The background part of the window: the values at least t.
void Background(const Gathered& g, int t, int* j, int32_t* sum, int32_t* squares) {
    *j = 0, *sum = 0, *squares = 0;
    for (int i = 0; i < g.n; ++i)
        if (g.v[i] >= t) ++*j, *sum += g.v[i], *squares += kSquares[g.v[i]];
}

#if defined(__SSE2__)
// A full 5 x 5 window inside the page, read straight from its rows: rows 0-1
// and 2-3 in one vector each, row 4 in the low half of a third; each row is
// loaded 8 bytes wide and its 3 bytes past the window are masked to 0. The
// sums and the background split are the ones of Gather and Background, so
// the answers are those of the pixel tests; the squares are vector
// multiplies here rather than the table, which gives the same integers.
struct Window5 {
    __m128i a, b, c;
    int32_t sum, squares;
};

inline __m128i Row8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The byte sums arrive as two 64-bit halves; their low 32 bits suffice, as 25 values add up to
// 6375 at most.
inline int32_t SumLanes64(__m128i s) { return _mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8)); }

// Bytes are widened to 16 bits so that the multiply-add can square them and add neighbours into
// 32-bit lanes; a pair reaches 130050, too much for 16 bits.
inline __m128i Squares32(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    return _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi));
}

inline int32_t SumLanes32(__m128i q) {
    q = _mm_add_epi32(q, _mm_srli_si128(q, 8));
    q = _mm_add_epi32(q, _mm_srli_si128(q, 4));
    return _mm_cvtsi128_si32(q);
}

inline Window5 Load5(const uint8_t* p, size_t stride) {
    // The arguments run from the highest byte down, so bytes 0-4 and 8-12 are kept: the five
    // window values of the row in each half.
    const __m128i keep = _mm_set_epi8(0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1);
    Window5 w;
    w.a = _mm_and_si128(_mm_unpacklo_epi64(Row8(p), Row8(p + stride)), keep);
    w.b = _mm_and_si128(_mm_unpacklo_epi64(Row8(p + 2 * stride), Row8(p + 3 * stride)), keep);
    w.c = _mm_and_si128(Row8(p + 4 * stride), keep);
    const __m128i zero = _mm_setzero_si128();
    // The sum of absolute differences against zero is simply the sum of the bytes.
    w.sum = SumLanes64(_mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(w.a, zero), _mm_sad_epu8(w.b, zero)),
                                     _mm_sad_epu8(w.c, zero)));
    w.squares = SumLanes32(_mm_add_epi32(_mm_add_epi32(Squares32(w.a), Squares32(w.b)), Squares32(w.c)));
    return w;
}

// The values of at least t (1 to 255): their count, sum and sum of squares.
inline void Background5(const Window5& w, int t, int* j, int32_t* sum, int32_t* squares) {
    const __m128i lanes = _mm_set_epi8(0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1);
    const __m128i row4 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1);
    const __m128i tt = _mm_set1_epi8(static_cast<char>(t)), one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    const auto at = [&](__m128i v, __m128i valid) {
        // SSE2 has no unsigned byte "at least" comparison, so the larger of v and t is compared
        // with v: for t = 140, a 200 stays 200 and matches, while a 50 becomes 140 and does not. t
        // must fit a byte, which is why callers settle thresholds outside 1 to 255 beforehand.
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, tt), v), valid);
    };
    const __m128i ka = at(w.a, lanes), kb = at(w.b, lanes), kc = at(w.c, row4);
    const __m128i va = _mm_and_si128(w.a, ka), vb = _mm_and_si128(w.b, kb), vc = _mm_and_si128(w.c, kc);
    // Each match counts 1, and a lane collects at most 3 from the three vectors, so the byte
    // additions cannot overflow.
    const __m128i ones = _mm_add_epi8(_mm_add_epi8(_mm_and_si128(ka, one), _mm_and_si128(kb, one)),
                                      _mm_and_si128(kc, one));
    *j = SumLanes64(_mm_sad_epu8(ones, zero));
    *sum = SumLanes64(
        _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(va, zero), _mm_sad_epu8(vb, zero)), _mm_sad_epu8(vc, zero)));
    *squares = SumLanes32(_mm_add_epi32(_mm_add_epi32(Squares32(va), Squares32(vb)), Squares32(vc)));
}

// Whether the 5 x 5 window around (x, y) lies inside the page and its rows
// can be read 8 bytes wide from x - 2 without passing the page's end.
inline bool Inside5(int width, int height, int x, int y) {
    // The 8-byte load covers x - 2 to x + 5. At width 100 and x = 97 it takes in three bytes of
    // the following row, which is harmless as they are masked off, but after the last row there
    // are none to read; hence the final condition.
    return x >= 2 && y >= 2 && x + 2 < width && y + 2 < height && (x + 5 < width || y + 3 < height);
}

// niblack_pixel_test on a full 5 x 5 window whose top-left value is at p.
inline int Niblack5(const uint8_t* p, size_t stride, float k, int u) {
    const Window5 w = Load5(p, stride);
    if (w.sum == 0) return 1;
    if (w.sum >= 25 * 255) return 0;
    const int t1 = Threshold(k, static_cast<float>(w.sum), static_cast<float>(w.squares), 25);
    // Every value is at least a threshold of 0 or below (j = n), none reaches
    // one above 255 (j = 0).
    if (t1 <= 0 || t1 > 255) return 0;
    int j;
    int32_t sk, qk;
    Background5(w, t1, &j, &sk, &qk);
    if (j == 25 || j == 0) return 0;
    if (u < t1) return 1;
    // With k at or below 0 the second threshold cannot exceed the background mean, so a pixel at
    // or above that mean fails without a square root.
    if (k <= 0 && u * j >= sk) return 0;
    return u < Threshold(k, static_cast<float>(sk), static_cast<float>(qk), j) ? 1 : 0;
}

// contrast_pixel_test on a full 5 x 5 window whose top-left value is at p.
inline int Contrast5(const uint8_t* p, size_t stride, float k, int u) {
    const Window5 w = Load5(p, stride);
    // An all-black window fails here, whereas Niblack5 passes it.
    if (w.sum == 0 || w.sum >= 25 * 255) return 0;
    if (k >= 0 && u * 25 < w.sum) return 1;
    const int t1 = Threshold(k, static_cast<float>(w.sum), static_cast<float>(w.squares), 25);
    if (u < t1) return 1;
    // Here t1 <= u <= 255; a threshold of 0 or below leaves no darker part.
    if (t1 <= 0) return 0;
    int j;
    int32_t sk, qk;
    Background5(w, t1, &j, &sk, &qk);
    const int dark = 25 - j;
    if (dark == 0 || j == 0) return 0;
    const int32_t darkSum = w.sum - sk;
    // The same 30 percent contrast rule as in contrast_pixel_test; the two must stay in step,
    // since the choice between them depends only on window size and position.
    if (darkSum > dark && (sk / j) * 100 / (darkSum / dark) - 100 < 30) return 0;
    if (k >= 0 && u * j < sk) return 1;
    if (k == 0) return 0;
    return u < Threshold(k, static_cast<float>(sk), static_cast<float>(qk), j) ? 1 : 0;
}
#endif

bool BinBit(const uint8_t* bits, int width, int x, int y) {
    return (bits[static_cast<size_t>((width + 7) / 8) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}
void BinSetBit(uint8_t* bits, int width, int x, int y) {
    bits[static_cast<size_t>((width + 7) / 8) * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

GreyWindow Around(int x, int y, int half) { return GreyWindow{x - half, y - half, x + half, y + half}; }

// One run along a row (horizontal) or a column; step +1 or -1.
int Run(const uint8_t* grey, int width, int height, bool horizontal, int fixed, int first, int last, int step,
        int windowSize, int misses, float k, uint8_t* bits) {
    // Positions are clamped rather than refused, so a span reaching past the page shrinks to the
    // part inside, and one wholly outside becomes the edge pixel.
    const int limit = (horizontal ? width : height) - 1;
    fixed = std::clamp(fixed, 0, (horizontal ? height : width) - 1);
    first = std::clamp(first, 0, limit);
    last = std::clamp(last, 0, limit);
    const int half = (windowSize - 1) / 2;
#if defined(__SSE2__)
    const size_t stride = static_cast<size_t>(width);
#endif
    for (int p = first; step > 0 ? p <= last : p >= last; p += step) {
        const int x = horizontal ? p : fixed, y = horizontal ? fixed : p;
        // A pixel set earlier counts as a pass and uses up no miss, which also makes it cheap to
        // follow the same stretch again.
        if (BinBit(bits, width, x, y)) continue;
#if defined(__SSE2__)
        // Inside the page the 5 x 5 window is read from its rows in place;
        // at the page's edges the clipped window is gathered.
        const bool passes = windowSize == 5 && Inside5(width, height, x, y)
                                ? Niblack5(grey + stride * (y - 2) + (x - 2), stride, k, grey[stride * y + x]) != 0
                                : niblack_pixel_test(grey, width, height, Around(x, y, half), k, x, y) != 0;
#else
        const bool passes = niblack_pixel_test(grey, width, height, Around(x, y, half), k, x, y) != 0;
#endif
        if (passes) {
            BinSetBit(bits, width, x, y);
            continue;
        }
        // Misses are counted over the whole run, not in a row: an allowance of 4 tolerates three
        // failures and the fourth ends the run. Bits set before that stay set.
        if (--misses <= 0) return 0;
    }
    return 1;
}

}  // namespace

// Decides whether a pixel is dark for the line runs; (x, y) itself must lie on the page, since
// only the window is clipped. Take twenty values of 200 and five of 50 with k = -0.5: the first
// threshold is 140, so a 50 passes at once. The background is then the twenty 200s, and a 200
// fails because 200 * 20 is not below their sum of 4000.
int niblack_pixel_test(const uint8_t* grey, int width, int height, const GreyWindow& window, float k, int x, int y) {
    const Gathered g = Gather(grey, width, height, window);
    if (g.n == 0) return 0;
    if (g.sum == 0) return 1;
    if (g.sum >= g.n * 255) return 0;
    const int t1 = Threshold(k, static_cast<float>(g.sum), static_cast<float>(g.squares), g.n);
    int j;
    int32_t sk, qk;
    Background(g, t1, &j, &sk, &qk);
    // With no value below the threshold there is no darker part to detect, and with none at or
    // above it the second threshold would divide by 0.
    if (j == g.n || j == 0) return 0;
    const int u = grey[static_cast<size_t>(width) * y + x];
    if (u < t1) return 1;
    if (k <= 0 && u * j >= sk) return 0;
    return u < Threshold(k, static_cast<float>(sk), static_cast<float>(qk), j) ? 1 : 0;
}

// A variant for filling boxes, which also demands contrast between the two parts of the window.
// Black and white windows both fail, and for k of 0 or more a pixel below the window mean passes
// before any threshold is computed.
int contrast_pixel_test(const uint8_t* grey, int width, int height, const GreyWindow& window, float k, int x, int y) {
    const Gathered g = Gather(grey, width, height, window);
    if (g.n == 0 || g.sum == 0 || g.sum >= g.n * 255) return 0;
    const int u = grey[static_cast<size_t>(width) * y + x];
    if (k >= 0 && u * g.n < g.sum) return 1;
    const int t1 = Threshold(k, static_cast<float>(g.sum), static_cast<float>(g.squares), g.n);
    if (u < t1) return 1;
    int j;
    int32_t sk, qk;
    Background(g, t1, &j, &sk, &qk);
    const int dark = g.n - j;
    if (dark == 0 || j == 0) return 0;
    const int32_t darkSum = g.sum - sk;
    // The background mean must exceed the dark mean by 30 percent, in integer arithmetic: 200
    // against 160 gives 25 and fails, 200 against 150 gives 33 and goes on. A dark part averaging
    // 1 or less skips the rule, which also keeps the divisor from being 0.
    if (darkSum > dark && (sk / j) * 100 / (darkSum / dark) - 100 < 30) return 0;
    if (k >= 0 && u * j < sk) return 1;
    // For k = 0 the second threshold is the background mean itself, and the line above has already
    // found the pixel no darker than that.
    if (k == 0) return 0;
    return u < Threshold(k, static_cast<float>(sk), static_cast<float>(qk), j) ? 1 : 0;
}

int run_test_right(const uint8_t* grey, int width, int height, int first, int last, int row, int windowSize,
                   int misses, float k, uint8_t* bits) {
    return Run(grey, width, height, true, row, first, last, 1, windowSize, misses, k, bits);
}
// Runs backwards, so first is the right end and last the left one; given the other way round, the
// run is empty and returns 1.
int run_test_left(const uint8_t* grey, int width, int height, int first, int last, int row, int windowSize,
                  int misses, float k, uint8_t* bits) {
    return Run(grey, width, height, true, row, first, last, -1, windowSize, misses, k, bits);
}
int run_test_down(const uint8_t* grey, int width, int height, int column, int first, int last, int windowSize,
                  int misses, float k, uint8_t* bits) {
    return Run(grey, width, height, false, column, first, last, 1, windowSize, misses, k, bits);
}
// As in run_test_left, first must be the larger coordinate, here the lower end of the run.
int run_test_up(const uint8_t* grey, int width, int height, int column, int first, int last, int windowSize,
                int misses, float k, uint8_t* bits) {
    return Run(grey, width, height, false, column, first, last, -1, windowSize, misses, k, bits);
}

void binarize_box(const uint8_t* grey, int width, int height, int windowWidth, int windowHeight, int x0, int y0,
                  int x1, int y1, float k, uint8_t* bits) {
    // Half sizes round down, so an even window size acts as the next smaller odd one: 4 gives a
    // half of 1 and 3 pixels across.
    const int hx = (windowWidth - 1) / 2, hy = (windowHeight - 1) / 2;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
#if defined(__SSE2__)
    const size_t stride = static_cast<size_t>(width);
    const bool five = windowWidth == 5 && windowHeight == 5;
#endif
    // The tests read only the grey page, not the bits, so the order of the pixels does not affect
    // the result; a box wholly off the page leaves both loops empty.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (BinBit(bits, width, x, y)) continue;
#if defined(__SSE2__)
            const bool passes =
                five && Inside5(width, height, x, y)
                    ? Contrast5(grey + stride * (y - 2) + (x - 2), stride, k, grey[stride * y + x]) != 0
                    : contrast_pixel_test(grey, width, height, GreyWindow{x - hx, y - hy, x + hx, y + hy}, k, x, y) !=
                          0;
#else
            const bool passes =
                contrast_pixel_test(grey, width, height, GreyWindow{x - hx, y - hy, x + hx, y + hy}, k, x, y) != 0;
#endif
            if (passes) BinSetBit(bits, width, x, y);
        }
}

// Returns 0 only when the reach array cannot be allocated, with the bitmap untouched. The reach
// entries, one a row and one a column, tell how far that line has been followed, so that a later
// tile extends backwards only over the gap.
int binarize_along_lines(const uint8_t* grey, int width, int height, int windowSize, float k, uint8_t* bits) {
    auto* reach = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(width) + height + 2, sizeof(int32_t)));
    if (!reach) return 0;
    int32_t* rowReach = reach;
    int32_t* colReach = reach + height + 1;
    constexpr int kMisses = 4;
    // R and C lie 10 past the tile's top and left edges, just behind the seed runs. Tiles are 30
    // rows by 50 columns: R = 10 covers rows 0-29 and R = 40 rows 30-59, clipped at the page's
    // end.
    for (int R = 10; R - 10 < height; R += 30) {
        const int rowEnd = std::min(R + 20, height);
        for (int C = 10; C - 10 < width; C += 50) {
            const int colEnd = std::min(C + 40, width);
            int mark = 0;
            for (int y = R - 10; y < rowEnd; ++y) {
                if (!run_test_right(grey, width, height, C - 10, std::min(colEnd, C) - 1, y, windowSize, kMisses, k,
                                    bits)) {
                    // A failed seed still moves the reach up to the tile's edge, so a later tile
                    // searches back no further than here; the maximum keeps progress already made
                    // by a neighbouring seed.
                    rowReach[y] = std::max(rowReach[y], C - 10);
                    continue;
                }
                const int upper = std::min(y + 3, height - 1);
                // A good seed also follows the rows up to 3 away, which takes in thick or slightly
                // slanted lines. mark keeps successive seeds from repeating that work: a seed at
                // row 20 handles rows 17-23, and one at row 21 then begins at 23.
                for (int d = std::max(mark, y - 3); d <= upper; ++d) {
                    for (int xs = C - 11; xs > rowReach[d]; xs -= 10)
                        if (!run_test_left(grey, width, height, xs, xs - 9, d, windowSize, kMisses, k, bits)) break;
                    int xr = C;
                    for (; xr < colEnd; xr += 10)
                        if (!run_test_right(grey, width, height, xr, std::min(colEnd, xr + 10) - 1, d, windowSize,
                                            kMisses, k, bits))
                            break;
                    // The reach is the start of the piece that failed, or the end of the tile. If
                    // the first tile stops at 30, a seed in the next one extends left over 49-40
                    // and 39-30 and then halts; had it reached 50, there would be no leftward run.
                    rowReach[d] = xr;
                }
                mark = upper;
            }
            // The column pass repeats the scheme downwards and upwards with colReach. It comes
            // after the row pass of the same tile, so pixels set there already count as passes in
            // its runs.
            mark = 0;
            for (int x = C - 6; x < colEnd; ++x) {
                if (!run_test_down(grey, width, height, x, R - 10, std::min(rowEnd, R) - 1, windowSize, kMisses, k,
                                   bits)) {
                    colReach[x] = std::max(colReach[x], R - 10);
                    continue;
                }
                const int upper = std::min(x + 3, width - 1);
                for (int d = std::max(mark, x - 3); d <= upper; ++d) {
                    for (int ys = R - 11; ys > colReach[d]; ys -= 10)
                        if (!run_test_up(grey, width, height, d, ys, ys - 9, windowSize, kMisses, k, bits)) break;
                    int yr = R;
                    for (; yr < rowEnd; yr += 10)
                        if (!run_test_down(grey, width, height, d, yr, std::min(rowEnd, yr + 10) - 1, windowSize,
                                           kMisses, k, bits))
                            break;
                    colReach[d] = yr;
                }
                mark = upper;
            }
        }
    }
    OCR_FREE(reach);
    return 1;
}
