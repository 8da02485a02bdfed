// Local thresholds and binarisation: a Niblack threshold and two-class
// contrast for every pixel of the widened analysis rectangle (a full block
// near edges, a five-pixel cross elsewhere), the page's binarisation (Otsu in
// flat parts, the refined local threshold near edges) and the binarisation
// for ruled lines of one direction with its two-bit line map.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/ImageAnalysis.h"
#include "ocr/tableocr/SrcTableMain2/WorkerBands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Greys and Sobel magnitudes go in, one NiblackInfo cell per pixel comes out, and both
// binarisations then read those cells, so setNibThresholdInfo has to run before them. Each stage
// clips its rectangle, fills an argument struct and runs its row function, either directly or
// through runWorkerBands with the rows dealt out in turn. Refined thresholds are worked out again
// at each use and not written back, so a band's result does not depend on how far the others have
// got. The ruled-line stage adds a last step on the calling thread, which grows the finished map
// along the marks left by the bands.
constexpr const char* kThresholdUnit = "SrcTableMain2/LocalThreshold";

// The coarse table from 1024 on (a step of 256) and the exact integer root
// below it, both made once.
struct SqrtTable {
    // Entry i is 16 * sqrt(i), the root of 256 * i, so the index is the value in steps of 256.
    uint8_t v[256];
    uint8_t exact[1024];
    SqrtTable() {
        for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(std::min(255.0, std::floor(16.0 * std::sqrt(i))));
        v[0] = 1;
        for (int value = 0; value < 1024; ++value) {
            // The floating root may land just beside the integer; the two loops move it until r *
            // r <= value < (r + 1) * (r + 1).
            int r = static_cast<int>(std::sqrt(static_cast<double>(value)));
            while (r * r > value) --r;
            while ((r + 1) * (r + 1) <= value) ++r;
            exact[value] = static_cast<uint8_t>(r);
        }
    }
};
// Filled during static initialisation and only read afterwards, so the bands share it without a
// lock.
const SqrtTable kSqrt;

// floor(n / d) for the class means of a block of at most 25 pixels
// (0 <= n <= 25 * 255, 1 <= d <= 25) as a multiplication; checked for every
// such pair when compiled.
struct SmallDivide {
    // Entry d is 2^18 / d rounded up; entry 0 stays 0 and is no valid divisor. For d = 3 it is
    // 87382, and 100 * 87382 >> 18 gives 33. The largest product, 6375 * 2^18, still fits 32 bits.
    uint32_t m[26];
    constexpr SmallDivide() : m() {
        for (uint32_t d = 1; d <= 25; ++d) m[d] = ((1u << 18) + d - 1) / d;
    }
};
constexpr SmallDivide kDivide;
constexpr bool DividesExactly() {
    for (uint32_t d = 1; d <= 25; ++d)
        for (uint32_t n = 0; n <= 25 * 255; ++n)
            if (((n * kDivide.m[d]) >> 18) != n / d) return false;
    return true;
}
// Changing the shift or the block size without keeping the quotients exact stops the build here.
static_assert(DividesExactly());
// d must be 1 to 25, so the caller tests that both classes have pixels before it divides.
inline int DivideSmall(int n, int d) { return static_cast<int>((static_cast<uint32_t>(n) * kDivide.m[d]) >> 18); }

// Results below 0 and from 255 up share the stored value 255. As dark means grey < threshold, such
// a cell makes every grey except 255 dark.
inline int StoredThreshold(int t) { return t >= 255 || t < 0 ? 255 : t; }

// The weight in 64ths, cut towards zero: 0.2 becomes 12. A weight smaller than 1/64 becomes 0,
// which stores deviation 0 in each cell and thereby also turns off RefineAt.
inline int K64(double weight) { return static_cast<int>(weight * 64.0); }

// The threshold refinement of the cell at (x, y) (see refineNibThreshold).
inline void RefineAt(const NiblackInfo* cell, const HrImageInfo* info, int x, int y, int hd, int vd, int tolerance,
                     int* threshold, int* contrast) {
    const int w = info->width;
    const NiblackInfo& C = *cell;
    // Only a neighbour of smaller deviation takes part: none for a flat cell.
    if (C.deviation == 0) return;
    // The limit comes from the image info, whereas the tolerance is the caller's; the two play
    // different parts in the test below.
    const int tin = *threshold, cin = *contrast, lim = static_cast<int>(info->contrastLimit);
    int best = tin, con = cin;
    bool any = false;
    const auto visit = [&](const NiblackInfo& N) {
        if (!(N.deviation < C.deviation && N.threshold > 0)) return;
        // A neighbour counts if its contrast is above the limit or differs from this cell's by
        // less than the tolerance.
        if (!(N.contrast > lim || std::abs(cin - N.contrast) < tolerance)) return;
        any = true;
        // The highest threshold wins and brings its own contrast along. On a tie the earlier one
        // stays, in the order left, right, above, below.
        if (N.threshold > best) {
            best = N.threshold;
            con = N.contrast;
        }
    };
    // Neighbours lie hd columns or vd rows away, not next to the cell; those off the page are left
    // out.
    if (x - hd >= 0) visit(cell[-hd]);
    if (x + hd < w) visit(cell[hd]);
    if (y - vd >= 0) visit(cell[-static_cast<ptrdiff_t>(vd) * w]);
    if (y + vd < info->height) visit(cell[static_cast<ptrdiff_t>(vd) * w]);
    // Otherwise the threshold moves three quarters of the way to the best one: 100 with a best of
    // 140 gives 130. Since best starts at the cell's own value, refinement cannot lower a
    // threshold, and without a higher neighbour both outputs keep their values.
    if (!any) return;
    *threshold = (tin + 3 * best) / 4;
    *contrast = con;
}


