// The edge-threshold images: edge pixels of a grey image, their local
// thresholds and the two histograms from which the caller derives one
// global threshold.
#include "imaging/OnxHelper/OnxHelper.h"

#include "platform/base/GlobalMemory.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Centre-surround kernels, rows top to bottom (sums -9 and -5).
constexpr int32_t kKernelA[25] = {4, 7, 8,   7,   4, 7, 1, -16, 1,   7, 8, -16, -53,
                                  -16, 8, 7, 1, -16, 1, 7, 4, 7,   8, 7, 4};
constexpr int32_t kKernelB[25] = {4, 7, 8,   7,   4, 7, 1, -15, 1,   7, 8, -15, -53,
                                  -15, 8, 7, 1, -15, 1, 7, 4, 7,   8, 7, 4};

inline const int16_t* Row(const int16_t* image, int32_t step, int32_t y) {
    return reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(image) + static_cast<ptrdiff_t>(y) * step);
}

// Filter response of one row into out, columns 2 to width - 3, held as
// 16-bit values. rows[0..4] are the source rows y - 2 to y + 2. Both
// kernels are symmetric about their centre row and column, so rows 0 and 4
// and rows 1 and 3 are summed first into outer and inner (width values
// each), then the mirrored columns. Sums and products are
// taken modulo 2^16, which yields the low 16 bits of the exact response.
template <const int32_t* K>
__attribute__((always_inline)) inline void ResponseRow(const int16_t* const rows[5], int16_t* out, int32_t width, uint16_t* __restrict outer,
                 uint16_t* __restrict inner) {
    // The folding below applies one coefficient to a whole group of mirrored pixels, so a kernel
    // edit that breaks one of these pairs stops the build.
    static_assert(K[0] == K[20] && K[1] == K[21] && K[2] == K[22] && K[5] == K[15] && K[6] == K[16] &&
                  K[7] == K[17] && K[0] == K[4] && K[1] == K[3] && K[5] == K[9] && K[6] == K[8] &&
                  K[10] == K[14] && K[11] == K[13]);
    using U = uint16_t;
    // A negative coefficient is held as its remainder modulo 2^16: -16 becomes 65520. Times a
    // pixel of 10 that is 655200, whose low 16 bits are 65376, and read as a signed value that is
    // -160.
    constexpr U k0 = static_cast<U>(K[0]), k1 = static_cast<U>(K[1]), k2 = static_cast<U>(K[2]);
    constexpr U k5 = static_cast<U>(K[5]), k6 = static_cast<U>(K[6]), k7 = static_cast<U>(K[7]);
    constexpr U k10 = static_cast<U>(K[10]), k11 = static_cast<U>(K[11]), k12 = static_cast<U>(K[12]);
    {
        const U* __restrict r0 = reinterpret_cast<const U*>(rows[0]);
        const U* __restrict r1 = reinterpret_cast<const U*>(rows[1]);
        const U* __restrict r3 = reinterpret_cast<const U*>(rows[3]);
        const U* __restrict r4 = reinterpret_cast<const U*>(rows[4]);
        // All width columns are summed, although only columns 2 to width - 3 get a response,
        // because the loop below reaches two columns to either side.
        for (int32_t x = 0; x < width; ++x) {
            outer[x] = static_cast<U>(r0[x] + r4[x]);
            inner[x] = static_cast<U>(r1[x] + r3[x]);
        }
    }
    const U* __restrict r2 = reinterpret_cast<const U*>(rows[2]);
    U* __restrict o = reinterpret_cast<U*>(out);
    for (int32_t x = 2; x < width - 2; ++x) {
        // Nine products replace twenty-five. With kernel A an 8-bit source gives responses from
        // -117 * 255 = -29835 to 108 * 255 = 27540, which fit the signed 16-bit output, so the
        // signs that the edge test compares are exact.
        o[x] = static_cast<U>(k0 * static_cast<U>(outer[x - 2] + outer[x + 2]) +
                              k1 * static_cast<U>(outer[x - 1] + outer[x + 1]) + k2 * outer[x] +
                              k5 * static_cast<U>(inner[x - 2] + inner[x + 2]) +
                              k6 * static_cast<U>(inner[x - 1] + inner[x + 1]) + k7 * inner[x] +
                              k10 * static_cast<U>(r2[x - 2] + r2[x + 2]) + k11 * static_cast<U>(r2[x - 1] + r2[x + 1]) +
                              k12 * r2[x]);
    }
}

