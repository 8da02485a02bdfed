/*
 * Measures the contrast of edges on a sampled grey grid and turns the two resulting histograms
 * into one adjustment from 0 to 25. analyze_background samples the page,
 * background_edge_histograms marks contrasted zero crossings and sorts them into connected and
 * isolated points, and judge_background smooths the histograms, locates their peaks and tails and
 * applies the rules. The intermediate findings travel in one Analysis record, which must hold both
 * maxima before the tail analyses run. The contrast amount has to be in the working record
 * beforehand, because the judgement reads it, and the adjustment is written there only on success.
 */
#include "plugins/OnxipDetectOrientation/services/BackgroundContrast.h"

#include "plugins/OnxipDetectOrientation/services/ToneTable.h"

#include "pipeline/include/OnxLog.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace orient {

namespace {

constexpr uint32_t kDecision = 0x40, kDump = 0x80;

inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// The weights add up to 0, so a flat area of whatever grey level gives response 0. The centre
// weighs negatively and the rim positively: a dark pixel in bright surroundings responds
// positively, and the bright side of an edge negatively.
const int32_t kLaplacianOfGaussian[25] = {4, 7,   8,   7,   4, 7, 2, -15, 2, 7, 8, -15, -52,
                                          -15, 8, 7, 2, -15, 2, 7, 4, 7,   8, 7, 4};

void LogHistogram(const char* caption, const int32_t* h) {
    for (int b = 0; b < 64; b += 8)
        OnxLog(kDump, "iTVQ BkAna %s[%d] [%d,%d,%d,%d,%d,%d,%d,%d]", caption, b, h[b], h[b + 1], h[b + 2], h[b + 3],
               h[b + 4], h[b + 5], h[b + 6], h[b + 7]);
}

// Weights each bin 1-6-1 with its neighbours, in whole numbers, so a lone count of 1 disappears (6
// / 8 = 0) while a lone 8 becomes 1, 6, 1. Bins 0 to 6 come out as 0; nothing real is lost there,
// since an edge contrast is at least 29 and 29 >> 2 is bin 7. Working in n keeps already smoothed
// bins out of the next sums.
void SmoothHistogram(int32_t* h) {
    int32_t n[64] = {};
    n[7] = (6 * h[7] + h[8]) / 7;
    for (int i = 8; i <= 62; ++i) n[i] = (h[i - 1] + 6 * h[i] + h[i + 1]) / 8;
    n[63] = (h[62] + 6 * h[63]) / 8;
    std::copy_n(n, 64, h);
}

// Recursive low-pass L of h; the largest count of h over bins 7..63 and its
// first bin.
void Lowpass(const int32_t* h, int32_t* L, int32_t* maxCount, int32_t* maxBin) {
    std::fill_n(L, 64, 0);
    // Seeding both delays with the first used bin avoids a start-up ramp: with h[7] = 1000, L[7]
    // is 1022000 / 1024 = 998 and not a fraction of it. The maximum is taken from h, not from L,
    // and the strict comparison keeps the first of equal bins.
    int32_t prevH = h[7], prevL = h[7];
    *maxCount = 0;
    *maxBin = 0;
    for (int i = 7; i < 64; ++i) {
        L[i] = ((h[i] + prevH) * 204 + prevL * 614) / 1024;
        prevL = L[i];
        prevH = h[i];
        if (h[i] > *maxCount) {
            *maxCount = h[i];
            *maxBin = i;
        }
    }
}

// Local maxima of L, in increasing order; pointFG is set by a peak near a.
std::vector<int> FindPeaks(const int32_t* L, int32_t a, int32_t* pointFG) {
    int32_t dd[64];
    for (int k = 0; k < 63; ++k) dd[k] = L[k + 1] - L[k];
    dd[63] = 0;
    // A level stretch takes the slope that follows it, so a flat top counts once, at its first
    // bin: 3, 5, 5, 2 has slopes 2, 0, -3, which become 2, -3, -3, and the peak is the first 5. A
    // stretch level up to bin 63 keeps slope 0 and gives no peak.
    for (int k = 62; k >= 0; --k)
        if (dd[k] == 0) dd[k] = dd[k + 1];
    std::vector<int> peaks;
    for (int k = 1; k < 64; ++k)
        if (dd[k - 1] > 0 && dd[k] < 0) {
            peaks.push_back(k);
            // The test uses k - 1, so the flag is set by a peak from a - 2 to a + 4.
            if (std::abs(k - 1 - a) < 4) *pointFG = 1;
        }
    return peaks;
}

void LogPeaks(const char* caption, const std::vector<int>& p, int32_t pointFG) {
    auto at = [&](size_t i) { return i < p.size() ? p[i] : 0; };
    OnxLog(kDecision, "iTVQ BkAna %s [PkNo=%d Pk0=%d Pk1=%d Pk2=%d Pk3=%d pointFG=%d]", caption,
           static_cast<int>(p.size()), at(0), at(1), at(2), at(3), pointFG);
}

// Findings shared by the analyses and LastJudge; positions are histogram bins. isoMax and isoXp
// (txtMax and txtXp for text) are the largest smoothed count and its bin. XX1 is where the falling
// side would reach 0, XX2 where the counts run out, and the Fg fields tell whether these were
// really found or are fallbacks. PeakFG and XX0MaxNuFLG are bit sets.
struct Analysis {
    int32_t isoMax = 0, isoXp = 0, txtMax = 0, txtXp = 0;
    int32_t XX1 = 0, XX2 = 0, XX1Fg = 0, XX2Fg = 0, ZeroXp = 0;
    uint32_t PeakFG = 0;
    int32_t XX1t = 0, XX2t = 0, XX0MaxNuFLG = 0;
    int32_t isoPkNo = 0, txtPkNo = 0;
    int32_t contrastAmount = 0;
};

// Needs isoMax, isoXp and txtXp filled in. The distance d between the two maxima shortens both
// search windows unless pointFG is 1, which keeps them at their full 10 and 20 bins.
void AnalyzeIso(const int32_t* I, int32_t pointFG, Analysis& a) {
    const int32_t tol = std::max(1, Trunc(0.05 * a.isoMax));
    const int32_t d = std::abs(a.txtXp - a.isoXp);
    // XX1: where the falling side levels out, followed down to 0.
    int limit = std::min(64, a.isoXp - (pointFG == 1 ? 0 : std::min(d, 3)) + 10);
    int32_t prev = a.isoMax, run = 0, idx = a.isoXp;
    a.XX1Fg = 0;
    for (int i = a.isoXp + 1; i < limit && !a.XX1Fg; ++i) {
        // The side has levelled out when two successive steps each change by at most tol; one
        // larger step restarts the count.
        if (std::abs(I[i] - prev) > tol) run = 0;
        else if (++run == 2) {
            idx = i;
            a.XX1Fg = 1;
        }
        prev = I[i];
    }
    a.XX1 = idx;
    // Extends the line from the peak through the level point down to 0. With the peak at bin 10
    // and height 100, and height 20 at bin 14, XX1 is 10 - 4 * 100 / (20 - 100) = 15. Equal
    // heights would divide by 0, so idx then stands as it is.
    if (a.XX1Fg && I[idx] != a.isoMax) a.XX1 = a.isoXp - (idx - a.isoXp) * a.isoMax / (I[idx] - a.isoMax);
    if (a.XX1 > 63) {
        a.XX1 = a.isoXp;
        a.XX1Fg = 0;
    }
    // XX2: where the histogram runs empty.
    limit = std::min(64, a.isoXp - (pointFG == 1 ? 0 : std::min(d, 10)) + 20);
    // XX1 is the fallback for XX2 when no two successive bins at or below tol turn up inside the
    // window; XX2Fg then stays 0.
    a.XX2 = a.XX1;
    a.XX2Fg = 0;
    run = 0;
    for (int i = a.XX1 + 1; i < limit && !a.XX2Fg; ++i) {
        if (I[i] > tol) run = 0;
        else if (++run == 2) {
            a.XX2 = i;
            a.XX2Fg = 1;
        }
    }
    a.XX2 = std::max(a.XX2, a.XX1);
    // PeakFG 1: a rise or a populated tail beyond XX1.
    uint32_t peakFG = 0;
    int32_t rise = Trunc(0.002 * a.isoMax);
    if (rise < 3) rise = 2;
    int32_t count = 0;
    // Beyond XX1 one bin above tol sets the bit if it climbs by more than rise over its neighbour.
    // Without such a climb, the fourth bin above tol does, and these four need not be adjacent.
    for (int i = a.XX1 + 1; i < 64 && !(peakFG & 1); ++i)
        if (I[i] > tol) {
            if (I[i] - I[i - 1] > rise || count > 2) peakFG |= 1;
            ++count;
        }
    // A second, more sensitive look for a separate group: after three empty bins in a row, four
    // bins above 0.5% of the maximum are enough.
    if (!(peakFG & 1)) {
        int i = a.XX1 + 1, zeros = 0;
        for (; i < 64 && zeros < 3; ++i) zeros = I[i] == 0 ? zeros + 1 : 0;
        const int32_t low = Trunc(0.005 * a.isoMax);
        int32_t above = 0;
        for (; i < 64 && zeros >= 3; ++i)
            if (I[i] > low && ++above == 4) {
                peakFG |= 1;
                break;
            }
    }
    // ZeroXp is the fourth of four successive empty bins beyond XX1, or 0 if there is no such gap.
    // With XX1 = 15 and bins 16 to 19 empty it is 19.
    a.ZeroXp = 0;
    for (int i = a.XX1 + 1, zeros = 0; i < 64; ++i) {
        zeros = I[i] == 0 ? zeros + 1 : 0;
        if (zeros == 4) {
            a.ZeroXp = i;
            break;
        }
    }
    bool emptyTail = true;
    // The check starts five bins past XX2, so with XX2 at 59 or more there is nothing to look at
    // and the tail counts as empty.
    for (int i = a.XX2 + 5; i < 64; ++i) emptyTail &= I[i] == 0;
    if (emptyTail) peakFG |= 0x20;
    const double f = 0.002 * a.isoMax;
    int32_t cnt = 0, highest = -1;
    for (int i = a.XX2 + 1; i < 64; ++i)
        if (I[i] > f) {
            ++cnt;
            highest = i;
        }
    const int32_t last = a.XX2 >= 63 ? 63 : highest >= 0 ? highest - 1 : a.XX2;
    // The top bit marks a long, well-filled tail. With XX2 = 20 and the highest filled bin 50,
    // last is 49 and 29 * 2 / 3 = 19; the count must exceed that and also 20, so 21 filled bins
    // are needed.
    if ((last - a.XX2) * 2 / 3 < cnt && last > 39 && cnt > 20) peakFG |= 0x80000000u;
    a.PeakFG = peakFG;
    OnxLog(kDecision, "iTVQ BkAna iSoHistAna [XX1=%d XX2=%d XX1Fg=%d XX2Fg=%d PeakFG=%d ZeroXp=%d]", a.XX1, a.XX2,
           a.XX1Fg, a.XX2Fg, static_cast<int32_t>(a.PeakFG), a.ZeroXp);
}

// The counterpart of AnalyzeIso for connected strokes, with the same levelling test and line
// extension but a fixed window of ten bins. txtMax must already be set; the caller's minimum of 30
// keeps tolT at 1 or more.
void AnalyzeText(const int32_t* T, Analysis& a) {
    const int32_t tolT = Trunc(0.05 * a.txtMax);
    const int limit = std::min(a.txtXp + 10, 64);
    int32_t prev = a.txtMax, run = 0, idx = a.txtXp;
    bool found = false;
    for (int i = a.txtXp + 1; i < limit && !found; ++i) {
        if (std::abs(T[i] - prev) > tolT) run = 0;
        else if (++run == 2) {
            idx = i;
            found = true;
        }
        prev = T[i];
    }
    a.XX1t = !found ? a.txtXp : T[idx] == a.txtMax ? idx : a.txtXp - (idx - a.txtXp) * a.txtMax / (T[idx] - a.txtMax);
    a.XX1t = std::min(a.XX1t, a.txtXp + 15);
    a.XX2t = a.XX1t;
    const int32_t low = Trunc(0.02 * a.txtMax);
    // This search starts at the peak and not at XX1t, so XX2t can end up below XX1t. If no two
    // successive bins fall to 2% of the maximum, XX2t stays equal to XX1t.
    for (int i = a.txtXp + 1, count = 0; i < 64; ++i) {
        count = T[i] <= low ? count + 1 : 0;
        if (count == 2) {
            a.XX2t = i;
            break;
        }
    }
    // Bit 0 says that the side levelled out below half the peak height; without a level point idx
    // is the peak itself and the bit stays 0. Bit 1 says that counts remain three or more bins
    // past XX2t.
    a.XX0MaxNuFLG = T[idx] < a.txtMax / 2 ? 1 : 0;
    for (int i = a.XX2t + 3; i < 64; ++i)
        if (T[i] != 0) {
            a.XX0MaxNuFLG += 2;
            break;
        }
    OnxLog(kDecision, "iTVQ BkAna TxtHistAna [XX1=%d XX2=%d XX0MaxNuFLG=%d]", a.XX1t, a.XX2t, a.XX0MaxNuFLG);
}

// Turns the findings into the adjustment, with pkNo as the number of isolated peaks to assume.
// judge_background may call it twice with different numbers, so it leaves the record unchanged.
// code only records the branches taken, for the log.
int32_t LastJudge(const Analysis& a, int32_t pkNo) {
    const int32_t u = std::abs(a.txtXp - a.isoXp);
    int32_t code = 0;
    uint32_t mask = 0;
    if (std::abs(a.XX2 - a.XX1) < 3) mask += 1, code += 1;
    mask |= static_cast<uint32_t>(a.XX0MaxNuFLG) & 2;
    if (u < 3) mask += 4, code += 2;
    if (a.XX2t < 27) mask += 8, code += 4;
    if (a.XX2t - a.XX1t < 10) mask += 16, code += 8;
    mask |= a.PeakFG & 0x20;
    // The mask collects six signs that together veto the adjustment when it reaches 63. A negative
    // contrast amount clears it, so the veto cannot apply then.
    if (a.contrastAmount < 0) mask = 0, code += 16;
    // The gate for each of the terms below: exactly one assumed peak, both ends of the isolated
    // histogram really found, the two tails ending more than five bins apart, and no second group
    // beyond XX1. If it is false, the sum stays 0 and so does the result.
    const bool near = pkNo == 1 && a.XX1Fg == 1 && a.XX2Fg == 1 && std::abs(a.XX2t - a.XX2) > 5 &&
                      (a.PeakFG == 0 || a.PeakFG == 0x20) && mask != 63;
    if (near) code += 32;
    const bool far = u > 5;
    int32_t s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    if (a.txtPkNo == 1) {
        if (near && far) {
            const int32_t b = (a.txtXp - a.XX1) * 2 / 3;
            if (b >= 0) s1 = b, code += 64;
            else code += 128;
        }
        if (near && !far) {
            const int32_t f = (a.XX1t - a.XX1) * 2 / 3;
            if (f >= 0) s4 = f, code += 128;
            else code += 384;
        }
        if (near) s2 = (a.XX1 + 2 * a.XX2) / 3, code += 1024;
    } else if (a.txtPkNo > 1 && !far && (a.XX0MaxNuFLG == 1 || a.XX0MaxNuFLG == 3) && near) {
        s2 = (a.XX1 + 2 * a.XX2) / 3;
        s3 = (a.XX1t - a.XX1) * 2 / 3;
        code += 1536;
    } else if (near) {
        s2 = (a.XX1 + 2 * a.XX2) / 3;
        code += 1024;
    }
    // A term sum of 5 or less ends at 0 and one of 18 or more at 25. With XX1 = 12 and XX2 = 18,
    // s2 is 48 / 3 = 16; alone it gives (16 - 10) * 2 + 10 = 22. Without terms the value is -10,
    // which the clamp raises to 0.
    int32_t value = (s1 + s2 + s3 + s4 - 10) * 20 / 10 + 10;
    // When isolated points are nearly as frequent as connected ones at almost the same contrast,
    // the position of XX1 replaces the sum altogether.
    if (a.isoMax - 0.9 * a.txtMax > 0 && u < 4 && near) {
        value = a.XX1 + 4;
        code += 4096;
    }
    value = std::clamp(value, 0, 25);
    OnxLog(kDecision, "iTVQ BkAna LastJudge [Bk_AdjustValue=%d JudgeCode=%d]", value, code);
    return value;
}

// Places isoMax between low and high as a percentage: 20 between 10 and 30 gives 50. Equal bounds,
// which small maxima can produce after truncation, become a plain step and avoid a division by 0.
int32_t Rate(int32_t isoMax, int32_t low, int32_t high) {
    if (high == low) return isoMax >= high ? 100 : 0;
    return std::clamp((isoMax - low) * 100 / (high - low), 0, 100);
}

}  // namespace