// Block Niblack and two-class contrast of a W x W block, W known at compile time.
template <int W>
inline void BlockStats(const uint8_t* block, int stride, int k64, int* t, int* mean, int* dev, int* contrast) {
    int sum = 0, sq = 0;
    for (int r = 0; r < W; ++r) {
        const uint8_t* p = block + static_cast<ptrdiff_t>(r) * stride;
        for (int c = 0; c < W; ++c) {
            sum += p[c];
            sq += p[c] * p[c];
        }
    }
    // The mean is truncated before it is squared, which widens the spread of a nearly flat block:
    // 13 pixels of 100 and 12 of 101 give mean 100, variance 10096 - 10000 = 96 and deviation 9.
    // The block variants must truncate alike to agree with each other.
    const int mu = sum / (W * W);
    int d = 0, thr = mu;
    if (k64 != 0) {
        d = isqrtTable(std::max(0, sq / (W * W) - mu * mu));
        // The division cuts towards zero, so k64 = -12 and d = 20 lower the mean by 3, not 4.
        thr = mu + k64 * d / 64;
    }
    // The classes can only be split in a second pass because the threshold depends on the whole
    // block. A pixel equal to the threshold is light.
    int ds = 0, dn = 0;
    for (int r = 0; r < W; ++r) {
        const uint8_t* p = block + static_cast<ptrdiff_t>(r) * stride;
        for (int c = 0; c < W; ++c) {
            const bool dark = p[c] < thr;
            ds += dark ? p[c] : 0;
            dn += dark;
        }
    }
    const int ln = W * W - dn, ls = sum - ds;
    *t = thr;
    *mean = mu;
    *dev = d;
    *contrast = dn && ln ? std::abs(ds / dn - ls / ln) : 0;
}

#if defined(__SSE2__)
// BlockStats<5> with the 25 pixels in three vectors (rows 0-1, 2-3 and 4,
// five bytes of eight each); the same integer arithmetic, so the same
// results. It reads eight bytes from the block's left column on, so the
// caller keeps three bytes of the grey buffer after the block.
inline void BlockStats5Sse(const uint8_t* block, int stride, int k64, int* t, int* mean, int* dev, int* contrast) {
    // The arguments run from byte 15 down to byte 0, so this keeps bytes 0 to 4 and 8 to 12, the
    // five pixels of each of two rows.
    const __m128i keep = _mm_set_epi8(0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1);
    const __m128i keepLow = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1);
    const auto row = [&](int r) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + static_cast<ptrdiff_t>(r) * stride)); };
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_and_si128(_mm_unpacklo_epi64(row(0), row(1)), keep);
    const __m128i b = _mm_and_si128(_mm_unpacklo_epi64(row(2), row(3)), keep);
    const __m128i c = _mm_and_si128(row(4), keepLow);
    // The sum of absolute differences against zero leaves one byte sum in each 64-bit half; adding
    // the halves gives the total.
    const auto total = [](__m128i v) { return _mm_cvtsi128_si32(v) + _mm_cvtsi128_si32(_mm_srli_si128(v, 8)); };
    const int sum = total(_mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)), _mm_sad_epu8(c, zero)));
    const auto squares = [&](__m128i v) {
        // Widened to 16 bits, the bytes can be squared and added in pairs; a pair reaches at most
        // 130050 and needs the 32-bit lanes.
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        return _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi));
    };
    __m128i q = _mm_add_epi32(_mm_add_epi32(squares(a), squares(b)), squares(c));
    // Two folds bring the sum of all four lanes into the lowest one.
    q = _mm_add_epi32(q, _mm_srli_si128(q, 8));
    q = _mm_add_epi32(q, _mm_srli_si128(q, 4));
    const int sq = _mm_cvtsi128_si32(q);
    const int mu = sum / 25;
    int d = 0, thr = mu;
    if (k64 != 0) {
        d = isqrtTable(std::max(0, sq / 25 - mu * mu));
        thr = mu + k64 * d / 64;
    }
    int ds = 0, dn = 0;
    // With a threshold of 0 or less no pixel is dark. The test is needed because thr - 1 = -1
    // would turn into the byte 255 and make them all dark.
    if (thr > 0) {
        // p < thr as p <= thr - 1, unsigned; every pixel is dark from 256 on.
        const __m128i limit = _mm_set1_epi8(static_cast<char>(std::min(thr - 1, 255)));
        const auto dark = [&](__m128i v, __m128i used) {
            // SSE2 has no unsigned byte comparison, so min(v, limit) == v stands in for v <=
            // limit. The blanked bytes are 0 and would pass as dark, hence the mask.
            return _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v), used);
        };
        const __m128i da = dark(a, keep), db = dark(b, keep), dc = dark(c, keepLow);
        ds = total(_mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(_mm_and_si128(a, da), zero), _mm_sad_epu8(_mm_and_si128(b, db), zero)),
                                 _mm_sad_epu8(_mm_and_si128(c, dc), zero)));
        // The dark lanes as ones, added up (at most 3 a byte) and summed.
        const __m128i one = _mm_set1_epi8(1);
        const __m128i ones = _mm_add_epi8(_mm_add_epi8(_mm_and_si128(da, one), _mm_and_si128(db, one)), _mm_and_si128(dc, one));
        dn = total(_mm_sad_epu8(ones, zero));
    }
    const int ln = 25 - dn, ls = sum - ds;
    *t = thr;
    *mean = mu;
    *dev = d;
    *contrast = dn && ln ? std::abs(DivideSmall(ds, dn) - DivideSmall(ls, ln)) : 0;
}
#endif