// The sum is cut to 16 bits before its magnitude is taken. With 8-bit values the cut changes
// nothing: a gradient reaches at most 4 * 255 = 1020 and a curvature 5 * 255 = 1275.
inline int32_t Abs16(int32_t v) { return std::abs(static_cast<int32_t>(static_cast<int16_t>(v))); }

// Clamping first keeps the index within 0 to 63 for 16-bit sources: 235 falls in bin 58, 1000 in
// bin 63 and -300 in bin 0.
inline int32_t Bin(int32_t v) { return std::clamp(v, 0, 255) >> 2; }

// All steps are in bytes. Between bands the 8-bit caller changes only height, marker and
// threshold; the histogram pointers stay, so counts add up over the bands.
struct PassArgs {
    const int16_t* src;
    int32_t srcStep;
    uint8_t* marker;
    int32_t markerStep;
    uint8_t* threshold;
    int32_t thresholdStep;
    int32_t width;
    int32_t height;
    bool kernelB;
    int32_t curv;
    int32_t grad;
    int32_t weight;
    int32_t* darkHist;
    int32_t* edgeHist;
};

// Whether pixel x of the row is an edge pixel. s[k] is the source row
// i + k - 2; rm, r0, rp the responses of rows i - 1, i, i + 1.
__attribute__((always_inline)) inline bool IsEdge(const int16_t* const s[5], const int16_t* rm, const int16_t* r0, const int16_t* rp, int32_t x,
                   int32_t curv, int32_t grad) {
    const int16_t* a = s[1] + x;  // row -1
    const int16_t* m = s[2] + x;  // row 0
    const int16_t* b = s[3] + x;  // row +1
    const int16_t* aa = s[0] + x;  // row -2
    const int16_t* bb = s[4] + x;  // row +2
    // In each curvature below, five ring pixels count +1, three count -1 and the centre -2. The
    // weights add to zero, so a flat patch gives 0 at any brightness.
    const int32_t centre2 = 2 * m[0];
    // Horizontal.
    {
        const int32_t l = r0[x - 1], r = r0[x + 1];
        if ((l < 0 && r > 0) || (l > 0 && r < 0)) {
            // The two columns left of x minus the two right of it, in the rows above and below
            // only. On the last light pixel before a vertical step from 220 to 40 this is 880 -
            // 160 = 720.
            const int32_t d = a[-2] + a[-1] + b[-2] + b[-1] - a[1] - a[2] - b[1] - b[2];
            if (Abs16(d) > grad) return true;
            const int32_t left = a[-1] + m[-1] + b[-1];
            const int32_t right = a[1] + m[1] + b[1];
            // The side with the negative response is the one added. Swapping the sides matters
            // only through a[0] + b[0] - centre2: when that is 0, both forms have the same
            // magnitude.
            const int32_t e = l < 0 ? left + a[0] + b[0] - centre2 - right : right + a[0] + b[0] - centre2 - left;
            if (Abs16(e) > curv) return true;
        }
    }
    // Vertical.
    {
        const int32_t u = rm[x], w = rp[x];
        if ((u < 0 && w > 0) || (u > 0 && w < 0)) {
            const int32_t d = aa[-1] + aa[1] + a[-1] + a[1] - b[-1] - b[1] - bb[-1] - bb[1];
            if (Abs16(d) > grad) return true;
            const int32_t above = a[-1] + a[0] + a[1];
            const int32_t below = b[-1] + b[0] + b[1];
            const int32_t e = u < 0 ? above + m[-1] + m[1] - centre2 - below : below + m[-1] + m[1] - centre2 - above;
            if (Abs16(e) > curv) return true;
        }
    }
    // Rising diagonal: upper right against lower left.
    {
        const int32_t ur = rm[x + 1], ll = rp[x - 1];
        if ((ur < 0 && ll > 0) || (ur > 0 && ll < 0)) {
            const int32_t d = m[-2] + b[-2] + bb[-1] + bb[0] - aa[0] - aa[1] - a[2] - m[2];
            if (Abs16(d) > grad) return true;
            // a[-1] and b[1] lie on the line that separates the two corners, so they are added in
            // both cases; only the three pixels around each corner change sign.
            const int32_t e = ur < 0 ? a[-1] + a[0] + a[1] + m[1] + b[1] - centre2 - (m[-1] + b[-1] + b[0])
                                     : a[-1] + m[-1] + b[-1] + b[0] + b[1] - centre2 - (a[0] + a[1] + m[1]);
            if (Abs16(e) > curv) return true;
        }
    }
    // Falling diagonal: upper left against lower right.
    {
        const int32_t ul = rm[x - 1], lr = rp[x + 1];
        if ((ul < 0 && lr > 0) || (ul > 0 && lr < 0)) {
            const int32_t d = m[2] + b[2] + bb[1] + bb[0] - aa[0] - aa[-1] - a[-2] - m[-2];
            if (Abs16(d) > grad) return true;
            const int32_t e = ul < 0 ? a[-1] + a[0] + a[1] + m[-1] + b[-1] - centre2 - (m[1] + b[0] + b[1])
                                     : a[1] + m[1] + b[-1] + b[0] + b[1] - centre2 - (m[-1] + a[-1] + a[0]);
            if (Abs16(e) > curv) return true;
        }
    }
    return false;
}