// Runs in three passes over the grid, each needing finished rows of the one before: response into
// B, edge flags and contrasts into C and D, then the counting. The outer two rows and columns of B
// and C are never written but their inner ring is read as neighbours, so the caller must pass both
// zeroed.
void background_edge_histograms(const int16_t* A, int16_t* B, uint8_t* C, uint8_t* D, int32_t subH, int32_t subW,
                                int32_t text[64], int32_t iso[64]) {
    std::fill_n(text, 64, 0);
    std::fill_n(iso, 64, 0);
    static const char* const kFn = "FilterGaussLaplacianIpp";
    if (subH < 10 || subW < 10) OnxLog(ONXLOG_ERROR, "%s height=%d width=%d", kFn, subH, subW);
    // The histograms have already been cleared, so a grid this small returns them empty.
    if (subH < 5 || subW < 5) return;  // no pixel two pixels inside the image
    const size_t W = static_cast<size_t>(subW);
    // The 5 x 5 Laplacian of Gaussian is symmetric in both axes: each row
    // sums the rows two and one away first, weights each column by the
    // kernel's three column profiles, then adds the columns pairwise. The
    // sums are exact, so the response equals the direct convolution's
    // (clamped to 16 bits as the filter stores it).
    std::vector<int32_t> outer(W), inner(W), centre(W);
    for (int32_t y = 2; y < subH - 2; ++y) {
        const int16_t* r0 = A + static_cast<size_t>(y - 2) * W;
        const int16_t* r1 = r0 + W;
        const int16_t* r2 = r1 + W;
        const int16_t* r3 = r2 + W;
        const int16_t* r4 = r3 + W;
        for (size_t x = 0; x < W; ++x) {
            const int32_t s0 = r0[x] + r4[x], s1 = r1[x] + r3[x], s2 = r2[x];
            outer[x] = kLaplacianOfGaussian[0] * s0 + kLaplacianOfGaussian[5] * s1 + kLaplacianOfGaussian[10] * s2;
            inner[x] = kLaplacianOfGaussian[1] * s0 + kLaplacianOfGaussian[6] * s1 + kLaplacianOfGaussian[11] * s2;
            centre[x] = kLaplacianOfGaussian[2] * s0 + kLaplacianOfGaussian[7] * s1 + kLaplacianOfGaussian[12] * s2;
        }
        int16_t* b = B + static_cast<size_t>(y) * W;
        const int32_t* o = outer.data();
        const int32_t* in = inner.data();
        const int32_t* ce = centre.data();
        for (int32_t x = 2; x < subW - 2; ++x) {
            // Columns two away share one profile and columns one away another, hence three sums
            // per row serve the whole kernel. For levels 0 to 255 the result stays within 112 *
            // 255 = 28560 either way, so the clamp changes nothing for such input.
            const int32_t v = o[x - 2] + o[x + 2] + in[x - 1] + in[x + 1] + ce[x];
            b[x] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
        }
    }
    // Contrasted zero crossings of the response, row by row without
    // branches (the first loop vectorises): a negative pixel takes each
    // positive neighbour, a zero pixel each pair through it whose responses
    // have opposite signs, when the grey difference exceeds 28.
    const ptrdiff_t w = static_cast<ptrdiff_t>(W);
    // Exact quotients of sums up to 8 x 255 by 1..8.
    static const uint32_t kReciprocal[9] = {0, 65536, 32768, 21846, 16384, 13108, 10923, 9363, 8192};
    std::vector<int32_t> sums(W), counts(W);
    for (int32_t y = 2; y < subH - 2; ++y) {
        const int16_t* au = A + (y - 1) * w;
        const int16_t* a0 = A + y * w;
        const int16_t* ad = A + (y + 1) * w;
        const int16_t* bu = B + (y - 1) * w;
        const int16_t* b0 = B + y * w;
        const int16_t* bd = B + (y + 1) * w;
        int32_t* sm = sums.data();
        int32_t* cn = counts.data();
        uint8_t* c = C + y * w;
        uint8_t* d = D + y * w;
        int32_t x = 2;
#if defined(__SSE2__)
        // Eight pixels a step in 16-bit lanes: the grey levels (0..255),
        // their differences, the sums (at most 8 x 255) and counts all fit.
        {
            const __m128i z = _mm_setzero_si128(), limit = _mm_set1_epi16(28);
            auto load = [](const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            auto absdiff = [&](__m128i a, __m128i b) {
                const __m128i d = _mm_sub_epi16(a, b);
                return _mm_max_epi16(d, _mm_sub_epi16(z, d));
            };
            for (; x + 8 <= subW - 2; x += 8) {
                const __m128i g = load(a0 + x), bp = load(b0 + x);
                // A pixel is either negative or zero, so it collects from the eight neighbours or
                // from the four pairs, never from both. That keeps the count at 8 or below.
                const __m128i neg = _mm_cmpgt_epi16(z, bp), zero = _mm_cmpeq_epi16(bp, z);
                __m128i sum = z, n = z;
                auto one = [&](const int16_t* a, const int16_t* b) {
                    const __m128i diff = absdiff(g, load(a));
                    const __m128i take =
                        _mm_and_si128(_mm_and_si128(neg, _mm_cmpgt_epi16(load(b), z)), _mm_cmpgt_epi16(diff, limit));
                    sum = _mm_add_epi16(sum, _mm_and_si128(diff, take));
                    // A taken lane holds -1, so subtracting the mask adds one to the count.
                    n = _mm_sub_epi16(n, take);
                };
                one(au + x - 1, bu + x - 1);
                one(au + x, bu + x);
                one(au + x + 1, bu + x + 1);
                one(a0 + x - 1, b0 + x - 1);
                one(a0 + x + 1, b0 + x + 1);
                one(ad + x - 1, bd + x - 1);
                one(ad + x, bd + x);
                one(ad + x + 1, bd + x + 1);
                auto pair = [&](const int16_t* a1, const int16_t* b1, const int16_t* a2, const int16_t* b2) {
                    const __m128i diff = absdiff(load(a1), load(a2));
                    const __m128i v1 = load(b1), v2 = load(b2);
                    const __m128i across =
                        _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(z, v1), _mm_cmpgt_epi16(v2, z)),
                                     _mm_and_si128(_mm_cmpgt_epi16(v1, z), _mm_cmpgt_epi16(z, v2)));
                    const __m128i take = _mm_and_si128(_mm_and_si128(zero, across), _mm_cmpgt_epi16(diff, limit));
                    sum = _mm_add_epi16(sum, _mm_and_si128(diff, take));
                    n = _mm_sub_epi16(n, take);
                };
                pair(a0 + x - 1, b0 + x - 1, a0 + x + 1, b0 + x + 1);
                pair(au + x, bu + x, ad + x, bd + x);
                pair(au + x - 1, bu + x - 1, ad + x + 1, bd + x + 1);
                pair(ad + x - 1, bd + x - 1, au + x + 1, bu + x + 1);
                // The edge flag and the mean contrast (the quotient of a sum
                // up to 2040 by 1..8 is exact in single precision; a pixel
                // without edges has sum 0).
                const __m128i one16 = _mm_set1_epi16(1), divisor = _mm_max_epi16(n, one16);
                const __m128i qLo = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sum, z)),
                                                                _mm_cvtepi32_ps(_mm_unpacklo_epi16(divisor, z))));
                const __m128i qHi = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(sum, z)),
                                                                _mm_cvtepi32_ps(_mm_unpackhi_epi16(divisor, z))));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(_mm_packs_epi32(qLo, qHi), z));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(c + x),
                                 _mm_packus_epi16(_mm_and_si128(_mm_cmpgt_epi16(n, z), one16), z));
            }
        }