// The worker of the threshold information.
struct NibArg {
    // runWorkerBands is given just the address and size of the argument struct, so keep the head
    // as its first member.
    BandHead head;
    const HrImageParam* param;
    HrImageInfo* info;
    // Both ends of the rectangle are inclusive, here and in the other argument structs.
    int x0, y0, x1, y1;
};

// Writes cells of its own rows only, and needs the Sobel data of both resolutions and their Otsu
// values to be in place.
void NibRows(const NibArg& a, int band, int workers) {
    HrImageInfo* info = a.info;
    const int W = info->window, h = W / 2, k64 = K64(a.param->niblackWeight);
    // Half the Otsu value is enough to count as near an edge, so weak edges get the full block
    // too.
    const int fullLimit = info->sobelOtsu / 2, halfLimit = static_cast<int>(info->halfSobelOtsu / 2);
    const int gs = info->grayStride, w = info->width, hw = info->halfWidth;
    for (int y = a.y0; y <= a.y1; ++y) {
        // A band takes the rows whose number leaves the remainder band: with 4 workers, band 1
        // gets rows 1, 5, 9. Adding workers first keeps the dividend from going negative.
        if ((workers + y - band) % workers) continue;
        const SobelInfo* srow = info->sobelInfo + static_cast<size_t>(w) * y;
        const SobelInfo* hrow = info->halfSobelInfo + static_cast<size_t>(hw) * (y / 2);
        NiblackInfo* out = info->niblackInfo + static_cast<size_t>(w) * y;
        const uint8_t* g = info->grayImage + static_cast<size_t>(gs) * y;
        for (int x = a.x0; x <= a.x1; ++x) {
            int t, mean, dev, contrast;
            // Either resolution is enough; one half-size cell covers two by two pixels of the
            // page.
            if (srow[x].magnitude > fullLimit || hrow[x / 2].magnitude > halfLimit) {
                // The top left corner of the block. The clipping in setNibThresholdInfo leaves h
                // pixels on each side, so it stays inside the page.
                const uint8_t* block = g + x - h - static_cast<ptrdiff_t>(h) * gs;
                if (W == 5) {
#if defined(__SSE2__)
                    // The eight-byte loads start at x - 2 and end at x + 5, so this keeps them
                    // within the row, also on the last one. With a stride of 100 the last x is 94;
                    // beyond it the plain version gives the same numbers.
                    if (x + 6 <= gs) BlockStats5Sse(block, gs, k64, &t, &mean, &dev, &contrast);
                    else BlockStats<5>(block, gs, k64, &t, &mean, &dev, &contrast);
#else
                    BlockStats<5>(block, gs, k64, &t, &mean, &dev, &contrast);
#endif
                } else if (W == 7) {
                    BlockStats<7>(block, gs, k64, &t, &mean, &dev, &contrast);
                } else {
                    calcBlockNiblack(W, block, gs, W, W * W, k64, &t, &mean, &dev);
                    int light, dark;
                    calcTwoClassContrast(block, W, gs, W, t, &contrast, &light, &dark);
                }
            } else {
                const uint8_t* c = g + x;
                const int v = c[0];
                // This gives what calcCrossNiblack would return for five equal greys, without the
                // table and the divisions.
                if (c[-h] == v && c[h] == v && c[-static_cast<ptrdiff_t>(h) * gs] == v && c[static_cast<ptrdiff_t>(h) * gs] == v) {
                    // A flat cross (the paper): its own value, no spread, no contrast.
                    t = mean = v;
                    dev = contrast = 0;
                } else {
                    // The arms are single pixels at distance h, so the cross spans the same width
                    // as the block.
                    calcCrossNiblack(c, h, h * gs, k64, &t, &mean, &dev, &contrast);
                }
            }
            NiblackInfo& c = out[x];
            c.mean = static_cast<uint8_t>(std::max(0, std::min(255, mean)));
            c.deviation = static_cast<uint8_t>(std::max(0, std::min(255, dev)));
            // Stored last: the contrast above was measured with the threshold before it was
            // limited to a byte.
            c.threshold = static_cast<uint8_t>(StoredThreshold(t));
            c.contrast = static_cast<uint8_t>(std::min(255, contrast));
        }
    }
}

