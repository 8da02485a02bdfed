/*
 * Finds up to four border lines from the edge points with a Hough transform. Row and column points
 * vote into one accumulator over distance and direction, and its strongest cells become a peak
 * list sorted by votes. Negative distances are then folded to positive ones, neighbouring peaks
 * are averaged into clusters, and from these come at most two lines along the strongest direction
 * and two across it. LineFromNormal turns each into slope and intercept. Angles are in tenths of a
 * degree throughout; the sine table, lineT and lineQ come from the shared state, which also
 * receives twoHorizontalEdges.
 */
#include "imaging/Tz4Crppr/HoughLines.h"

#include "imaging/Tz4Crppr/CropState.h"

#include "platform/base/GlobalMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tz4 {

namespace {

constexpr double kHoughLinesPi = 3.141592654;

// Peaks taken for the same line. New peaks are compared with the founder's theta0, rho0 and
// votes0, so a cluster cannot drift as it grows; the sums serve only the mean. The founder counts
// as a member, so members is at least 1 and MeanOf can divide by it.
struct Cluster {
    int32_t theta0;
    int32_t rho0;
    int32_t votes0;
    int64_t sumTheta;
    int64_t sumRho;
    int64_t sumVotes;
    int32_t members;
};

SelectedLine MeanOf(const Cluster& c) {
    return {static_cast<double>(std::llabs(c.sumRho)) / c.members, static_cast<double>(c.sumTheta) / c.members,
            static_cast<double>(c.sumVotes) / c.members};
}

// Votes into an accumulator of 2R rows (rho -R .. R-1) by one column per
// direction used; counters stop at 255.
void Vote(const EdgePoints& points, const double* sinCos, int32_t step, int32_t directions, int32_t r,
          uint8_t* accumulator) {
    const int32_t rows = 2 * r;
    for (const EdgePoint& p : points) {
        const double x = p.x, row = p.row;
        for (int32_t k = 0; k < directions; ++k) {
            const int32_t i = k * step;
            // Rows count downward while y points up, hence the minus. The point x 100, row 50 has
            // distance 100 at theta 0 and -50 at theta 900.
            const double rho = x * sinCos[2 * i + 1] - row * sinCos[2 * i];
            // Rounded to the nearest cell also below zero (a truncation
            // toward zero would put every negative distance, those of all
            // horizontal edges, one cell too near the origin).
            const int32_t index = static_cast<int32_t>(std::floor(rho + 0.5)) + r;
            // A distance rounded up to R would fall one row past the end.
            if (index < 0 || index >= rows) continue;
            uint8_t& cell = accumulator[static_cast<size_t>(index) * directions + k];
            // Wrapping from 255 to 0 would wipe out the strongest lines.
            if (cell != 255) ++cell;
        }
    }
}

// The strongest cells in scan order (rho, then theta): a cell goes before
// the first entry with fewer votes, so earlier cells stay ahead on ties.
void CollectPeaks(const uint8_t* accumulator, int32_t r, int32_t directions, int32_t step, HoughPeak peaks[]) {
    // The zero entries keep the list full and sorted from the start, and a cell without votes can
    // never displace one.
    for (int32_t k = 0; k < kPeakCount; ++k) peaks[k] = {0, 0, 0};
    const uint8_t* cell = accumulator;
    for (int32_t index = 0; index < 2 * r; ++index) {
        for (int32_t k = 0; k < directions; ++k, ++cell) {
            const int32_t c = *cell;
            // Skips most cells cheaply and guarantees that the search below finds an entry with
            // fewer votes.
            if (c <= peaks[kPeakCount - 1].votes) continue;
            int32_t lo = 0, hi = kPeakCount - 1;  // first entry with fewer votes than c
            // Halves a list in descending order: for votes 9, 7, 7, 4 a new 7 goes to index 3,
            // behind its equals.
            while (lo < hi) {
                const int32_t mid = (lo + hi) / 2;
                if (peaks[mid].votes < c)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            // Moves the weaker entries down one place; the last one drops out.
            std::memmove(&peaks[lo + 1], &peaks[lo], sizeof(HoughPeak) * (kPeakCount - 1 - lo));
            peaks[lo] = {c, index - r, k * step};
        }
    }
}

}  // namespace

EdgeLine LineFromNormal(double rho, double theta) {
    EdgeLine line{};
    line.vertical = 0;
    const double deg = kHoughLinesPi / 180.0;
    // The general case divides by a cosine that is next to zero here, so the slope is set
    // directly.
    if (theta == 900.0 || theta == 2700.0) {
        line.a = 0.0;
        line.b = -rho;
    } else if (theta == 0.0 || theta == 1800.0) {
        // A vertical line has no slope or intercept; c holds its x instead.
        line.vertical = 1;
        line.c = rho;
        line.a = line.b = 0.0;
    } else if (rho == 0.0) {
        line.b = 0.0;
        // Through the origin the foot of the normal is the origin itself and gives no second
        // point, so the slope comes from the angle: theta 450 gives -1.
        line.a = std::tan((theta - 900.0) / 10.0 * deg);
    } else {
        const double t = theta / 10.0 * deg;
        // b is where the line meets the y axis, and the slope runs from there to the foot of the
        // normal. Theta 450 with rho 100 gives b 141.4, a foot at 70.7, 70.7 and slope -1.
        line.b = rho / std::cos((90.0 - theta / 10.0) * deg);
        line.a = (std::sin(t) * rho - line.b) / (std::cos(t) * rho);
    }
    return line;
}

int32_t SelectEdgeLines(const HoughPeak peaks[kPeakCount], bool fine, bool strict, SelectedLine selected[4]) {
    CropState& state = State();
    const int32_t w = fine ? 50 : 100;
    const int32_t m = strict ? 6 : 7;
    const int32_t t = state.lineT;
    const int32_t q = state.lineQ;
    const int32_t q2 = q >> 1;
    // Peaks are sorted by votes, so when the first is too weak all are.
    if (peaks[0].votes < m) return 0;

    Cluster clusters[kMaxClusters];
    int32_t count = 0;
    const auto open = [&](const HoughPeak& p) {
        clusters[count++] = {p.theta, p.rho, p.votes, p.theta, p.rho, p.votes, 1};
    };
    open(peaks[0]);

    for (int32_t k = 1; k < kPeakCount && peaks[k].votes >= m; ++k) {
        const HoughPeak& p = peaks[k];
        const int32_t at = std::abs(p.theta);
        // Lines through the image origin along a border.
        if (p.rho == 0 && (at < 20 || (at > 880 && at < 920) || (at > 1780 && at < 1820))) continue;
        int32_t nearIndex = -1;
        for (int32_t j = 0; j < count && nearIndex < 0; ++j) {
            const int32_t ad = std::abs(p.theta - clusters[j].theta0);
            // The second test catches one line seen from both sides: at theta 5 and 1795 the
            // normals point opposite ways, and the lines can coincide only when both lie close to
            // the origin.
            if ((ad < w && std::abs(p.rho - clusters[j].rho0) < t) ||
                (ad > 1800 - w && ad < 1800 + w && p.rho <= q2 && clusters[j].rho0 <= q2))
                nearIndex = j;
        }
        if (nearIndex >= 0) {
            Cluster& c = clusters[nearIndex];
            // A peak near a cluster but much weaker or too far off is dropped; it neither joins
            // nor opens a cluster of its own.
            if (c.votes0 - p.votes > 8 || std::abs(c.rho0 - p.rho) >= q) continue;
            const int32_t d = p.theta - c.theta0;
            int32_t theta = p.theta;
            // Brings the angle to the founder's side before averaging: founder 3 and peak 1799
            // become 3 and -1 with mean 1, not 901.
            if (std::abs(d) > 1790 && std::abs(d) < 1810)
                theta = d < 0 ? p.theta + 1800 : p.theta - 1800;
            else if (std::abs(d) >= 10)
                continue;
            c.sumTheta += theta;
            c.sumRho += p.rho;
            c.sumVotes += p.votes;
            ++c.members;
            continue;
        }
        const int32_t ad0 = std::abs(p.theta - clusters[0].theta0);
        // False only for a peak parallel to the strongest line but apart from it, which opens a
        // cluster. Any other peak must be within w of a right angle to that line, so with w 100 a
        // difference of 890 opens one and 450 does not.
        const bool x = ad0 < w ? std::abs(p.rho - clusters[0].rho0) < t
                               : (ad0 <= 1800 - w || ad0 >= 1800 + w || (p.rho <= q2 && clusters[0].rho0 <= q2));
        if (!x) {
            if (count < kMaxClusters) open(p);
        } else if (ad0 > 900 - w && ad0 < 900 + w && count < kMaxClusters) {
            open(p);
        }
    }

    selected[0] = MeanOf(clusters[0]);
    int32_t parallel = 1, perpendicular = 0, firstPerpendicular = 0;
    int32_t j = 1;
    for (int32_t c = 1; c < count && j < 4; ++c) {
        const SelectedLine line = MeanOf(clusters[c]);
        const double e = std::fabs(line.theta - selected[0].theta);
        // Within 45 degrees of the first line's direction, also when the normal is turned by 180
        // or 360 degrees.
        if (e < 450 || (e >= 1350 && e < 2250) || e >= 3150) {
            if (parallel == 2) continue;
            selected[j] = line;
            // Thetas of opposite sign are taken as normals pointing opposite ways, so the
            // distances add up: -900 at 50 and 900 at 30 are 80 apart.
            const double distance = selected[0].theta * line.theta < 0 ? selected[0].rho + line.rho
                                                                        : std::fabs(line.rho - selected[0].rho);
            // A parallel closer than Q is written and left for the next
            // candidate to overwrite.
            if (q < distance) {
                ++parallel;
                ++j;
            }
        } else if (perpendicular < 2) {
            // A second line across that lies within Q of the first is likewise overwritten by the
            // next candidate, or left uncounted at the end.
            selected[j] = line;
            if (perpendicular == 0) {
                firstPerpendicular = j;
                perpendicular = 1;
                ++j;
            } else if (q < std::fabs(line.rho - selected[firstPerpendicular].rho)) {
                perpendicular = 2;
                ++j;
            }
        }
    }

    if (fine) {
        int32_t g = -1, h = -1;
        for (int32_t i = 0; i < j && h < 0; ++i) {
            const double th = selected[i].theta;
            // Picks the first two lines whose normal is within 45 degrees of upright, that is, the
            // roughly horizontal ones.
            if ((th > -1350 && th < -450) || (th > 450 && th < 1350)) (g < 0 ? g : h) = i;
        }
        if (h >= 0) {
            // Afterwards g is the line with the smaller distance from the origin, so the vote
            // ratio below has a fixed direction.
            if (selected[h].rho < selected[g].rho) std::swap(g, h);
            // The votes are those of the cluster-table entries at the two
            // line indices.
            if (static_cast<double>(clusters[g].votes0) / clusters[h].votes0 > 0.5) state.twoHorizontalEdges = true;
        }
    }
    return j;
}

int32_t HoughEdgeLines(int32_t larger, const EdgePoints& columnPoints, bool fine, EdgeLine lines[4], bool strict,
                       double scale, const EdgePoints& rowPoints) {
    // Directions are 0.2 degrees apart in the fine search and 1 degree in the coarse one.
    const int32_t step = fine ? 2 : 10;
    const int32_t directions = kSinCosEntries / step;
    // The diagonal of a square of side larger, the greatest distance a point inside it can have:
    // 1000 gives 1414.
    const int32_t r = static_cast<int32_t>(std::sqrt(2.0) * larger);
    if (r < 1) return 0;
    const size_t cells = static_cast<size_t>(2 * r) * directions;
    // GPTR memory starts zeroed, which the vote counters rely on.
    auto* accumulator = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, cells));
    if (!accumulator) return -2;
    const double* sinCos = State().sinCos;
    // Both point sets share the accumulator, so points from row and column scans strengthen the
    // same line.
    Vote(rowPoints, sinCos, step, directions, r, accumulator);
    Vote(columnPoints, sinCos, step, directions, r, accumulator);
    HoughPeak peaks[kPeakCount];
    CollectPeaks(accumulator, r, directions, step, peaks);
    plat::GlobalFree(accumulator);

    for (HoughPeak& p : peaks) {
        // Describes the same line with a positive distance and a turned normal: -50 at 900 becomes
        // 50 at -900. This must precede SelectEdgeLines, whose limits on rho expect values from 0
        // up.
        if (p.rho < 0) {
            p.rho = -p.rho;
            if (p.theta != 0) p.theta -= 1800;
        }
    }
    SelectedLine selected[4];
    const int32_t n = SelectEdgeLines(peaks, fine, strict, selected);
    for (int32_t j = 0; j < n; ++j) {
        // Scaling changes the distance only; the angle stays as it is.
        const double rho = scale != 1.0 ? selected[j].rho * scale : selected[j].rho;
        lines[j] = LineFromNormal(rho, selected[j].theta);
    }
    return n;
}

}  // namespace tz4