#endif
        // Columns the eight-pixel steps did not reach, or the whole row without SSE2, follow the
        // same rules one by one. Both paths must give equal flags and contrasts, or the histograms
        // would depend on the build and the grid width.
        const int32_t tail = x;
        for (; x < subW - 2; ++x) {
            const int32_t g = a0[x], bp = b0[x];
            const int32_t neg = bp < 0, zero = bp == 0;
            int32_t sum = 0, n = 0;
            auto one = [&](int32_t av, int32_t bv) {
                const int32_t diff = std::abs(g - av);
                const int32_t take = neg & (bv > 0) & (diff > 28);
                // take is 0 or 1, and its negation is a mask of no bits or all bits, so diff is
                // added without a branch.
                sum += diff & -take;
                n += take;
            };
            one(au[x - 1], bu[x - 1]);
            one(au[x], bu[x]);
            one(au[x + 1], bu[x + 1]);
            one(a0[x - 1], b0[x - 1]);
            one(a0[x + 1], b0[x + 1]);
            one(ad[x - 1], bd[x - 1]);
            one(ad[x], bd[x]);
            one(ad[x + 1], bd[x + 1]);
            auto pair = [&](int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
                const int32_t diff = std::abs(a1 - a2);
                const int32_t take = zero & (((b1 < 0) & (b2 > 0)) | ((b1 > 0) & (b2 < 0))) & (diff > 28);
                sum += diff & -take;
                n += take;
            };
            pair(a0[x - 1], b0[x - 1], a0[x + 1], b0[x + 1]);
            pair(au[x], bu[x], ad[x], bd[x]);
            pair(au[x - 1], bu[x - 1], ad[x + 1], bd[x + 1]);
            pair(ad[x - 1], bd[x - 1], au[x + 1], bu[x + 1]);
            sm[x] = sum;
            cn[x] = n;
        }
        for (x = tail; x < subW - 2; ++x) {
            c[x] = static_cast<uint8_t>(cn[x] > 0);
            // Multiplying and shifting replaces the division. The factors are rounded up for a
            // reason: 90 / 3 gives 90 * 21846 >> 16 = 30, whereas 21845 would give 29. The count
            // is at most 8, which is the last index of the table.
            d[x] = static_cast<uint8_t>((static_cast<uint32_t>(sm[x]) * kReciprocal[cn[x]]) >> 16);
        }
    }
    // A separate pass, because the isolation test looks at the flags of the row below, which must
    // be complete.
    for (int32_t y = 2; y < subH - 2; ++y) {
        const uint8_t* cu = C + (y - 1) * w;
        const uint8_t* c0 = C + y * w;
        const uint8_t* cd = C + (y + 1) * w;
        const uint8_t* d = D + y * w;
        // Edge points are sparse: eight pixels without one are passed over
        // at once (they add nothing).
        for (int32_t x = 2; x < subW - 2;) {
            // The guard keeps the eight-byte read inside the columns that carry flags; the last
            // few are looked at singly.
            if (x + 8 <= subW - 2) {
                uint64_t eight;
                std::memcpy(&eight, c0 + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            const int32_t edge = c0[x];
            if (edge) {
                const int32_t around =
                    cu[x - 1] | cu[x] | cu[x + 1] | c0[x - 1] | c0[x + 1] | cd[x - 1] | cd[x] | cd[x + 1];
                const int bin = d[x] >> 2;
                text[bin] += edge;
                // A point is isolated when none of its eight neighbours is an edge point. text
                // receives isolated points as well at this stage.
                iso[bin] += edge & (around == 0);
            }
            ++x;
        }
    }
    // Leaves only the connected points in text, so the two histograms share no point.
    for (int i = 0; i < 64; ++i) text[i] -= iso[i];
}

// Works on copies, as the smoothing is done in place. The maxima of both histograms are needed
// before AnalyzeIso, which compares their positions.
int32_t judge_background(const int32_t textIn[64], const int32_t isoIn[64], int32_t subH, int32_t subW,
                         int32_t contrastAmount) {
    int32_t T[64], I[64], L[64];
    std::copy_n(textIn, 64, T);
    std::copy_n(isoIn, 64, I);
    SmoothHistogram(I);
    SmoothHistogram(T);
    LogHistogram("TextHistL", T);
    LogHistogram("Iso HistL", I);
    Analysis a;
    a.contrastAmount = contrastAmount;
    Lowpass(I, L, &a.isoMax, &a.isoXp);
    // Below this height the smoothed isolated histogram cannot be judged. The text histogram needs
    // 30 for the same reason, and either failure returns -1 before a rule runs.
    if (a.isoMax < 5) return -1;
    LogHistogram("IsoLHist ", L);
    int32_t pointFG = 0;
    const std::vector<int> isoPeaks = FindPeaks(L, 7, &pointFG);
    a.isoPkNo = static_cast<int32_t>(isoPeaks.size());
    LogPeaks("Iso HistPeak", isoPeaks, pointFG);
    Lowpass(T, L, &a.txtMax, &a.txtXp);
    if (a.txtMax < 30) return -1;
    LogHistogram("TxtLHist ", L);
    // The flag from the isolated peaks was only logged. From here it means that a text peak lies
    // two to eight bins below the isolated maximum, and this is the value AnalyzeIso receives.
    pointFG = 0;
    std::vector<int> txtPeaks = FindPeaks(L, a.isoXp - 6, &pointFG);
    a.txtPkNo = static_cast<int32_t>(txtPeaks.size());
    LogPeaks("Txt HistPeak", txtPeaks, pointFG);
    // Orders the text peaks by falling height, after the log has shown them in bin order. The
    // choice of e below relies on it: of two peaks equally far from isoXp, the taller comes first
    // and is kept.
    for (size_t i = 0; i < txtPeaks.size(); ++i)
        for (size_t j = i + 1; j < txtPeaks.size(); ++j)
            if (T[txtPeaks[i]] < T[txtPeaks[j]]) std::swap(txtPeaks[i], txtPeaks[j]);
    AnalyzeIso(I, pointFG, a);
    AnalyzeText(T, a);

    // Judge rules.
    const int32_t tM = a.txtMax, iM = a.isoMax, dx = std::abs(a.isoXp - a.txtXp);
    const int32_t t05 = Trunc(0.05 * tM), t15 = Trunc(0.15 * tM), t2 = Trunc(0.2 * tM), t25 = Trunc(0.25 * tM),
                  t3 = Trunc(0.3 * tM);
    int32_t before = a.isoPkNo, after = a.isoPkNo, adjust = 100, judge = 0;
    // Setting after to 0 makes LastJudge return 0, and adjust = 0 prevents blending, so a clearing
    // rule ends in 0 whatever the others find. limit also sets after to 0 but keeps a share of the
    // original judgement, the smallest rate asked for.
    auto clear = [&](int32_t code) { after = 0, adjust = 0, judge += code; };
    auto limit = [&](int32_t code, int32_t rate) { after = 0, adjust = std::min(adjust, rate), judge += code; };
    const bool plainPeak = a.PeakFG == 0 || a.PeakFG == 0x20;
    if (a.isoPkNo > 1 && (std::abs(a.ZeroXp - a.XX1) < 10 || contrastAmount <= 0) && plainPeak) {
        after = 1, adjust = 0, judge += 1;
    }
    if ((a.PeakFG & 0x80000000u) && iM < t3 && dx < 4) clear(2);
    if (a.ZeroXp > 30 && iM < t2 && dx < 5 && a.txtPkNo == 1) clear(4);
    if (a.XX2t < 25 && 0.1 * tM < iM && iM < t2 && std::abs(a.XX2t - a.XX2) < 10) clear(8);
    if (iM < t15 && dx < 3 && after < 2 && a.txtPkNo < 2) limit(16, Rate(iM, t05, t15));
    int32_t counted = 0;
    for (int i = std::max(a.ZeroXp, 0), prevCounted = 0; i < 64; ++i) {
        if (I[i] != 0 && !prevCounted) ++counted, prevCounted = 1;
        else prevCounted = 0;
    }
    if (a.ZeroXp < 64 && counted >= 2 && iM < t25 && dx < 4 && a.txtPkNo < 3) limit(32, Rate(iM, t15, t25));
    int64_t sum = 0;
    for (int i = 0; i < 64; ++i) sum += I[i] + T[i];
    const int64_t area = static_cast<int64_t>(subH) * subW;
    const int64_t sumSlc = static_cast<int64_t>(0.1 * static_cast<double>(area));
    if (sum < sumSlc && dx < 5 && a.txtPkNo < 3 && iM < 0.3 * tM) limit(64, Rate(iM, t2, t3));
    OnxLog(kDecision, "iTVQ BkAna JudgePeak Code64 [Sum=%d SumSlc=%d IsoXp=%d TxtXp=%d PeakN=%d IsoMx=%d TxtMx/5=%d]",
           static_cast<int32_t>(sum), static_cast<int32_t>(sumSlc), a.isoXp, a.txtXp, a.txtPkNo, iM, tM / 5);
    // -100 stands for no peak above half the text maximum. isoXp is at least 7, so the distance is
    // then over 100 and neither of the two rules below can apply.
    int32_t e = -100;
    for (int p : txtPeaks)
        if (T[p] > 0.5 * tM && (e == -100 || std::abs(p - a.isoXp) < std::abs(e - a.isoXp))) e = p;
    if (sum < sumSlc && std::abs(a.isoXp - e) < 5 && a.txtPkNo >= 2 && a.txtPkNo <= 4 && 0.4 * tM > iM) clear(128);
    if (sum < static_cast<int64_t>(0.05 * static_cast<double>(area)) && std::abs(a.isoXp - e) < 3 && a.txtPkNo < 5 &&
        0.3 * tM > iM)
        clear(256);

    const int32_t a1 = LastJudge(a, after);
    int32_t result = a1;
    // Mixes the judgement under the revised peak count with the one under the original count. With
    // adjust = 50, a1 = 0 and a2 = 20 the result is (0 + 1000 + 50) / 100 = 10; the 50 rounds to
    // the nearest whole number.
    if (adjust >= 1 && adjust <= 99) {
        const int32_t a2 = LastJudge(a, before);
        result = ((100 - adjust) * a1 + adjust * a2 + 50) / 100;
    }
    OnxLog(kDecision, "iTVQ BkAna JudgePeakNumber [Before=%d After=%d Adjust=%d JudgeCode=%d TextSens=%d]", before,
           after, adjust, judge, result);
    return result;
}

// Returns -1 without touching work when the page leaves no samples, the buffers cannot be had or
// the histograms are too weak. params is not used.
int32_t analyze_background(const AutoBinarizeParams&, int32_t* work, const uint8_t* image, int32_t height,
                           int32_t width) {
    const SampleGrid g = sample_grid(height, width);
    const int32_t subH = (height - 2 * g.margin) / g.step, subW = (width - 2 * g.margin) / g.step;
    OnxLog(kDecision, "iTVQ AdvProcess SubImage [H=%d W=%d SubH=%d SubW=%d]", height, width, subH, subW);
    if (subH <= 0 || subW <= 0) return -1;
    const size_t n = static_cast<size_t>(subH) * static_cast<size_t>(subW);
    std::vector<int16_t> A, B;
    std::vector<uint8_t> C, D;
    try {
        A.assign(n, 0);
        // The zeros matter beyond initialisation: the border of B and C is read by the edge passes
        // but never written.
        B.assign(n, 0);
        C.assign(n, 0);
        D.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Takes single pixels, without averaging. Since subH * step is at most height - 2 * margin,
    // the last sampled row still lies inside the lower margin, and the same holds for the columns.
    for (int32_t r = 0; r < subH; ++r) {
        const uint8_t* row = image + static_cast<size_t>(g.margin + r * g.step) * static_cast<size_t>(width) + g.margin;
        int16_t* a = A.data() + static_cast<size_t>(r) * static_cast<size_t>(subW);
        for (int32_t c = 0; c < subW; ++c) a[c] = row[static_cast<size_t>(c) * static_cast<size_t>(g.step)];
    }
    int32_t text[64], iso[64];
    background_edge_histograms(A.data(), B.data(), C.data(), D.data(), subH, subW, text, iso);
    LogHistogram("TextHist ", text);
    LogHistogram("Iso Hist ", iso);
    const int32_t result = judge_background(text, iso, subH, subW, work[kWorkContrastAmount]);
    if (result < 0) return -1;
    work[kWorkTextAdjust] = result;
    return 0;
}

}  // namespace orient