__attribute__((always_inline)) inline void Mark(const int16_t* const s[5], int32_t x, const PassArgs& p, uint8_t* markerRow, uint8_t* thresholdRow) {
    const int16_t* a = s[1] + x;
    const int16_t* m = s[2] + x;
    const int16_t* b = s[3] + x;
    // m8 is the darkest of the eight neighbours without the centre, while m9 below includes it.
    // 256 lies above every 8-bit value, so with such a source a neighbour replaces it.
    int32_t m8 = 256;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        m8 = std::min({m8, int32_t{a[dx]}, int32_t{b[dx]}});
    }
    m8 = std::min({m8, int32_t{m[-1]}, int32_t{m[1]}});
    const int32_t centre = m[0];
    const int32_t m9 = std::min(m8, centre);
    ++p.darkHist[Bin(m9)];
    ++p.edgeHist[Bin(centre)];
    // Weight 0 stores the darkest neighbour and 8 the pixel itself. Centre 220, m8 40 and weight 4
    // give (880 + 160) >> 3 = 130.
    thresholdRow[x] = static_cast<uint8_t>((centre * p.weight + m8 * (8 - p.weight)) >> 3);
    markerRow[x] = 1;
}

// One pass over a 16-bit image: decides rows and columns 4 to size - 5.
template <const int32_t* K>
__attribute__((always_inline)) inline bool Pass(const PassArgs& p) {
    const int32_t w = p.width, h = p.height;
    if (h < 9 || w < 9) return true;  // no pixel has the full neighbourhood the test reads
    int32_t ringStep = 0;
    int16_t* ring = OnxipShareAllocImage16(w, 5, &ringStep);
    if (!ring) return false;
    // The scan below reads eight candidates at once, and its last read can start at column w - 5
    // and end at w + 2. The candidate loop does not write the bytes from w - 4 on, so they are
    // also zeroed beforehand.
    std::unique_ptr<uint8_t[]> candidates(new (std::nothrow) uint8_t[static_cast<size_t>(w) + 8]);
    std::unique_ptr<uint16_t[]> sums(new (std::nothrow) uint16_t[2 * static_cast<size_t>(w)]);
    if (!candidates || !sums) {
        OnxipShareFreeImage16(ring);
        return false;
    }
    std::memset(candidates.get(), 0, static_cast<size_t>(w) + 8);
    int16_t* slot[5];
    for (int k = 0; k < 5; ++k) {
        slot[k] = reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(ring) + static_cast<ptrdiff_t>(k) * ringStep);
        std::memset(slot[k], 0, static_cast<size_t>(w) * sizeof(int16_t));
    }
    const int16_t* rows[5];
    auto response = [&](int32_t y, int16_t* out) {
        for (int k = 0; k < 5; ++k) rows[k] = Row(p.src, p.srcStep, y + k - 2);
        ResponseRow<K>(rows, out, w, sums.get(), sums.get() + w);
    };
    // Slots hold the responses of rows i - 2 to i + 2 in order.
    for (int k = 0; k < 4; ++k) response(2 + k, slot[k]);
    uint8_t* cand = candidates.get();
    for (int32_t i = 4; i <= h - 5; ++i) {
        // Rows 2 to 5 were computed ahead, so each step adds just one response row. At the last i,
        // h - 5, it is row h - 3, which reads the source down to its last row, h - 1.
        response(i + 2, slot[4]);
        const int16_t* rm = slot[1];
        const int16_t* r0 = slot[2];
        const int16_t* rp = slot[3];
        // A direction needs a positive response beside a non-positive centre.
        for (int32_t x = 4; x <= w - 5; ++x) {
            const int16_t hu = std::max(std::max(rm[x - 1], rm[x]), rm[x + 1]);
            const int16_t hd = std::max(std::max(rp[x - 1], rp[x]), rp[x + 1]);
            const int16_t hi = std::max(std::max(hu, hd), std::max(r0[x - 1], r0[x + 1]));
            // IsEdge needs a positive response on one side of a pair, so a pixel with none around
            // it can be dropped early. The sign of the centre is checked only here, which makes
            // this a rule of the result and not just a shortcut.
            cand[x] = static_cast<uint8_t>((r0[x] <= 0) & (hi > 0));
        }
        const int16_t* s[5];
        for (int k = 0; k < 5; ++k) s[k] = Row(p.src, p.srcStep, i + k - 2);
        uint8_t* markerRow = p.marker + static_cast<ptrdiff_t>(i) * p.markerStep;
        uint8_t* thresholdRow = p.threshold + static_cast<ptrdiff_t>(i) * p.thresholdStep;
        for (int32_t x = 4; x <= w - 5;) {
            uint64_t word;
            std::memcpy(&word, cand + x, sizeof word);
            if (word == 0) {
                x += 8;
                continue;
            }
            // Width 61 has columns 4 to 56 to decide: the last word starts at 52 and end is
            // min(60, 57), so the scan stops before column 57.
            const int32_t end = std::min(x + 8, w - 4);
            for (; x < end; ++x) {
                if (cand[x] && IsEdge(s, rm, r0, rp, x, p.curv, p.grad)) Mark(s, x, p, markerRow, thresholdRow);
            }
        }
        int16_t* oldest = slot[0];
        for (int k = 0; k < 4; ++k) slot[k] = slot[k + 1];
        slot[4] = oldest;
    }
    OnxipShareFreeImage16(ring);
    return true;
}