// A nonzero code from the gate ends the band before it writes a row and becomes the band's result.
void* setNibThresholdInfoThread(void* p) {
    const auto* a = static_cast<const NibArg*>(p);
    if (const int rc = passBandGate(&a->head)) return bandResult(rc);
    NibRows(*a, a->head.band, a->head.workers);
    return bandResult(0);
}

struct BinArg {
    BandHead head;
    const HrImageInfo* info;
    const uint8_t* grey;
    int x0, y0, x1, y1;
    int otsu;
    const SobelInfo* sobel;
    const NiblackInfo* niblack;
    int edgeLimit, window;
    uint32_t contrastLimit;
    uint8_t* output;
};

// Bits are only set here, so dark pixels are added to what the output already holds.
void BinRows(const BinArg& a, int band, int workers) {
    const HrImageInfo* info = a.info;
    const int w = info->width, gs = info->grayStride, bs = info->bitStride;
    const int d = a.window / 2;
    for (int y = a.y0; y <= a.y1; ++y) {
        if ((workers + y - band) % workers) continue;
        const uint8_t* g = a.grey + static_cast<size_t>(gs) * y;
        const SobelInfo* s = a.sobel + static_cast<size_t>(w) * y;
        const NiblackInfo* n = a.niblack + static_cast<size_t>(w) * y;
        uint8_t* out = a.output + static_cast<size_t>(bs) * y;
        for (int x = a.x0; x <= a.x1; ++x) {
            int t = a.otsu;
            if (hasStrongNeighbourEdge(w, s + x, a.edgeLimit)) {
                t = n[x].threshold;
                // A window of 0 takes the stored threshold as it is.
                if (a.window > 0) {
                    int c = n[x].contrast;
                    // The contrast limit is passed as the tolerance, while RefineAt reads its own
                    // limit from info; through binarizeHrImage both are the same number. The
                    // refined contrast is not used here.
                    RefineAt(n + x, info, x, y, d, d, static_cast<int>(a.contrastLimit), &t, &c);
                }
            }
            // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
            if (g[x] < t) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

void* binarizeOtsuNibExtThread(void* p) {
    const auto* a = static_cast<const BinArg*>(p);
    if (const int rc = passBandGate(&a->head)) return bandResult(rc);
    BinRows(*a, a->head.band, a->head.workers);
    return bandResult(0);
}

struct RuledArg {
    BandHead head;
    const HrImageInfo* info;
    const uint8_t* grey;
    const NiblackInfo* niblack;
    const uint8_t* mask;
    uint8_t* output;
    uint8_t* lineBits;
    // Two bits a pixel make a row twice as long as one of the page's bit image.
    int lineBitsRowLength;
    int x0, y0, x1, y1;
    int lineWindow, extendWindow, tolerance, direction;
    // Least count and least run of pixels for a line, taken from the line window.
    int n, m;
};

// Gives each pixel 0 or 255 and may leave a mark in lineBits, which extendRuledLineMark later uses
// to fill gaps.
void RuledRows(const RuledArg& a, int band, int workers) {
    const HrImageInfo* info = a.info;
    const int w = info->width, gs = info->grayStride;
    const int hw = info->window / 2, lim = static_cast<int>(info->contrastLimit);
    // White paper (a flat white cell on a white stretch of its line) comes
    // out 0 and unmarked: no refinement, the structure test's first count
    // finds nothing and the contrast stays below the limit.
    const bool paperTest = lim > 0 && a.n >= 1 && a.m >= 1 && hw >= 1;
    // The step to the next pixel along the searched line: one byte for direction 1, one row for
    // direction 2.
    const ptrdiff_t along = a.direction == 1 ? 1 : gs;
    for (int y = a.y0; y <= a.y1; ++y) {
        // Rows are counted from y0 here. While y - y0 is less than band the remainder is negative,
        // which also skips the row.
        if ((y - a.y0 - band) % workers) continue;
        const uint8_t* g = a.grey + static_cast<size_t>(gs) * y;
        const uint8_t* mrow = a.mask + static_cast<size_t>(gs) * y;
        const NiblackInfo* nrow = a.niblack + static_cast<size_t>(w) * y;
        uint8_t* out = a.output + static_cast<size_t>(gs) * y;
        uint8_t* bits = a.lineBits + static_cast<size_t>(a.lineBitsRowLength) * y;
        for (int x = a.x0; x <= a.x1; ++x) {
            // Pixels with none of the three low mask bits take no part: they stay 0 and unmarked.
            if (!(mrow[x] & 7)) {
                out[x] = 0;
                continue;
            }
            const int gv = g[x], T = nrow[x].threshold, C = nrow[x].contrast;
            if (paperTest && gv == 255 && T == 255 && C == 0 && nrow[x].deviation == 0) {
                const uint8_t* line = g + x - hw * along;
                bool white = true;
                for (int i = 0; i <= 2 * hw; ++i) white &= line[i * along] == 255;
                if (white) {
                    out[x] = 0;
                    continue;
                }
            }
            const int nb1 = a.direction == 1 ? g[x - 1] : g[x - gs];
            const int nb2 = a.direction == 1 ? g[x + 1] : g[x + gs];
            int Tr = T, Cr = C, Cavg = C, Tp = T;
            // A pixel darker than T by more than half the limit skips the refinement. With a limit
            // of 20 and T = 150, greys from 140 up are refined.
            if (gv - T >= -(lim / 2)) {
                RefineAt(nrow + x, info, x, y, hw, hw, a.tolerance, &Tr, &Cr);
                Cavg = (C + Cr) / 2;
                Tp = std::max(Tr, T);
            }
            bool dark = true;
            if (Tp < gv) {
                // A pixel lighter than the threshold survives only at low contrast and with both
                // neighbours along the line at or below the threshold, as a one-pixel gap in a
                // faint line. It can then earn a mark but not 255.
                if (Tp < nb1 || Tp < nb2 || Cavg >= lim) {
                    out[x] = 0;
                    continue;
                }
                dark = false;
            }
            // A stricter level, a quarter of the contrast below the threshold and not under 0: Tp
            // = 150 and Cr = 40 give 140.
            const int A = Cr / 4 >= Tp ? 0 : Tp - Cr / 4;
            const int flags = judgeLineStructure(info, g + x, hw, T, A, a.n, a.m, a.direction);
            // A nearly complete line triples its contrast, so a faint but clear rule passes: at a
            // limit of 30, a contrast of 12 counts as 36.
            const int X = (flags & 1) ? 3 * Cavg : Cavg;
            bool mark;
            uint8_t v = 0;
            if (X >= lim) {
                if (dark && (flags & 4)) v = 255;
                // 255 needs flag 4 and the mark needs it clear, so a pixel does not get both. A
                // marked pixel stays 0 until the extension reaches it from an accepted run.
                mark = !(flags & 4) && (flags & (2 | 8));
            } else if (dark) {
                mark = flags & 2;
            } else {
                mark = (flags & 2) || (!(flags & 4) && (flags & 8));
            }
            out[x] = v;
            // Four pixels share a byte, hence the OR. A row belongs to one band, so no other
            // thread touches the byte.
            if (mark) bits[x >> 2] |= lineBitFirst(x);
        }
    }
}

void* binarizeNiblackForRuledLineThread(void* p) {
    const auto* a = static_cast<const RuledArg*>(p);
    if (const int rc = passBandGate(&a->head)) return bandResult(rc);
    RuledRows(*a, a->head.band, a->head.workers);
    return bandResult(0);
}

// A band run's code for a stage whose allocation failure means `allocCode`.
int BandCode(int rc, int allocCode) { return rc == kBandAllocFailed ? allocCode : rc; }

}  // namespace

// Exact up to 1023, approximate above and capped at 255. For 1600 the index is 1728 / 256 = 6 and
// the result 39, where the true root is 40.
int32_t isqrtTable(int32_t value) {
    if (value < 0) return 0;
    if (value < 1024) return kSqrt.exact[value];
    if (value > 65024) return 255;
    // Adding 128 rounds to the nearest step of 256; after the test above the index is at most 254.
    return kSqrt.v[(value + 128) / 256];
}

// The version for block sizes known only at run time. It divides by pixelCount, so that has to
// match rows * columns.
bool calcBlockNiblack(int rows, const uint8_t* block, int rowLength, int columns, int pixelCount, int k64,
                      int* threshold, int* mean, int* deviation) {
    if (pixelCount == 0) {
        *threshold = *mean = *deviation = 0;
        return false;
    }
    // The sum of squares is a 32-bit int and holds 33025 white pixels at most, so a block of 181
    // by 181 still fits.
    int sum = 0, sq = 0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* p = block + static_cast<ptrdiff_t>(r) * rowLength;
        for (int c = 0; c < columns; ++c) {
            sum += p[c];
            sq += p[c] * p[c];
        }
    }
    const int mu = sum / pixelCount;
    *mean = mu;
    if (k64 == 0) {
        *deviation = 0;
        *threshold = mu;
        return true;
    }
    const int var = std::max(0, sq / pixelCount - mu * mu);
    const int dev = isqrtTable(var);
    *deviation = dev;
    *threshold = mu + k64 * dev / 64;
    return true;
}

// Five samples: the pixel and one at each offset. Greys 200, 200, 200, 200, 100 with k64 = -12
// give mean 180, variance 1600, deviation 39 and threshold 180 - 7 = 173; the classes are then 100
// and 200, so the contrast is 100.
void calcCrossNiblack(const uint8_t* pixel, int ho, int vo, int k64, int* threshold, int* mean, int* deviation,
                      int* contrast) {
    const int v[5] = {pixel[0], pixel[-ho], pixel[ho], pixel[-vo], pixel[vo]};
    int sum = 0, sq = 0;
    for (int a : v) {
        sum += a;
        sq += a * a;
    }
    const int mu = sum / 5;
    int dev = 0, t = mu;
    if (k64 != 0) {
        dev = isqrtTable(std::max(0, sq / 5 - mu * mu));
        t = mu + k64 * dev / 64;
    }
    *mean = mu;
    *deviation = dev;
    *threshold = t;
    int ls = 0, ln = 0, ds = 0, dn = 0;
    for (int a : v) {
        if (a < t) ds += a, ++dn;
        else ls += a, ++ln;
    }
    *contrast = dn && ln ? std::abs(ds / dn - ls / ln) : 0;
}

// An empty class gives contrast 0 instead of a division by zero; both counts are written in either
// case.
bool calcTwoClassContrast(const uint8_t* block, int rows, int rowLength, int columns, int threshold, int* contrast,
                          int* lighterCount, int* darkerCount) {
    int ls = 0, ln = 0, ds = 0, dn = 0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* p = block + static_cast<ptrdiff_t>(r) * rowLength;
        for (int c = 0; c < columns; ++c) {
            if (p[c] < threshold) ds += p[c], ++dn;
            else ls += p[c], ++ln;
        }
    }
    *contrast = dn && ln ? std::abs(ds / dn - ls / ln) : 0;
    *lighterCount = ln;
    *darkerCount = dn;
    return true;
}

