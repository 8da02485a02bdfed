/*
 * Finds where a page begins and ends along rows and columns scanned every 2 mm. Each scan line is
 * smoothed into a profile of 3 x 3 means, scaled by 256, and differenced into a gradient.
 * FindEdgePair then searches inwards for a strong maximum from the start and a strong minimum from
 * the end, with IsStreak rejecting thin lines on request. The caller supplies the profile and
 * gradient buffers, which each scan line overwrites.
 */
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"

#include <cstdlib>

namespace advanced {

namespace {

// Streak means closer than this (3 grey levels) count as the same level.
constexpr int32_t kSameLevel = 768;
constexpr int32_t kStreakReach = 7;
// The shifts by 4 in IsStreak divide by this run length, so they must change together.
constexpr int32_t kMeanRun = 16;

// (sum x 256) / 9, truncated, as a multiply and shift.
inline int32_t NinthOf256(uint32_t sum) {
    // The factor is 2^33 / 9 rounded up. Nine pixels of 255 sum to 2295, or 587520 after the
    // shift, and give 65280, the highest value a profile can hold.
    return static_cast<int32_t>((static_cast<uint64_t>(sum << 8) * 954437177ull) >> 33);
}

inline const uint8_t* Row(const OnxipImageInfo& image, int32_t y) {
    return static_cast<const uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine;
}

// Means of a row span: three rows summed per column, then three columns.
void RowSpan(const uint8_t* above, const uint8_t* at, const uint8_t* below, int32_t first, int32_t last,
             int32_t* out) {
    for (int32_t i = first; i <= last; ++i) {
        const uint32_t sum = static_cast<uint32_t>(above[i - 1]) + above[i] + above[i + 1] + at[i - 1] + at[i] +
                             at[i + 1] + below[i - 1] + below[i] + below[i + 1];
        out[i] = NinthOf256(sum);
    }
}

void ColumnSpan(const OnxipImageInfo& image, int32_t column, int32_t first, int32_t last, int32_t* out) {
    const ptrdiff_t step = image.bytesPerLine;
    const uint8_t* p = Row(image, first - 1) + column - 1;
    // Sum of the three pixels of each row around the column, rolled down.
    uint32_t a = static_cast<uint32_t>(p[0]) + p[1] + p[2];
    p += step;
    uint32_t b = static_cast<uint32_t>(p[0]) + p[1] + p[2];
    // a and b hold the sums of rows i - 1 and i, so each step reads only the three pixels of row i
    // + 1.
    for (int32_t i = first; i <= last; ++i) {
        p += step;
        const uint32_t c = static_cast<uint32_t>(p[0]) + p[1] + p[2];
        out[i] = NinthOf256(a + b + c);
        a = b;
        b = c;
    }
}

int32_t SumOf(const int32_t* v, int32_t from, int32_t count) {
    int32_t s = 0;
    for (int32_t k = 0; k < count; ++k) s += v[from + k];
    return s;
}

// Scan positions every 2 mm, the first at 2 mm, below the limit.
template <typename F>
void EveryTwoMillimetres(int32_t dpi, int32_t limit, F&& f) {
    for (int32_t k = 1;; ++k) {
        // Computed afresh from k so that truncation does not build up: 300 dpi gives 23, 47, 70.
        // dpi must be positive, or position never reaches limit.
        const auto position = static_cast<int32_t>(2.0 * k * dpi / 25.4);
        if (position >= limit) break;
        f(position);
    }
}

}  // namespace

// Gives the value a profile holds at this pixel; x and y must lie at least one pixel inside the
// image.
int32_t MeanAt(const OnxipImageInfo& image, int32_t x, int32_t y) {
    const uint8_t* a = Row(image, y - 1) + x;
    const uint8_t* b = Row(image, y) + x;
    const uint8_t* c = Row(image, y + 1) + x;
    const uint32_t sum = static_cast<uint32_t>(a[-1]) + a[0] + a[1] + b[-1] + b[0] + b[1] + c[-1] + c[0] + c[1];
    return NinthOf256(sum);
}

void BuildRowProfileRange(int32_t first, const OnxipImageInfo& image, int32_t row, int32_t last, int32_t* profile) {
    RowSpan(Row(image, row - 1), Row(image, row), Row(image, row + 1), first, last, profile);
}

void BuildColumnProfileRange(int32_t first, const OnxipImageInfo& image, int32_t column, int32_t last,
                             int32_t* profile) {
    ColumnSpan(image, column, first, last, profile);
}

void BuildRowProfile(const OnxipImageInfo& image, int32_t row, int32_t* profile) {
    const auto w = static_cast<int32_t>(image.width);
    BuildRowProfileRange(1, image, row, w - 2, profile);
    // The end pixels lack a full 3 x 3 neighbourhood and repeat the mean beside them, which needs
    // w >= 3.
    profile[0] = profile[1];
    profile[w - 1] = profile[w - 2];
}

void BuildColumnProfile(const OnxipImageInfo& image, int32_t column, int32_t* profile) {
    const auto h = static_cast<int32_t>(image.height);
    BuildColumnProfileRange(1, image, column, h - 2, profile);
    profile[0] = profile[1];
    profile[h - 1] = profile[h - 2];
}

void BuildGradient(const int32_t* profile, int32_t first, int32_t last, int32_t* gradient) {
    // A sharp step from 0 to 255 is smoothed to 0, 21760, 43520, 65280 and yields two equal peaks
    // of 43520, so the peak tests below have to handle ties.
    for (int32_t i = first + 1; i < last; ++i) gradient[i] = profile[i + 1] - profile[i - 1];
    gradient[first] = 0;
    gradient[last] = 0;
}

bool IsLocalPeak(const int32_t* g, int32_t i, int32_t lo, int32_t hi, bool isMax) {
    // a is beyond b in the peak's sense.
    const auto beyond = [isMax](int32_t a, int32_t b) { return isMax ? a > b : a < b; };
    // A tie is settled by the sample one further on: both samples of a two-wide top pass, but only
    // the middle of a three-wide one. A neighbour outside lo..hi fails.
    const auto side = [&](int32_t d) {
        const int32_t n = i + d;
        if (n < lo || n > hi) return false;
        if (beyond(g[i], g[n])) return true;
        if (g[n] != g[i]) return false;
        const int32_t m = i + 2 * d;
        return m >= lo && m <= hi && beyond(g[i], g[m]);
    };
    return side(-1) && side(1);
}

// Unlike in IsLocalPeak, a tie is accepted only ahead, so a two-wide top counts once, at its first
// sample in the walking direction. isMaximum may be null and is left untouched when the result is
// false.
bool IsExtremum(int32_t position, const int32_t* g, bool forward, int32_t lo, int32_t hi, bool* isMaximum) {
    const int32_t d = forward ? 1 : -1;
    const int32_t behind = position - d, ahead = position + d, further = position + 2 * d;
    if (behind < lo || behind > hi || ahead < lo || ahead > hi) return false;
    const int32_t v = g[position];
    const bool furtherIn = further >= lo && further <= hi;
    if (g[behind] < v && (g[ahead] < v || (g[ahead] == v && furtherIn && g[further] < v))) {
        if (isMaximum) *isMaximum = true;
        return true;
    }
    if (g[behind] > v && (g[ahead] > v || (g[ahead] == v && furtherIn && g[further] > v))) {
        if (isMaximum) *isMaximum = false;
        return true;
    }
    return false;
}

// Looks up to kStreakReach samples past an edge for one of the opposite sense with more than half
// its strength. The pair is a streak if the levels on both sides agree, such as means of 50000 and
// 50500, which differ by less than 768. skip is set only on true.
bool IsStreak(int32_t position, const int32_t* profile, const int32_t* gradient, int32_t low, int32_t high,
              bool forward, bool edgeIsMax, int32_t* skip) {
    const int32_t half = std::abs(gradient[position]) / 2;
    const auto opposite = [&](int32_t at) {
        bool isMax = false;
        return IsExtremum(at, gradient, forward, low, high, &isMax) && isMax != edgeIsMax &&
               std::abs(gradient[at]) > half;
    };
    if (forward) {
        // The 16 samples ending at position must fit; an edge too near the start is never called a
        // streak.
        if (position < low + kMeanRun) return false;
        for (int32_t j = 1; j <= kStreakReach && position + j < high; ++j) {
            if (!opposite(position + j)) continue;
            if (position + j + kMeanRun > high) return false;
            const int32_t before = SumOf(profile, position - kMeanRun + 1, kMeanRun) >> 4;
            const int32_t after = SumOf(profile, position + j, kMeanRun) >> 4;
            if (std::abs(before - after) < kSameLevel) {
                *skip = j;
                return true;
            }
        }
        return false;
    }
    if (position + kMeanRun > high) return false;
    for (int32_t j = 1; j <= kStreakReach && position - j > low; ++j) {
        if (!opposite(position - j)) continue;
        if (position - j < low + kMeanRun) return false;
        const int32_t after = SumOf(profile, position, kMeanRun) >> 4;
        const int32_t before = SumOf(profile, position - j - kMeanRun + 1, kMeanRun) >> 4;
        if (std::abs(before - after) < kSameLevel) {
            *skip = j;
            return true;
        }
    }
    return false;
}

// The two searches are independent. Either gives -1 if it meets bright samples on both sides of i,
// or runs out, before an edge qualifies.
void FindEdgePair(const int32_t* g, const int32_t* p, int32_t n, int32_t minGap, bool streakTest, int32_t* nearEdge,
                  int32_t* farEdge) {
    const int32_t hi = n + 1;
    int32_t nearAt = -1, farAt = -1;
    int32_t skip = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (p[i - 1] >= kBrightStop && p[i + 1] >= kBrightStop) break;
        if (std::abs(g[i]) <= kStrongEdge || !IsLocalPeak(g, i, 0, hi, true)) continue;
        if (streakTest && IsStreak(i, p, g, 0, hi, true, true, &skip)) {
            // With the loop's own step the search resumes past the opposite edge: i = 100 and skip
            // = 4 go on at 105.
            i += skip;
            continue;
        }
        nearAt = i;
        break;
    }
    for (int32_t i = n; i >= 1; --i) {
        if (p[i - 1] >= kBrightStop && p[i + 1] >= kBrightStop) break;
        if (std::abs(g[i]) <= kStrongEdge || !IsLocalPeak(g, i, 0, hi, false)) continue;
        if (streakTest && IsStreak(i, p, g, 0, hi, false, false, &skip)) {
            i -= skip;
            continue;
        }
        farAt = i;
        break;
    }
    // A pair too close together or in reverse order keeps only its near edge: near 200 and far 310
    // with minGap 118 (10 mm at 300 dpi) set farAt to -1.
    if (nearAt >= 0 && farAt >= 0 && farAt - nearAt < minGap) farAt = -1;
    *nearEdge = nearAt;
    *farEdge = farAt;
}

