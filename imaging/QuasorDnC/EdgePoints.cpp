// Background-to-paper points on scan lines one millimetre apart: an edge
// is a short bump in the 5x5 standard deviation of the detection image,
// with dark background on its outer side and bright paper on its inner
// side.
#include "imaging/QuasorDnC/DnC.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace dnc {

namespace {

constexpr int32_t kPeakStep = 6;       // gradient of a rising or falling peak
constexpr int32_t kTextureLevel = 8;   // deviation of textured positions
constexpr uint8_t kPaperMean = 40;     // a mean above this is paper
constexpr int32_t kBumpWidth = 10;     // a bump's two peaks lie within this

enum class Peak { None, Rising, Falling };

// Deviation and mean of the 5x5 window centred on p, as bytes.
void WindowStats5x5(const uint8_t* p, ptrdiff_t step, uint8_t* deviation, uint8_t* mean) {
    // Reads two pixels in each direction, so the caller must keep the centre at least two away
    // from every image border.
    int32_t s = 0, q = 0;
    for (int32_t j = -2; j <= 2; ++j) {
        const uint8_t* r = p + j * step;
        for (int32_t i = -2; i <= 2; ++i) {
            const int32_t v = r[i];
            s += v;
            q += v * v;
        }
    }
    const double m = s / 25.0;
    // Sample variance, with 24 as divisor. Five pixels of 100 among twenty of 0 give s = 500, q =
    // 50000 and a variance of about 1667, stored as deviation 40 with mean 20.
    const double variance = (25.0 * q - static_cast<double>(s) * s) / (25.0 * 24.0);
    const double d = std::sqrt(std::max(variance, 0.0));
    *deviation = d + 0.5 > 255.0 ? 255 : static_cast<uint8_t>(d);
    *mean = m + 0.5 > 255.0 ? 255 : static_cast<uint8_t>(m);
}

// Profiles along a scan line of n positions, along bytes apart, in an image
// of rows rowStep bytes apart.
void Profile(const uint8_t* start, ptrdiff_t along, ptrdiff_t rowStep, int32_t n, uint8_t* deviation, uint8_t* mean) {
    // The two positions at each end have no full window and copy the nearest computed one, which
    // also keeps the gradient there at 0. Needs n of at least 5.
    for (int32_t p = 2; p <= n - 3; ++p) WindowStats5x5(start + p * along, rowStep, deviation + p, mean + p);
    for (int32_t p = 0; p < 2; ++p) {
        deviation[p] = deviation[2];
        mean[p] = mean[2];
        deviation[n - 1 - p] = deviation[n - 3];
        mean[n - 1 - p] = mean[n - 3];
    }
}

void ProfileGradient(const uint8_t* d, int32_t* g, int32_t n) {
    g[0] = g[n - 1] = 0;
    // Central difference, so a step in the deviation shows at the two positions around it.
    for (int32_t i = 1; i <= n - 2; ++i) g[i] = d[i + 1] - d[i - 1];
}

void TextureFlags(const uint8_t* d, int32_t* f, int32_t n) {
    f[0] = f[n - 1] = 0;
    for (int32_t i = 1; i <= n - 2; ++i) f[i] = d[i] > kTextureLevel ? 1 : 0;
}

Peak GradientPeak(const int32_t* g, int32_t n, int32_t i) {
    if (i <= 0 || i >= n - 1) return Peak::None;
    // The comparisons admit equality, so each position of a flat top counts as a peak.
    if (g[i] > kPeakStep && g[i] >= g[i - 1] && g[i] >= g[i + 1]) return Peak::Rising;
    if (g[i] < -kPeakStep && g[i] <= g[i - 1] && g[i] <= g[i + 1]) return Peak::Falling;
    return Peak::None;
}

bool IsLocalExtremum(const int32_t* g, int32_t n, int32_t i) {
    if (i <= 0 || i >= n - 1) return false;
    return (g[i] >= g[i - 1] && g[i] >= g[i + 1]) || (g[i] <= g[i - 1] && g[i] <= g[i + 1]);
}

bool AnyExtremumBetween(const int32_t* g, int32_t n, int32_t from, int32_t to) {
    // Both ends are excluded, as they are the peaks themselves. An extremum in between means that
    // the two peaks do not form one simple bump; a flat run counts as one too.
    for (int32_t k = from + 1; k < to; ++k)
        if (IsLocalExtremum(g, n, k)) return true;
    return false;
}

// 1 accept, 0 reject, -1 abandon the search.
int32_t ValidateEdge(const int32_t* flags, const uint8_t* mean, int32_t n, int32_t c, int32_t window,
                     bool fromStart) {
    // S is the side towards position 0, E the side towards n. Each side is averaged over up to
    // window positions, starting 10 or 11 from the centre so that the bump itself stays out, and
    // skipping the outer 10 positions of the scan line.
    int32_t cS = 0, cE = 0, sumS = 0, sumE = 0, posS = 0, posE = 0;
    for (int32_t p = c - window - 10; p <= c - 11; ++p) {
        if (p < 10) continue;
        cS += flags[p];
        sumS += mean[p];
        ++posS;
    }
    for (int32_t p = c + 10; p <= c + window + 9; ++p) {
        if (p >= n - 10) continue;
        cE += flags[p];
        sumE += mean[p];
        ++posE;
    }
    // A side without usable positions gets mean 0 and so counts as background.
    const uint8_t mS = posS ? static_cast<uint8_t>(sumS / posS) : 0;
    const uint8_t mE = posE ? static_cast<uint8_t>(sumE / posE) : 0;
    const int32_t half = static_cast<int32_t>(window * 0.5);
    // The dark side must be plain.
    if (mS < mE ? cS > half : cE > half) return 0;
    // Exactly one side must be paper. This also rejects equal means, which the test above does not
    // tell apart.
    if ((mS > kPaperMean) == (mE > kPaperMean)) return 0;
    // The bump leads from paper to background as seen from the searching end, so it is the
    // document's far edge. Searching on would go past the paper, hence the abandon code instead of
    // a plain reject.
    if (fromStart ? mS > mE : mS < mE) return -1;
    // The background must reach 0 next to the edge.
    if (mS <= kPaperMean) {
        bool zero = false;
        for (int32_t p = std::max(c - window - 1, 0); p <= c - 1 && !zero; ++p) zero = mean[p] == 0;
        if (!zero) return 0;
    }
    if (mE <= kPaperMean) {
        bool zero = false;
        for (int32_t p = c + 1; p <= c + window && p < n && !zero; ++p) zero = mean[p] == 0;
        if (!zero) return 0;
    }
    // Within one window of an end, the side towards that end must be the background, whichever
    // search is asking.
    if (c < window) return mS < mE ? 1 : 0;
    if (c > n - window) return mS > mE ? 1 : 0;
    return 1;
}

bool SearchEdgeFromStart(const int32_t* g, const uint8_t* mean, const int32_t* flags, int32_t n, int32_t window,
                         int32_t* found) {
    // The upper limit keeps i + j at n - 3 or below for all nine steps ahead.
    for (int32_t i = 1; i < n - 11; ++i) {
        if (GradientPeak(g, n, i) != Peak::Rising) continue;
        int32_t e = -1;
        for (int32_t j = 0; j < kBumpWidth; ++j)
            if (GradientPeak(g, n, i + j) == Peak::Falling) {
                e = i + j;
                break;
            }
        // For deviations 0, 0, 10, 30, 30, 10, 0, 0 the gradient rises to 30 at 2 and falls to -30
        // at 5, with no extremum between. The centre tested is 3 and the position reported is 5,
        // the paper side of the bump. A rejected bump lets the search go on.
        if (e < 0 || AnyExtremumBetween(g, n, i, e)) continue;
        const int32_t v = ValidateEdge(flags, mean, n, (i + e) >> 1, window, true);
        if (v == 1) {
            *found = e;
            return true;
        }
        if (v == -1) return false;
    }
    return false;
}

bool SearchEdgeFromEnd(const int32_t* g, const uint8_t* mean, const int32_t* flags, int32_t n, int32_t window,
                       int32_t* found) {
    // Mirror of the search from the start: i runs down from n - 2 to 11, the falling peak is met
    // first, and the rising peak reported is again the paper side.
    for (int32_t s = 1; s < n - 11; ++s) {
        const int32_t i = n - s - 1;
        if (GradientPeak(g, n, i) != Peak::Falling) continue;
        int32_t b = -1;
        for (int32_t j = 0; j < kBumpWidth; ++j)
            if (GradientPeak(g, n, i - j) == Peak::Rising) {
                b = i - j;
                break;
            }
        if (b < 0 || AnyExtremumBetween(g, n, b, i)) continue;
        const int32_t v = ValidateEdge(flags, mean, n, (b + i) >> 1, window, false);
        if (v == 1) {
            *found = b;
            return true;
        }
        if (v == -1) return false;
    }
    return false;
}

// Ten millimetres in pixels, rounded: 300 pixels per inch give 118.
int32_t SearchWindow(uint16_t resolution) { return static_cast<int32_t>(resolution * 10.0 / 25.4 + 0.5); }

// Scans the lines one millimetre apart across the other dimension.
// rows: scan lines are rows (positions along x) or columns.
void Collect(const uint8_t* detection, const DnCImageInfo& info, bool rows, std::vector<EdgePoint>& out) {
    // Appends to out without clearing it, so points of an earlier run remain unless the vector is
    // emptied beforehand.
    const int32_t w = static_cast<int32_t>(info.width), h = static_cast<int32_t>(info.height);
    const int32_t n = rows ? w : h;         // positions on a scan line
    const int32_t lines = rows ? h : w;     // extent across the scan lines
    const uint16_t across = rows ? info.resY : info.resX;
    // The window lies along the scan line and the line spacing across it, so each takes the
    // resolution of its own axis.
    const int32_t window = SearchWindow(rows ? info.resX : info.resY);
    if (n < 5 || lines < 5) return;
    auto deviation = std::make_unique<uint8_t[]>(n);
    auto mean = std::make_unique<uint8_t[]>(n);
    auto gradient = std::make_unique<int32_t[]>(n);
    auto flags = std::make_unique<int32_t[]>(n);
    std::vector<int32_t> found;
    for (int64_t k = 1;; ++k) {
        // Computed from k each time, so rounding does not add up: at 300 pixels per inch the lines
        // are 11, 23, 35. Lines closer than two to the border are left out because the 5x5 window
        // would leave the image.
        const int32_t line = static_cast<int32_t>(static_cast<double>(k * across) / 25.4);
        if (line >= lines - 2) break;
        if (line < 2) continue;
        const uint8_t* start = rows ? detection + static_cast<size_t>(line) * w : detection + line;
        // A step of w walks down a column; the window's row distance is w in both cases.
        Profile(start, rows ? 1 : w, w, n, deviation.get(), mean.get());
        ProfileGradient(deviation.get(), gradient.get(), n);
        TextureFlags(deviation.get(), flags.get(), n);
        FindEdgePair(gradient.get(), mean.get(), flags.get(), n, window, found);
        for (const int32_t p : found) out.push_back(rows ? EdgePoint{p, line} : EdgePoint{line, p});
        found.clear();
    }
}

}  // namespace

void FindEdgePair(const int32_t* gradient, const uint8_t* mean, const int32_t* flags, int32_t n, int32_t window,
                  std::vector<int32_t>& found) {
    int32_t s = 0, e = 0;
    const bool haveStart = SearchEdgeFromStart(gradient, mean, flags, n, window, &s);
    if (haveStart) found.push_back(s);
    // Both searches can settle on the same position, which is then stored once so that it does not
    // vote twice. The start edge comes first.
    if (SearchEdgeFromEnd(gradient, mean, flags, n, window, &e) && (!haveStart || e != s)) found.push_back(e);
}

void CollectRowEdgePoints(const uint8_t* detection, const DnCImageInfo& info) {
    Collect(detection, info, true, State().rowEdgePoints);
}

void CollectColumnEdgePoints(const uint8_t* detection, const DnCImageInfo& info) {
    Collect(detection, info, false, State().columnEdgePoints);
}

}  // namespace dnc