// For an empty block it returns false with threshold, mean and deviation 0, and leaves the
// contrast unwritten.
bool calcBlockThresholdContrast(int rows, const uint8_t* block, int rowLength, int columns, int k64, int* threshold,
                                int* mean, int* deviation, int* contrast) {
    if (!calcBlockNiblack(rows, block, rowLength, columns, rows * columns, k64, threshold, mean, deviation))
        return false;
    int light, dark;
    return calcTwoClassContrast(block, rows, rowLength, columns, *threshold, contrast, &light, &dark);
}

// Returns 14 for missing input, 1 when the band run cannot allocate, and otherwise 0 or the band
// run's code.
int setNibThresholdInfo(const HrImageParam* param, HrImageInfo* info) {
    if (!param || !info || !info->grayImage || !info->niblackInfo) return 14;
    const int W = info->window, h = W / 2;
    NibArg a{};
    a.param = param;
    a.info = info;
    // The rectangle grows by h because the refinement looks h pixels away, and stays h from the
    // page border so that blocks fit. With window 5, left = 10 starts at 8 and left = 0 at 2.
    a.x0 = std::max(h, info->left - h);
    a.x1 = std::min(info->width - h - 1, info->right + h);
    a.y0 = std::max(h, info->top - h);
    a.y1 = std::min(info->height - h - 1, info->bottom + h);
    if (a.x0 > a.x1 || a.y0 > a.y1) return 0;
    const int workers = bandWorkerCount();
    // As band 0 of 1 the caller's thread passes the row test on every row.
    if (workers <= 1) {
        NibRows(a, 0, 1);
        return 0;
    }
    return BandCode(runWorkerBands(&a, sizeof(a), setNibThresholdInfoThread, workers), 1);
}

