/*
 * Remaps a grey page through one 256-entry lookup table. build_tone_table samples a histogram, has
 * it analysed into work, builds the gamma, curve and contrast tables that apply, folds them into
 * one and sends each pixel through it. The flags record which tables were filled, and they alone
 * decide which ones the composition reads.
 */
#include "plugins/OnxipDetectOrientation/services/ToneTable.h"

#include "plugins/OnxipDetectOrientation/services/GrayHistogram.h"

#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orient {

namespace {

inline uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(static_cast<int64_t>(v), int64_t{0}, int64_t{255})); }

// The table of a polyline through points sorted and made unique by x,
// interpolated linearly for every level x0..x3.
void BezierToTable(const int x[4], const double y[4], uint8_t table[256]) {
    // Room for the 100 samples plus the two end points that may be added.
    int px[102];
    double py[102];
    int n = 0;
    int sx[100];
    double sy[100];
    // t falls from 0.99 to 0, so samples run from near the first point to exactly the last. t = 1
    // is not sampled, which is why the first point may have to be added below.
    for (int k = 99, s = 0; k >= 0; --k, ++s) {
        const double t = k / 100.0, u = 1 - t;
        const double a = t * t * t, b = 3 * t * t * u, c = 3 * t * u * u, d = u * u * u;
        sx[s] = static_cast<int>(a * x[0] + b * x[1] + c * x[2] + d * x[3]);
        sy[s] = a * y[0] + b * y[1] + c * y[2] + d * y[3];
    }
    if (sx[0] != x[0]) {
        px[n] = x[0];
        py[n++] = y[0];
    }
    for (int s = 0; s < 100; ++s) {
        px[n] = sx[s];
        py[n++] = sy[s];
    }
    if (sx[99] != x[3]) {
        px[n] = x[3];
        py[n++] = y[3];
    }
    // Exchange sort by x, then keep a point only when the next one differs.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (px[i] > px[j]) {
                std::swap(px[i], px[j]);
                std::swap(py[i], py[j]);
            }
    int m = 0;
    // Of a run with equal x the last one after the sort survives. The modulo compares the final
    // point with the first, so if all x are equal nothing is kept and the m < 2 test catches it.
    for (int i = 0; i < n; ++i)
        if (px[i] != px[(i + 1) % n]) {
            px[m] = px[i];
            py[m++] = py[i];
        }
    std::fill_n(table, 256, 0);
    if (m < 2) return;
    for (int i = x[0]; i <= x[3]; ++i) {
        // The search ends with hi = lo + 1, so lo + 1 is a valid index, and since the kept x
        // values differ the division below is never by zero.
        int lo = 0, hi = m - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (i < px[mid]) hi = mid;
            else lo = mid;
        }
        const double v = py[lo] + (py[lo + 1] - py[lo]) * (i - px[lo]) / (px[lo + 1] - px[lo]);
        table[i - x[0]] = ClampByte(v);
    }
}

// A is applied first, then B. T must not be the same array as B, whose entries are still being
// read.
void Compose(const uint8_t A[256], const uint8_t B[256], uint8_t T[256]) {
    for (int i = 0; i < 256; ++i) T[i] = B[A[i]];
}

}  // namespace

SampleGrid sample_grid(int32_t height, int32_t width) {
    const int32_t shorter = std::min(height, width);
    // The margin starts at a shorter side of 200 (199 / 4 = 49 gives none). There (200 - 100) /
    // 320 is 0, and the lower bound of 1 keeps the sampling loops advancing.
    const int32_t m = shorter / 4 >= 50 ? 50 : 0;
    return {m, std::max(1, (shorter - 2 * m) / 320)};
}

void sample_gray_histogram(const uint8_t* source, int32_t height, int32_t width, uint32_t histogram[256]) {
    const SampleGrid g = sample_grid(height, width);
    for (int32_t y = g.margin; y < height - g.margin; y += g.step) {
        const uint8_t* row = source + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = g.margin; x < width - g.margin; x += g.step) ++histogram[row[x]];
    }
}

void build_gamma_table(int32_t g, uint8_t table[256]) {
    // g = 25 gives the exponent 1 / 1.5, which lifts level 64 to 101. A negative g fills the table
    // mirrored at both ends, so -25 takes 191 down to 154.
    const double e = 1 / (std::abs(g) * 0.02 + 1);
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = ClampByte(std::pow(i / 255.0, e) * 255 + 0.5);
        if (g > 0) table[i] = v;
        else table[255 - i] = static_cast<uint8_t>(255 - v);
    }
}

