/*
 * Derives the contrast pivot, the contrast amount and the gamma amount from a 256-level grey
 * histogram and stores them in the working record. Peaks are sought in a coarse histogram of 64
 * bins, four levels each, while the extent around a peak is measured on the full one. The widest
 * gap between peaks gives the pivot, and the extent decides between a negative, a zero and a
 * positive amount. A smoothed copy of the coarse histogram then has the last word on amounts that
 * are not negative.
 */
#include "plugins/OnxipDetectOrientation/services/GrayHistogram.h"

#include "plugins/OnxipDetectOrientation/services/BinarizeRecords.h"
#include "plugins/OnxipDetectOrientation/services/ZeroPhaseSmooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace orient {

namespace {

inline int32_t GrayHistogramTrunc(double v) { return static_cast<int32_t>(v); }

// The bins of the 64-bin histogram a pass picks (at most one per bin),
// without a heap block per crop.
class GrayHistogramBins {
public:
    // There is no bounds check: a pass may add a bin once at most, and front and back need a
    // non-empty list.
    void push_back(int bin) { bins_[count_++] = bin; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    int operator[](size_t i) const { return bins_[i]; }
    int front() const { return bins_[0]; }
    int back() const { return bins_[count_ - 1]; }
    const int* begin() const { return bins_; }
    const int* end() const { return bins_ + count_; }

private:
    int bins_[64];
    size_t count_ = 0;
};

// The zero-phase smoothed coarse histogram; values below 1 become 0 (all 0
// when the smoothing cannot run).
void SmoothCoarse(const double H[64], double SH[64]) {
    // Both coefficient sets add up to the same value, 0.5244, so a constant histogram passes at
    // its own height and the thresholds on SH remain comparable with counts.
    static const double kA[3] = {1.0, -0.747789178258503, 0.272214937925007};
    static const double kB[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};
    if (ZeroPhaseSmooth(H, SH, 64, kA, kB) != 0) std::fill_n(SH, 64, 0.0);
    for (int i = 0; i < 64; ++i)
        if (SH[i] < 1) SH[i] = 0;
}

// True when the dark side of the smoothed histogram's main peak shows a
// second population.
bool HasSecondPopulation(const double SH[64]) {
    double R = 0;
    int P = 63;
    for (int i = 0; i < 64; ++i)
        if (SH[i] > R) {
            R = SH[i];
            P = i;
        }
    // Only bins more than 30 below the main peak, that is over 120 grey levels darker, can hold
    // the second population. With the peak at bin 30 or lower nothing is searched and the answer
    // is false, as it is for an all-zero histogram.
    const int nd = std::max(0, P - 30);
    int32_t I = 0;
    int r0 = 0;
    for (int i = 0; i < nd; ++i)
        if (I < SH[i]) {
            I = GrayHistogramTrunc(SH[i]);
            r0 = i;
        }
    const double T = 0.01 * I;
    GrayHistogramBins maxima, minima;
    double prev = SH[63] - SH[62];
    for (int c = 1; c < nd; ++c) {
        const double d1 = SH[c] - SH[c - 1], d2 = SH[c + 1] - SH[c];
        const bool steep = std::fabs(d1) > T || std::fabs(prev) > T;
        if (d1 > 0 && steep && d2 <= 0) maxima.push_back(c);
        if (d1 < 0 && steep && d2 >= 0) minima.push_back(c);
        prev = d1;
    }
    int r = r0;
    if (!maxima.empty()) {
        r = maxima[0];
        for (int m : maxima)
            if (SH[m] > SH[r]) r = m;
    }
    int bd = 0;
    for (int c = r; c < P; ++c)
        if (SH[c] > 0.2 * I && SH[c] <= 0.8 * I) ++bd;
    // Two signs count: a dark maximum with more than half of the bins up to the main peak at 20 to
    // 80% of its height, or a later dip to 80% or less.
    if (bd > (P - r) / 2 && !maxima.empty()) return true;
    for (int m : minima)
        if (m > r && SH[m] <= 0.8 * I) return true;
    return false;
}

}  // namespace

// Returns -1 below 2500 pixels, with a neutral pivot and amount and the gamma word left as it was.
int32_t analyze_gray_histogram(int32_t* work, const uint32_t* h) {
    // Totals and levels.
    double N = 0;
    uint32_t maxcount = 0;
    int mode = 0;
    for (int i = 0; i < 256; ++i) {
        N += h[i];
        if (h[i] > maxcount) {
            maxcount = h[i];
            mode = i;
        }
    }
    if (N < 2500) {
        work[kWorkContrastPivot] = 127;
        work[kWorkContrastAmount] = 0;
        return -1;
    }
    int nz = 0;
    for (int i = 0; i < 256; ++i) nz += h[i] != 0;
    const int32_t avg = GrayHistogramTrunc(N / nz);
    // Levels holding no more than about 5% of the mean occupied level are passed over as strays
    // when the ends lo and hi are sought.
    const int64_t cthr = GrayHistogramTrunc(0.05 * avg + 1);
    int median = 0;
    double run = 0;
    for (int j = 0; j < 256; ++j) {
        // Ends as the last level with less than half of the pixels below it.
        if (run < N / 2) median = j;
        run += h[j];
    }
    int lo = 0, hi = 255;
    for (int i = 0; i < 256; ++i)
        if (h[i] > cthr) {
            lo = i;
            break;
        }
    for (int i = 255; i >= 1; --i)
        if (h[i] > cthr) {
            hi = i;
            break;
        }

    // Coarse histogram and its slope.
    double H[64];
    int64_t D[64];
    for (int l = 0; l < 64; ++l) H[l] = double(h[4 * l]) + h[4 * l + 1] + h[4 * l + 2] + h[4 * l + 3];
    int64_t prevH = static_cast<int64_t>(H[0]), e = 0, total = 0;
    for (int l = 0; l < 64; ++l) {
        // A smoothed slope: 0.8 of the new step plus 0.6 of the previous slope. A step of 1000
        // followed by level bins gives 799, then 479. D[0] is 0, as prevH starts at H[0].
        const auto x = static_cast<int64_t>((H[l] - prevH) * 819 + 614.0 * e);
        e = x / 1024;
        prevH = static_cast<int64_t>(H[l]);
        D[l] = e;
        total += std::llabs(e);
    }
    // 0.015625 is 1 / 64, so a peak must turn by more than 40% of the mean absolute slope.
    const auto thrD = static_cast<int64_t>(total * 0.4 * 0.015625);

    // Peaks.
    GrayHistogramBins peaks;
    for (int c = 0; c <= 61; ++c)
        if (D[c] >= 0 && D[c + 1] <= 0 && D[c + 2] < 0 && std::llabs(D[c] - std::min(D[c + 1], D[c + 2])) > thrD)
            peaks.push_back(c);
    if (D[62] >= 0 && D[63] < 0 && std::llabs(D[62] - D[63]) > thrD) peaks.push_back(62);
    double Hmax = 0;
    int maxbin = 0;
    for (int l = 0; l < 64; ++l)
        if (H[l] > Hmax) {
            Hmax = H[l];
            maxbin = l;
        }
    int lowEdge = maxbin;
    for (int l = maxbin; l >= 1; --l)
        if (H[l] < 0.1 * Hmax + 1) {
            lowEdge = l;
            break;
        }
    // A histogram still rising at its bright end has no falling side to detect, so bin 63 is added
    // unless a peak at bin 57 or above already stands for it.
    if (D[63] - D[62] > 0 && D[63] > 0 && D[62] > 0 && D[61] > 0 && std::llabs(D[62] - D[63]) > thrD &&
        (peaks.empty() || peaks.back() < 57))
        peaks.push_back(63);

    // Contrast pivot: the middle of the widest gap between neighbouring peaks.
    int prev = peaks.size() >= 2 ? peaks[0] : lo / 4;
    int lower = lo / 4, upper = hi / 4, best = 0;
    for (int p : peaks) {
        if (p - prev > best) {
            best = p - prev;
            lower = prev;
            upper = p;
        }
        prev = p;
    }
    // Done after the gap search, so the substitute leaves lower and upper alone; from here on
    // front and back are valid.
    if (peaks.empty()) peaks.push_back(mode / 4);
    const size_t n = peaks.size();
    int G = (4 * upper + 4 * lower) / 2 - 4;
    if (n == 1) G = 4 * lowEdge - 16;
    work[kWorkContrastPivot] = std::clamp(G, 20, 240);

    // Separation search about each peak.
    const auto lowThr = static_cast<uint32_t>(GrayHistogramTrunc(0.2 * maxcount));
    const int runLen = std::max(4, GrayHistogramTrunc(0.1 * (hi - lo)));
    const int minSpan = GrayHistogramTrunc(0.3 * (hi - lo)), smallSpan = GrayHistogramTrunc(0.15 * (hi - lo));
    int left = lo, right = hi, span = hi - lo;
    bool found = false;
    for (size_t k = 0; k < n && !found; ++k) {
        const int centre = n == 1 ? mode : 4 * peaks[k];
        bool leftFound = false, rightFound = false;
        left = lo;
        int count = 0;
        for (int i = centre - 1; i >= 0; --i) {
            count = h[i] < lowThr ? count + 1 : 0;
            if (count == runLen) {
                // The run ends at its darkest level i, so i + runLen is the first level on the
                // peak's side: a sparse run from 180 to 189 gives left = 190.
                left = i + runLen;
                leftFound = true;
                break;
            }
        }
        right = hi;
        count = 0;
        for (int i = centre + 1; i <= 255; ++i) {
            count = h[i] < lowThr ? count + 1 : 0;
            if (count == runLen) {
                right = i - runLen;
                rightFound = true;
                break;
            }
        }
        span = right - left;
        // Stops at the first peak whose extent is wide enough and bounded on at least one side.
        // Otherwise left, right and span keep the values of the last peak, which the tests below
        // use.
        found = span >= minSpan && (leftFound || rightFound);
    }
    int cf = 0;
    // The wider the extent, the stronger the reduction: 20 levels give -20, 85 give -35, and 150
    // or more give -50.
    if (found) cf = std::clamp(GrayHistogramTrunc((span - 20) * -30 / 130.0 - 20), -50, -10);
    const int spread = peaks.back() - peaks.front();
    const int gv = std::clamp(25 + (10 - spread) * 40 / 215, 15, 25);
    const double t1 = 1 + GrayHistogramTrunc(0.05 * Hmax), t2 = 1 + GrayHistogramTrunc(0.2 * Hmax);
    size_t count1 = 0, count2 = 0;
    for (int p : peaks) {
        count1 += H[p] < t1;
        count2 += H[p] < t2;
    }
    const bool flat = (!found && n == 1) || (hi - lo < 120 && n == 1) || (n > 2 && count1 == n - 1) ||
                      (n > 2 && count2 == 0) || (spread < 10 && count2 == 0) ||
                      (n > 2 && std::abs(peaks.front() - maxbin) < 5);
    double inner = 0;
    for (int i = std::max(left, 0); i <= std::min(right, 255); ++i) inner += h[i];
    int caseNo = found ? 1 : 0;
    // Case 2 (amount 0) applies only where the search failed: a narrow extent holding most pixels
    // despite distant peaks, or a flat histogram.
    if ((inner > 0.6 * N && !found && span < smallSpan && 4 * upper - 4 * lower > 100) || (flat && !found)) caseNo = 2;
    int32_t amount = caseNo == 0 ? gv : caseNo == 1 ? cf : 0;

    // Gamma amount.
    int32_t g = std::max(0, GrayHistogramTrunc(10 - (median - 208) * 0.18518518518518517)) +
                std::max(0, GrayHistogramTrunc((hi - median - 5) * 0.42857142857142855)) +
                std::max(0, GrayHistogramTrunc((hi - mode - 5) * 0.42857142857142855));
    int32_t gamma = std::min(g, 25);

    // A non-negative amount needs a second population on the dark side.
    double SH[64];
    SmoothCoarse(H, SH);
    // A negative amount skips this test and keeps its gamma. If the smoothing failed, SH is all 0
    // and both amounts become 0.
    if (amount >= 0 && !HasSecondPopulation(SH)) {
        amount = 0;
        gamma = 0;
    }
    work[kWorkContrastAmount] = amount;
    work[kWorkGammaAmount] = gamma;
    return 0;
}

}  // namespace orient