void refineNibThreshold(const NiblackInfo* cell, const HrImageInfo* info, int hd, int vd, int tolerance,
                        int* threshold, int* contrast) {
    // The position is recovered from the address, so cell must point into info->niblackInfo. At
    // width 100, index 250 is x = 50, y = 2.
    const ptrdiff_t index = cell - info->niblackInfo;
    RefineAt(cell, info, static_cast<int>(index % info->width), static_cast<int>(index / info->width), hd, vd, tolerance,
             threshold, contrast);
}

int binarizeOtsuNibExt(const HrRect* rect, const HrImageInfo* info, const uint8_t* grey, uint32_t otsu,
                       const SobelInfo* sobelInfo, const NiblackInfo* niblackInfo, int edgeLimit, int window,
                       uint32_t contrastLimit, uint8_t* output) {
    BinArg a{};
    a.info = info;
    a.grey = grey;
    // The outermost pixel on each side of the page is left out, so no bit is set there.
    a.x0 = rect->left ? rect->left : 1;
    a.x1 = std::min(info->width - 2, static_cast<int>(rect->right));
    a.y0 = rect->top ? rect->top : 1;
    a.y1 = std::min(info->height - 2, static_cast<int>(rect->bottom));
    a.otsu = static_cast<int>(otsu);
    a.sobel = sobelInfo;
    a.niblack = niblackInfo;
    a.edgeLimit = edgeLimit;
    a.window = window;
    a.contrastLimit = contrastLimit;
    a.output = output;
    if (a.x0 > a.x1 || a.y0 > a.y1) return 0;
    const int workers = bandWorkerCount();
    if (workers <= 1) {
        BinRows(a, 0, 1);
        return 0;
    }
    // Here an allocation failure is reported as 14, not as 1 like in the two other stages.
    return BandCode(runWorkerBands(&a, sizeof(a), binarizeOtsuNibExtThread, workers), 14);
}

