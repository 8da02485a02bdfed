#include "plugins/OnxipDeskewCropping/advanced/SideCompletion.h"

#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace advanced {

namespace {

constexpr double kSideCompletionPi = std::numbers::pi;
constexpr int32_t kDistancesMm[] = {50, 40, 30, 20, 10};
constexpr int32_t kWiden = 16;  // pixels added at each end of a span between two lines
constexpr int32_t kWindow = 15;
constexpr uint32_t kDarkMean = 8192;  // grey 32

// The position of a crossing along a line: its row for a steep line, else
// its column.
int32_t PositionOn(const DocLine& line, const LinePoint& p) { return IsSteep(line) ? -p.Y : p.X; }

// Samples the line between start and end and tells whether it shows
// document content; a line that samples nothing shows none.
bool HasContent(const DocLine& line, const OnxipImageInfo& image, int32_t start, int32_t end, int32_t* profile,
                int32_t* gradient) {
    SampleLineProfile(line, image, &end, &start, profile);
    if (start < 0) return false;
    BuildGradient(profile, start, end, gradient);
    return !IsBackgroundProfile(gradient, profile, start, end);
}

// The whole extent of the image along a line.
bool HasContentAcross(const DocLine& line, const OnxipImageInfo& image, int32_t* profile, int32_t* gradient) {
    const auto extent = static_cast<int32_t>(IsSteep(line) ? image.height : image.width);
    return HasContent(line, image, 0, extent - 1, profile, gradient);
}

// Between the crossings with two lines, widened at each end.
bool HasContentBetween(const DocLine& line, const DocLine& a, const DocLine& b, const OnxipImageInfo& image,
                       int32_t* profile, int32_t* gradient) {
    const int32_t pa = PositionOn(line, IntersectLines(line, a));
    const int32_t pb = PositionOn(line, IntersectLines(line, b));
    return HasContent(line, image, std::min(pa, pb) - kWiden, std::max(pa, pb) + kWiden, profile, gradient);
}

// The copy of a line moved by d pixels: a vertical line to the right, any
// other line up (its intercept grows), a slanted one by d / cos(angle) in
// intercept so that it lies d away.
DocLine Moved(const DocLine& line, double d) {
    DocLine m = line;
    if (line.vertical)
        m.x += d;
    else if (IsFlat(line))
        m.intercept += d;
    else
        m.intercept += d / std::sin(kSideCompletionPi / 2 - std::fabs(std::atan(line.slope)));
    return m;
}

// The first candidate parallel to a line, 50 to 10 mm away, that passes the
// test; a vertical line is tried left first, another line with the sign
// given (+1: up first).
template <typename Test>
bool FirstParallel(const DocLine& line, double pixelsPerMm, int32_t flatFirst, Test&& test, DocLine* out) {
    for (int32_t mm : kDistancesMm) {
        const double d = mm * pixelsPerMm;
        const double first = line.vertical ? -d : flatFirst * d;
        for (double shift : {first, -first}) {
            const DocLine candidate = Moved(line, shift);
            if (test(candidate)) {
                *out = candidate;
                return true;
            }
        }
    }
    return false;
}

// Two parallel sides found: a perpendicular probe swept across the image by
// bisection, toward one extreme and then the other.
bool ProbeAcross(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient) {
    const double w = image.width, h = image.height;
    const DocLine& l0 = lines[0];
    // The probe at a parameter, and the two extremes in the order of the
    // passes.
    DocLine probe{};
    double toward[2];
    enum { kVerticalProbe, kFlatProbe, kSlantedProbe } kind;
    double probeSlope = 0;
    if (IsFlat(l0)) {
        kind = kVerticalProbe;
        toward[0] = 0;
        toward[1] = w - 1;
    } else if (l0.vertical) {
        // Rows from the top to the bottom of the image.
        kind = kFlatProbe;
        toward[0] = 0;
        toward[1] = -(h - 1);
    } else {
        kind = kSlantedProbe;
        probeSlope = -1 / l0.slope;
        if (l0.slope > 0) {
            toward[0] = -probeSlope * (w - 1);  // through the top-right corner
            toward[1] = -(h - 1);               // through the bottom-left corner
        } else {
            toward[0] = -(h - 1) - probeSlope * (w - 1);  // bottom-right
            toward[1] = 0;                                // top-left
        }
    }
    const auto at = [&](double v) {
        if (kind == kVerticalProbe) return DocLine{1, v, 0.0, 0.0};
        if (kind == kFlatProbe) return DocLine{0, 0.0, 0.0, v};
        return DocLine{0, 0.0, probeSlope, v};
    };
    for (int32_t pass = 0; pass < 2; ++pass) {
        const double target = toward[pass];
        double other = toward[1 - pass];
        while (std::fabs(other - target) >= 1) {
            const double middle = (target + other) / 2;
            probe = at(middle);
            if (HasContentBetween(probe, lines[0], lines[1], image, profile, gradient)) {
                lines[2] = probe;
                lines[3] = probe;
                return true;
            }
            other = middle;
        }
    }
    return false;
}

}  // namespace