// The passes, compiled for the base instruction set and for AVX2 (chosen
// at load time by the processor): wider vectors for the row responses and
// the candidate search, the same integer results.
__attribute__((target_clones("avx2", "default"))) bool PassA(const PassArgs& p) { return Pass<kKernelA>(p); }
// The helpers are forced inline so that their loops are compiled inside each clone; a helper kept
// as a separate function would run base instructions from the AVX2 clone too.
__attribute__((target_clones("avx2", "default"))) bool PassB(const PassArgs& p) { return Pass<kKernelB>(p); }

bool PassAny(const PassArgs& p) { return p.kernelB ? PassB(p) : PassA(p); }

bool ValidArgs(const void* src, const uint8_t* marker, const uint8_t* threshold, const RoiSize* size,
               const int32_t* darkHist, const int32_t* edgeHist) {
    return src && marker && threshold && size && darkHist && edgeHist && size->width > 0 && size->height > 0;
}

}  // namespace

ONXHELPER_API int32_t onxHelper_GetEdgeThreshold16s8u(const int16_t* src, int32_t srcStep, uint8_t* marker,
                                                      int32_t markerStep, uint8_t* threshold, int32_t thresholdStep,
                                                      const RoiSize* size, uint8_t kernelSelector,
                                                      int32_t curvThreshold, int32_t gradThreshold, int32_t weight,
                                                      int32_t* darkHist, int32_t* edgeHist) {
    if (!ValidArgs(src, marker, threshold, size, darkHist, edgeHist)) return 0;
    // The values go in by position, and curv, grad and weight share one type, so a changed order
    // in PassArgs would swap them without a compile error.
    const PassArgs p{src,         srcStep,       marker,        markerStep, threshold, thresholdStep,
                     size->width, size->height,  kernelSelector != 0, curvThreshold, gradThreshold,
                     weight,      darkHist,      edgeHist};
    return PassAny(p) ? 1 : 0;
}