// Without a rectangle the whole page is taken, its last column and row included. The Niblack cells
// must already be filled, and output is not cleared.
int binarizeHrImage(HrImageInfo* info, const HrRect* rect, int edgeLimit, uint8_t* output) {
    if (!info || !info->grayImage || !info->sobelInfo) return 2;
    const HrRect whole{0, 0, static_cast<uint16_t>(info->width - 1), static_cast<uint16_t>(info->height - 1)};
    return binarizeOtsuNibExt(rect ? rect : &whole, info, info->grayImage, info->grayOtsu, info->sobelInfo,
                              info->niblackInfo, edgeLimit, info->window, info->contrastLimit, output);
}

// Returns flags: 1 for a nearly complete dark line beside a nearly complete light one, 2 for
// enough of both, 4 for clearly light surroundings, 8 for pixels under the stricter level A. With
// hw = 2, n = 4 and m = 3, five dark pixels beside five light ones give 1, 2 and 4. The pixel
// needs hw pixels of margin on all sides.
int judgeLineStructure(const HrImageInfo* info, const uint8_t* pixel, int hw, int T, int A, int n, int m,
                       int direction) {
    const int W = 2 * hw + 1, gs = info->grayStride;
    // Steps along the pixel's line and across to the parallel lines.
    const ptrdiff_t along = direction == 1 ? 1 : gs, across = direction == 1 ? gs : 1;
    const uint8_t* line = pixel - hw * along;
    int nA = 0, nT = 0, runT = 0, run = 0;
    for (int i = 0; i < W; ++i) {
        const int v = line[i * along];
        nA += v < A;
        if (v < T) {
            ++nT;
            runT = std::max(runT, ++run);
        } else {
            run = 0;
        }
    }
    const bool nearLow = pixel[0] < A || pixel[-along] < A || pixel[along] < A;
    // Too few dark pixels end the test early. Across the rows (direction 2) an unbroken run of m
    // is enough to go on even if the count is short.
    if (nT < n && (direction == 1 || runT < m)) return (nearLow || nA >= n) ? 8 : 0;
    int lightCnt = 0, lightRun = 0;
    for (int j = -hw; j <= hw; ++j) {
        if (j == 0) continue;
        // The count and the run are the best of all parallel lines, on either side, and may come
        // from different ones.
        const uint8_t* other = pixel + j * across - hw * along;
        int cnt = 0;
        run = 0;
        for (int i = 0; i < W; ++i) {
            if (other[i * along] >= T) {
                ++cnt;
                lightRun = std::max(lightRun, ++run);
            } else {
                run = 0;
            }
        }
        lightCnt = std::max(lightCnt, cnt);
    }
    int flags = 0;
    // One pixel of the window may miss on each line.
    if (nT >= W - 1 && lightCnt >= W - 1) flags = 3;
    else if (nT >= n && lightCnt >= n) flags = 2;
    // Going beyond either limit is enough for flag 4; just reaching one needs the pixel's own line
    // to go beyond its limit, and otherwise gives flag 2.
    if (lightRun > m || lightCnt > n || ((runT > m || nT > n) && (lightRun >= m || lightCnt >= n))) flags |= 4;
    else if (lightRun >= m || lightCnt >= n) flags |= 2;
    if (nA >= n || nearLow) flags |= 8;
    return flags;
}