namespace {

// Every 2 mm along the other axis: the near and far edge of each row (or
// column) as points in the two lists.
void FindLineEdges(const OnxipImageInfo& image, bool rows, int32_t* profile, int32_t* gradient, PointList* nearList,
                   PointList* farList) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    if (w < 3 || h < 3) return;
    const auto minGap = static_cast<int32_t>(image.dpi * 10 / 25.4);
    const int32_t length = rows ? w : h;
    // The limit is one short of the image size because the 3 x 3 means need a line beyond the last
    // one scanned.
    EveryTwoMillimetres(image.dpi, (rows ? h : w) - 1, [&](int32_t line) {
        if (rows)
            BuildRowProfile(image, line, profile);
        else
            BuildColumnProfile(image, line, profile);
        BuildGradient(profile, 0, length - 1, gradient);
        int32_t nearAt, farAt;
        // Rows skip thin lines and specks; columns do not.
        FindEdgePair(gradient, profile, length - 2, minGap, rows, &nearAt, &farAt);
        const auto point = [&](int32_t at) { return rows ? ScanPoint{at, line} : ScanPoint{line, at}; };
        // Either edge may be missing, so equal indexes in the two lists need not come from the
        // same scan line.
        if (nearAt >= 0) nearList->push_back(point(nearAt));
        if (farAt >= 0) farList->push_back(point(farAt));
    });
}

}  // namespace

void FindRowEdges(const OnxipImageInfo& image, int32_t* profile, int32_t* gradient, PointList* left,
                  PointList* right) {
    FindLineEdges(image, true, profile, gradient, left, right);
}

// Both buffers need image.height entries here, against image.width in FindRowEdges.
void FindColumnEdges(const OnxipImageInfo& image, int32_t* profile, int32_t* gradient, PointList* top,
                     PointList* bottom) {
    FindLineEdges(image, false, profile, gradient, top, bottom);
}

}  // namespace advanced