void SampleLineProfile(const DocLine& line, const OnxipImageInfo& image, int32_t* end, int32_t* start,
                       int32_t* profile) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    int32_t lo = std::min(*start, *end), hi = std::max(*start, *end);
    *start = *end = -1;
    if (line.vertical || IsFlat(line)) {
        // A straight row or column of the image.
        const bool vertical = line.vertical != 0;
        const double v = vertical ? line.x + 0.5 : 0.5 - line.intercept;
        const int32_t across = vertical ? w : h, along = vertical ? h : w;
        // trunc(v) must lie in 1..across-2.
        if (!(v >= 1 && v < across - 1)) return;
        const auto at = static_cast<int32_t>(v);
        lo = std::max(lo, 1);
        hi = std::min(hi, along - 2);
        if (lo > hi) return;
        if (vertical)
            BuildColumnProfileRange(lo, image, at, hi, profile);
        else
            BuildRowProfileRange(lo, image, at, hi, profile);
        *start = lo;
        *end = hi;
        return;
    }
    const bool steep = IsSteep(line);
    lo = std::max(lo, 0);
    hi = std::min(hi, (steep ? h : w) - 1);
    for (int32_t pos = lo; pos <= hi; ++pos) {
        const double other = steep ? (-pos - line.intercept) / line.slope : -(line.slope * pos + line.intercept);
        // Far outside the image the position is not rounded (it may not fit).
        const int32_t rounded = other > -4 && other < (steep ? w : h) + 4 ? RoundAway(other) : -1;
        const int32_t x = steep ? rounded : pos, y = steep ? pos : rounded;
        if (x >= 1 && x < w - 2 && y >= 1 && y < h - 2) {
            profile[pos] = MeanAt(image, x, y);
            if (*start < 0) *start = pos;
            *end = pos;
        } else if (*start >= 0) {
            break;
        }
    }
}

bool IsBackgroundProfile(const int32_t* gradient, const int32_t* profile, int32_t first, int32_t last) {
    // 1. An edge that is not a streak is content.
    int32_t skip = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (std::abs(gradient[i]) <= kStrongEdge || !IsLocalPeak(gradient, i, first, last, true)) continue;
        if (IsStreak(i, profile, gradient, first, last, true, true, &skip)) {
            i += skip;
            continue;
        }
        return false;
    }
    // 2. So is a run of 15 positions brighter than grey 32 on average.
    if (last - first + 1 < kWindow) return true;
    uint32_t sum = 0;
    for (int32_t i = first; i < first + kWindow; ++i) sum += static_cast<uint32_t>(profile[i]);
    for (int32_t s = first;; ++s) {
        if (sum / kWindow > kDarkMean) return false;
        if (s + kWindow > last) break;
        sum += static_cast<uint32_t>(profile[s + kWindow]) - static_cast<uint32_t>(profile[s]);
    }
    return true;
}

bool FindOppositeSide(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient, int32_t) {
    const double pixelsPerMm = image.dpi / 25.4;
    // A flat line is tried downward first, a slanted one upward.
    const int32_t flatFirst = IsFlat(lines[0]) ? -1 : 1;
    return FirstParallel(
        lines[0], pixelsPerMm, flatFirst,
        [&](const DocLine& c) { return HasContentAcross(c, image, profile, gradient); }, &lines[1]);
}

bool CompleteSides(const OnxipImageInfo& image, DocLine lines[4], int32_t count, int32_t* profile,
                   int32_t* gradient, int32_t) {
    const double pixelsPerMm = image.dpi / 25.4;
    double angle[4] = {};
    for (int32_t i = 0; i < count; ++i) angle[i] = LineAngle(lines[i]);
    const double a0 = std::fabs(angle[0]);
    if (a0 > 1.3744467859455345 || a0 < 0.19634954084936207)
        for (double& a : angle) a = std::fabs(a);
    const auto close = [&](int32_t i, int32_t j) { return std::fabs(angle[i] - angle[j]) <= kSideCompletionPi / 4; };

    if (count == 2) {
        if (close(0, 1)) return ProbeAcross(image, lines, profile, gradient);
        // Two perpendicular sides: a partner for each, across the image.
        for (int32_t i = 0; i < 2; ++i) {
            const bool found = FirstParallel(
                lines[i], pixelsPerMm, 1,
                [&](const DocLine& c) { return HasContentAcross(c, image, profile, gradient); }, &lines[2 + i]);
            if (!found) return false;
        }
        return true;
    }
    if (count == 3) {
        int32_t p = 0, q = 1, single = 2;
        if (!close(0, 1)) {
            if (close(0, 2)) {
                q = 2;
                single = 1;
            } else {
                p = 1;
                q = 2;
                single = 0;
            }
        }
        const DocLine pair0 = lines[p], pair1 = lines[q], alone = lines[single];
        return FirstParallel(
            alone, pixelsPerMm, 1,
            [&](const DocLine& c) { return HasContentBetween(c, pair0, pair1, image, profile, gradient); },
            &lines[3]);
    }
    return count >= 4;
}

}  // namespace advanced