void build_curve_table(int32_t c, uint8_t table[256]) {
    int x[4] = {0, 0, 0, 255};
    double y[4] = {0, 0, 0, 255};
    if (c > 0) {
        // Both inner control points coincide on the line from (0, c) to (255, 255): c = 40 puts
        // them at (20, 56). In the other branch the line runs from (0, 0) to (255, 255 + c), and
        // -40 gives (230, 193).
        x[1] = x[2] = 20;
        y[1] = y[2] = static_cast<int>((255 - c) / 255.0 * 20 + c);
    } else {
        x[1] = x[2] = 230;
        y[1] = y[2] = static_cast<int>((c + 255) / 255.0 * 230);
    }
    BezierToTable(x, y, table);
}

bool build_contrast_table(int32_t X, int32_t c, uint8_t table[256]) {
    double x0, y0, x1, y1;
    // The line passes through (X, X), so the pivot level keeps its value; positive c steepens it,
    // negative c flattens it. X = 176 with c = -17 joins (0, 17) to (176, 176) and takes 255 to
    // 247.
    if (X >= 127) {
        x0 = c >= 0 ? c : 0;
        y0 = c >= 0 ? 0 : -c;
        x1 = y1 = X;
    } else {
        x0 = y0 = X;
        x1 = c >= 0 ? 255 - c : 255;
        y1 = c >= 0 ? 255 : 255 + c;
    }
    if (x1 == x0) return false;
    const double slope = (y1 - y0) / (x1 - x0);
    for (int i = 0; i < 256; ++i) table[i] = ClampByte(y0 + slope * (i - x0));
    return true;
}

void compose_for_flags(int32_t flags, const uint8_t G[256], const uint8_t C[256], const uint8_t K[256],
                       uint8_t table[256]) {
    // Holds the intermediate result of case 7, where contrast comes before the curve; in case 3
    // the curve comes first. The order matters because each step truncates and clamps.
    uint8_t t[256];
    switch (flags) {
        case 1: std::copy_n(K, 256, table); break;
        case 2: std::copy_n(C, 256, table); break;
        case 3: Compose(C, K, table); break;
        case 4: std::copy_n(G, 256, table); break;
        case 5: Compose(G, K, table); break;
        case 6: Compose(G, C, table); break;
        case 7:
            Compose(G, K, t);
            Compose(t, C, table);
            break;
        default:
            for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    }
}

int32_t build_tone_table(uint8_t* destination, int32_t* work, const uint8_t* source, int32_t height, int32_t width,
                         const AutoBinarizeParams& params) {
    uint32_t histogram[256] = {};
    sample_gray_histogram(source, height, width, histogram);
    const int32_t r = analyze_gray_histogram(work, histogram);
    // These arrays start uninitialised, so a flag may be set only once its table has been filled.
    uint8_t G[256], C[256], K[256], table[256];
    int32_t flags = 0;
    // A successful analysis overrides the gamma and contrast parameters, even with 0; they serve
    // only as the fallback. The curve comes from the parameters in either case.
    const int32_t g = r == 0 ? work[kWorkGammaAmount] : params.gamma;
    if (g != 0) {
        build_gamma_table(g, G);
        flags = kToneGamma;
    }
    if (params.curve != 0) {
        build_curve_table(params.curve, C);
        flags += kToneCurve;
    }
    const int32_t X = work[kWorkContrastPivot] & 0xFF;
    const int32_t c = r == 0 ? work[kWorkContrastAmount] : params.contrast;
    // The flag is added last, after build_contrast_table has returned true, so a refused line
    // leaves contrast out.
    if (c != 0 && X >= 21 && X <= 239 && build_contrast_table(X, c, K)) flags += kToneContrast;
    OnxLog(ONXLOG_TRACE, "iTVQ LUTAnalyze param=[Gam=%d Cont=%d ContX=%d TabConvFg=%d]", g, c, X, flags);
    compose_for_flags(flags, G, C, K, table);
    OnxLogDump(0x80, table, 256, "iTVQ LUT_Dump TabConvFg=%d", flags);
    // With no flag set the table is the identity; it has been dumped to the log, but destination
    // stays unwritten.
    if (flags == 0) return -1;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) destination[i] = table[source[i]];
    return 0;
}

}  // namespace orient