namespace {

// Whether the bit pair of a pixel lets the extension go on at step k.
inline bool PairQualifies(const uint8_t* bits, int x, int k, int pairLimit) {
    // The first pixel of a byte has the top pair: x = 5 reads byte 1 shifted by 4.
    const int pair = (bits[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    // A pair with its low bit set qualifies at any step, one with just the high bit only during
    // the first pairLimit steps.
    return pair != 0 && ((pair & 1) || k < pairLimit);
}

// One line of the mark extension; get(i) and bitsOf(i) address position i.
template <class Cell, class Pair>
void ExtendLine(int first, int last, int runLength, Cell cell, Pair pair) {
    // Forwards.
    int count = 0;
    // count is the length of the current run of nonzero cells, filled ones included. Only a run of
    // at least runLength may grow into the gap after it.
    for (int i = first; i <= last;) {
        if (cell(i) != 0) {
            ++count;
            ++i;
            continue;
        }
        if (count < runLength) {
            count = 0;
            ++i;
            continue;
        }
        int k = 0;
        // A gap is filled for at most 2 * runLength cells and ends at the first pair that does not
        // qualify. With runLength 0 nothing is filled.
        while (i <= last && k < 2 * runLength && pair(i, k)) {
            // 128 tells a filled cell from one accepted directly with 255.
            cell(i) = 128;
            ++count;
            ++k;
            ++i;
        }
        // The fill may have run past the end, so this comes before the next cell is read.
        if (i > last) break;
        if (cell(i) == 0) count = 0;
        else ++count;
        ++i;
    }
    // Backwards.
    count = 0;
    // The same from the other end, for gaps in front of a run. Cells filled on the way forwards
    // count as part of the run here.
    for (int i = last; i >= first;) {
        if (cell(i) != 0) {
            ++count;
            --i;
            continue;
        }
        if (count < runLength) {
            count = 0;
            --i;
            continue;
        }
        int k = 0;
        while (i >= first && k < 2 * runLength && pair(i, k)) {
            cell(i) = 128;
            ++count;
            ++k;
            --i;
        }
        if (i < first) break;
        // A nonzero cell keeps the count, which is already at least runLength, so the run can go
        // on filling.
        if (cell(i) == 0) count = 0;
        --i;
    }
}

}  // namespace

void extendRuledLineMark(uint8_t* map, int mapRowLength, int left, int top, int right, int bottom, int runLength,
                         int pairLimit, const uint8_t* lineBits, int lineBitsRowLength, int direction) {
    if (left > right || top > bottom) return;
    if (direction == 1) {
        for (int y = top; y <= bottom; ++y) {
            uint8_t* row = map + static_cast<size_t>(mapRowLength) * y;
            const uint8_t* bits = lineBits + static_cast<size_t>(lineBitsRowLength) * y;
            ExtendLine(
                left, right, runLength, [&](int i) -> uint8_t& { return row[i]; },
                [&](int i, int k) { return PairQualifies(bits, i, k, pairLimit); });
        }
    } else {
        for (int x = left; x <= right; ++x) {
            ExtendLine(
                top, bottom, runLength,
                [&](int i) -> uint8_t& { return map[static_cast<size_t>(mapRowLength) * i + x]; },
                [&](int i, int k) {
                    return PairQualifies(lineBits + static_cast<size_t>(lineBitsRowLength) * i, x, k, pairLimit);
                });
        }
    }
}

// A null *output is allocated here and belongs to the caller, also when a later step fails. A
// given buffer is cleared and must hold grayStride * height bytes.
int binarizeNiblackForRuledLine(HrImageInfo* info, const int32_t rect[4], int lineWindow, int extendWindow,
                                int tolerance, const uint8_t* mask, int direction, uint8_t** output) {
    if ((direction != 1 && direction != 2) || !info || !info->grayImage || !info->sobelInfo || !output) return 2;
    const size_t mapSize = static_cast<size_t>(info->grayStride) * info->height;
    if (*output) {
        std::memset(*output, 0, mapSize);
    } else {
        *output = static_cast<uint8_t*>(tracked_calloc(mapSize, 1, kThresholdUnit, __LINE__));
        if (!*output) return 1;
    }
    const int lbs = 2 * info->bitStride;
    // The marks are cleared on each call, so afterwards they describe this direction alone.
    std::memset(info->lineBits, 0, static_cast<size_t>(lbs) * info->height);
    const int W = info->window, hw = W / 2;
    RuledArg a{};
    a.info = info;
    a.grey = info->grayImage;
    a.niblack = info->niblackInfo;
    a.mask = mask;
    a.output = *output;
    a.lineBits = info->lineBits;
    a.lineBitsRowLength = lbs;
    a.x0 = std::max(hw, rect[0]);
    a.x1 = std::min(info->width - hw - 1, rect[2]);
    a.y0 = std::max(hw, rect[1]);
    a.y1 = std::min(info->height - hw - 1, rect[3]);
    a.lineWindow = lineWindow;
    a.extendWindow = extendWindow;
    a.tolerance = tolerance;
    a.direction = direction;
    // A line window of 5 gives n = 4 and m = 3. A window of 0 gives W + 1, a count that W pixels
    // cannot reach.
    a.n = lineWindow ? static_cast<int>(lineWindow * 0.85) : W + 1;
    a.m = lineWindow ? static_cast<int>(lineWindow * 0.7) : W + 1;
    if (a.x0 > a.x1 || a.y0 > a.y1) return 0;
    const int workers = bandWorkerCount();
    if (workers <= 1) {
        RuledRows(a, 0, 1);
    } else if (const int rc = runWorkerBands(&a, sizeof(a), binarizeNiblackForRuledLineThread, workers)) {
        return BandCode(rc, 1);
    }
    // This has to wait for all bands: a fill depends on the cells before it, and in direction 2 it
    // crosses rows of different bands. An extendWindow of 7 gives a pair limit of 4.
    extendRuledLineMark(*output, info->grayStride, a.x0, a.y0, a.x1, a.y1, lineWindow, extendWindow / 2 + 1,
                        info->lineBits, lbs, direction);
    return 0;
}