ONXHELPER_API int32_t onxHelper_GetEdgeThreshold8u8u(const uint8_t* src, int32_t srcStep, uint8_t* marker,
                                                     int32_t markerStep, uint8_t* threshold, int32_t thresholdStep,
                                                     const RoiSize* size, uint8_t kernelSelector,
                                                     int32_t curvThreshold, int32_t gradThreshold, int32_t weight,
                                                     int32_t* darkHist, int32_t* edgeHist, int32_t workBudget) {
    if (!ValidArgs(src, marker, threshold, size, darkHist, edgeHist)) return 0;
    const int32_t w = size->width, h = size->height;
    // A band needs nine rows to decide one, and start moves on by bandRows - 8, so with eight or
    // fewer the loop would not advance. At width 2480 a budget of 1048576 gives 211 rows.
    const int32_t bandRows = std::max(9, workBudget / (2 * w));
    const int32_t workRows = std::min(h, bandRows);
    const int32_t workStep = 2 * w;
    auto* work = static_cast<int16_t*>(
        plat::GlobalAlloc(plat::GPTR, static_cast<plat::SIZE_T>(workRows) * static_cast<plat::SIZE_T>(workStep)));
    if (!work) return 0;
    PassArgs p{work,       workStep, marker, markerStep, threshold, thresholdStep, w, 0, kernelSelector != 0,
               curvThreshold, gradThreshold, weight, darkHist, edgeHist};
    // Bands overlap by eight rows: a pass decides rows 4 to rows - 5 of what
    // it is given, so consecutive bands decide adjacent rows.
    int32_t start = 0;
    int32_t remaining = h;
    bool ok = true;
    while (ok) {
        // With h 131 and bandRows 17 the first band decides rows 4 to 12 and the next, starting at
        // 9, rows 13 to 21. A band after a full one has at least nine rows, because remaining was
        // above bandRows before bandRows - 8 was taken off.
        const int32_t rows = remaining > bandRows ? bandRows : remaining;
        p.height = rows;
        p.marker = marker + static_cast<ptrdiff_t>(start) * markerStep;
        p.threshold = threshold + static_cast<ptrdiff_t>(start) * thresholdStep;
        ok = OnxipShareWiden8To16(src + static_cast<ptrdiff_t>(start) * srcStep, srcStep, work, workStep, w, rows) ==
                 kOnxipShareOk &&
             PassAny(p);
        // The loop ends here after the last band, or at its head after a failure; work is freed
        // below either way. After a failure the marks and counts of earlier bands remain.
        if (rows == remaining) break;
        start += bandRows - 8;
        remaining -= bandRows - 8;
    }
    plat::GlobalFree(work);
    return ok ? 1 : 0;
}
