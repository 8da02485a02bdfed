/*
 * Turns edge points into at most four lines. Both point lists vote into one accumulator, the
 * strongest cells are copied into a ranked peak list, and the peaks are clustered around seed
 * peaks whose averages become the lines. Grouping relies on the ranking: the first peak seeds
 * group 0, and the other groups are judged parallel or perpendicular to it. The result holds group
 * 0, at most one line parallel to it and at most two across it. The normal and strict variants
 * share this path and differ in the grouping distance, the theta refolding and a final thinning of
 * the groups.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/HoughLines.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gorbcrop {

namespace {

constexpr int32_t kThetaColumns = 1800;
constexpr int32_t kHoughLinesMaxGroups = 8;
constexpr int32_t kHoughLinesLeastVotes = 10;

// The seed values stay fixed and decide which peaks belong; the sums grow with the accepted
// members and are used for the averages.
struct Group {
    int32_t seedVotes, seedTheta, seedRho;
    int32_t sumVotes, sumRho, sumTheta, members;
    int32_t close;  // members within 0.9 degree of the seed, whatever their votes
};

Group SeedGroup(const PeakList& peaks, int32_t i, const int32_t* rho, const int32_t* theta) {
    return Group{peaks.votes[i], theta[i], rho[i], peaks.votes[i], rho[i], theta[i], 1, 1};
}

PolarLine Average(const Group& g) {
    return PolarLine{std::abs(g.sumRho) / static_cast<double>(g.members), g.sumTheta / static_cast<double>(g.members), g.sumVotes / static_cast<double>(g.members)};
}

// Angles are tenths of a degree and a line's direction repeats every 1800, so differences near 0,
// 1800 and 3600 all count as parallel. Theta 900 against -900 differs by 1800 and is parallel; 0
// against -900 is not.
bool IsParallelTheta(double a, double b) {
    const double d = std::fabs(a - b);
    return d < 450 || (d >= 1350 && d < 2250) || d >= 3150;
}

// One pass over the ranked peaks with the given seed of group 0.
struct Scan {
    Group groups[kHoughLinesMaxGroups];
    int32_t count = 0;
    // Index of the first peak that neither joined nor started a group, or -1; GroupInto may use it
    // as a second seed.
    int32_t remembered = -1;
};

void RunScan(const PeakList& peaks, const int32_t* rho, const int32_t* theta, int32_t seed, int32_t g, bool strict,
             Scan* scan) {
    scan->groups[0] = SeedGroup(peaks, seed, rho, theta);
    scan->count = 1;
    scan->remembered = -1;
    const int32_t halfG = g / 2;
    for (int32_t i = 0; i < kPeakCount; ++i) {
        if (i == seed) continue;
        const int32_t votes = peaks.votes[i];
        // Peaks are ranked by votes, so every later one is below the limit too; skipping and
        // stopping give the same groups.
        if (votes < kHoughLinesLeastVotes) {
            if (strict) continue;
            break;
        }
        const int32_t r = rho[i], t = theta[i];
        // A line through the image corner along an image border.
        const int32_t at = std::abs(t);
        if (r == 0 && (at < 20 || (at > 880 && at < 920) || (at > 1780 && at < 1820))) continue;
        Group* member = nullptr;
        for (int32_t k = 0; k < scan->count && !member; ++k) {
            const Group& grp = scan->groups[k];
            const int32_t dt = std::abs(t - grp.seedTheta);
            // Within 4.9 degrees of the seed, rho must differ by less than g. About 180 degrees
            // away the normals point in opposite directions, so the lines are close when both lie
            // near the origin, which is tested as at most half of g each.
            if ((dt <= 49 && std::abs(r - grp.seedRho) < g) ||
                (dt >= 1751 && dt <= 1849 && r <= halfG && grp.seedRho <= halfG))
                member = &scan->groups[k];
        }
        if (member) {
            int32_t moved = t;
            const int32_t dt = std::abs(t - member->seedTheta);
            // Brings an opposite normal round to the seed's side before averaging. With a seed at
            // 2 and a peak at -1796, the peak moves to 4 and the mean is 3; unmoved, the mean
            // would be -897, a line at right angles to both.
            if (dt > 1790 && dt < 1810) moved += t < member->seedTheta ? 1800 : -1800;
            const bool near = std::abs(moved - member->seedTheta) <= 9;
            if (near) ++member->close;
            // Only peaks almost as strong as the seed shift the average: a seed with 50 votes
            // accepts members from 42 up. Weaker ones still raise the close count above.
            if (near && votes >= member->seedVotes - 8) {
                member->sumVotes += votes;
                member->sumRho += r;
                member->sumTheta += moved;
                ++member->members;
            }
            continue;
        }
        const Group& first = scan->groups[0];
        const int32_t dt0 = std::abs(t - first.seedTheta);
        // New groups are judged against group 0 alone: parallel but at least g away, opposite and
        // not close to the origin, or within 5 degrees of perpendicular. A peak at another angle,
        // say 45 degrees off, starts nothing. Once eight groups exist, further starters are
        // dropped.
        const bool starts = (dt0 < 50 && std::abs(r - first.seedRho) >= g) ||
                            (dt0 > 1750 && dt0 < 1850 && (r > halfG || first.seedRho > halfG)) ||
                            (dt0 > 850 && dt0 < 950);
        if (starts) {
            if (scan->count < kHoughLinesMaxGroups) scan->groups[scan->count++] = SeedGroup(peaks, i, rho, theta);
        } else if (scan->remembered < 0) {
            scan->remembered = i;
        }
    }
}

// Keeps, of the groups after group 0 in one direction class, the `keep`
// with the most close members (earlier on ties).
void KeepClosest(Scan* scan, bool parallel, int32_t keep) {
    const double theta0 = Average(scan->groups[0]).theta;
    int32_t idx[kHoughLinesMaxGroups], n = 0;
    for (int32_t k = 1; k < scan->count; ++k)
        if (IsParallelTheta(Average(scan->groups[k]).theta, theta0) == parallel) idx[n++] = k;
    if (n <= keep) return;
    bool drop[kHoughLinesMaxGroups] = {};
    for (int32_t a = 0; a < n; ++a) {
        int32_t better = 0;
        for (int32_t b = 0; b < n; ++b) {
            const int32_t ca = scan->groups[idx[a]].close, cb = scan->groups[idx[b]].close;
            // Ranks a group by how many others beat it. Close counts 5, 9, 9 with keep 2 give
            // ranks 2, 0, 1, so the first is dropped.
            if (cb > ca || (cb == ca && b < a)) ++better;
        }
        if (better >= keep) drop[idx[a]] = true;
    }
    // Compacts in place from slot 1: group 0 stays, and the survivors keep their relative order.
    int32_t out = 1;
    for (int32_t k = 1; k < scan->count; ++k)
        if (!drop[k]) scan->groups[out++] = scan->groups[k];
    scan->count = out;
}

int32_t GroupInto(const PeakList& peaks, bool strict, PolarLine out[4]) {
    const double mm = strict ? 7.5 : 12.5;
    const int32_t g = MmToPixelsRounded(mm);
    int32_t rho[kPeakCount], theta[kPeakCount];
    for (int32_t i = 0; i < kPeakCount; ++i) {
        rho[i] = peaks.rho[i];
        theta[i] = peaks.theta[i];
        // Only the strict variant rewrites these angles. Adding or taking 1800 while negating rho
        // names the same line, so theta -1798 with rho 12 becomes theta 2 with rho -12 and can be
        // compared directly with seeds near 0.
        if (!strict) continue;
        // Nearly horizontal lines all on one side of the theta range.
        if (theta[i] > 895 && theta[i] < 900) {
            theta[i] -= 1800;
            rho[i] = -rho[i];
        } else if (theta[i] >= -1799 && theta[i] <= -1796) {
            theta[i] += 1800;
            rho[i] = -rho[i];
        }
    }
    if (peaks.votes[0] < kHoughLinesLeastVotes) return 0;
    Scan scan;
    RunScan(peaks, rho, theta, 0, g, strict, &scan);
    if (scan.count == 1 && scan.remembered >= 0) {
        // A lone group suggests that the strongest peak fits no other side, so the scan is
        // repeated from the remembered peak. If that also finds a single group, the stronger first
        // one is put back.
        const Group firstGroup = scan.groups[0];
        RunScan(peaks, rho, theta, scan.remembered, g, strict, &scan);
        if (scan.count == 1) scan.groups[0] = firstGroup;
    }
    // Thins the groups to one parallel and two perpendicular ones before the gap tests below, so a
    // group rejected there has no replacement.
    if (strict) {
        KeepClosest(&scan, true, 1);
        KeepClosest(&scan, false, 2);
    }
    const PolarLine line0 = Average(scan.groups[0]);
    out[0] = line0;
    int32_t n = 1;
    bool parallelTaken = false;
    int32_t perpendicular = 0;
    double perpendicularRho = 0;
    const int32_t gap = g;
    for (int32_t k = 1; k < scan.count && n < 4; ++k) {
        const PolarLine l = Average(scan.groups[k]);
        if (IsParallelTheta(l.theta, line0.theta)) {
            if (parallelTaken) continue;
            // Thetas of opposite sign are taken as normals pointing away from each other across
            // the origin, so their distances add: rho 30 and rho 12 lie 42 apart. With equal signs
            // the difference counts.
            const bool opposite = (l.theta < 0 && line0.theta > 0) || (l.theta > 0 && line0.theta < 0);
            const double apart = opposite ? l.rho + line0.rho : std::fabs(l.rho - line0.rho);
            if (apart > gap) {
                out[n++] = l;
                parallelTaken = true;
            }
        } else {
            if (perpendicular == 0) {
                out[n++] = l;
                perpendicularRho = l.rho;
                perpendicular = 1;
            } else if (perpendicular == 1 && std::fabs(l.rho - perpendicularRho) > gap) {
                out[n++] = l;
                perpendicular = 2;
            }
        }
    }
    return n;
}

// Votes of the points into the accumulator (2 x diagonal rows of 1800
// cells; only the even columns receive votes).
void HoughLinesVote(uint8_t* acc, int32_t diagonal, const PointList& points, const double* sinCos) {
    const int32_t rows = 2 * diagonal;
    for (const Point& p : points) {
        const double x = p.x, y = p.y;
        for (int32_t k = 0; k < kThetaColumns; k += 2) {
            // Point y is the image row, hence the minus sign, which turns it into line
            // coordinates. Adding the diagonal makes room for negative rho: with a diagonal of
            // 1000, rho -40 lands in row 960.
            const int32_t r = RoundHalfAway(x * sinCos[2 * k + 1] - y * sinCos[2 * k]) + diagonal;
            if (r >= 0 && r < rows) ++acc[static_cast<size_t>(r) * kThetaColumns + k];
        }
    }
}

// The 384 strongest cells, highest first; a cell enters only above the
// last entry and goes before the first entry with fewer votes. Cells are
// read unsigned, so that a long straight side with 128 to 255 votes in its
// cell ranks first rather than being replaced by its weaker neighbours.
void RankPeaks(const uint8_t* acc, int32_t diagonal, PeakList* peaks) {
    std::memset(peaks, 0, sizeof *peaks);
    const int32_t rows = 2 * diagonal;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = acc + static_cast<size_t>(r) * kThetaColumns;
        for (int32_t k = 0; k < kThetaColumns; k += 2) {
            // Most cells are empty: eight at a time (four even ones).
            if ((k & 7) == 0) {
                uint64_t word;
                std::memcpy(&word, row + k, sizeof word);
                // On a little-endian machine the mask selects the even columns of the word. The
                // row length 1800 is a multiple of 8, so the read stays within the row; adding 6
                // here and 2 in the loop moves on to the next word.
                if ((word & 0x00FF00FF00FF00FFull) == 0) {
                    k += 6;
                    continue;
                }
            }
            const int32_t v = row[k];
            // Besides rejecting weak cells, this guarantees that the search below ends, since the
            // last entry is then smaller than v. Empty cells fail it even while the list is still
            // all zero.
            if (v <= peaks->votes[kPeakCount - 1]) continue;
            int32_t at = 0;
            while (peaks->votes[at] >= v) ++at;
            const size_t move = static_cast<size_t>(kPeakCount - 1 - at) * sizeof(int32_t);
            std::memmove(peaks->votes + at + 1, peaks->votes + at, move);
            std::memmove(peaks->rho + at + 1, peaks->rho + at, move);
            std::memmove(peaks->theta + at + 1, peaks->theta + at, move);
            peaks->votes[at] = v;
            peaks->rho[at] = r - diagonal;
            peaks->theta[at] = k;
        }
    }
    for (int32_t i = 0; i < kPeakCount; ++i)
        if (peaks->rho[i] < 0) {
            // A negative rho is the same line seen with the normal turned by 180 degrees: rho -40
            // at theta 300 becomes rho 40 at -1500. Theta therefore runs from -1798 to 1798 after
            // this.
            peaks->rho[i] = -peaks->rho[i];
            if (peaks->theta[i] > 0) peaks->theta[i] -= 1800;
        }
}

int32_t Transform(int32_t diagonal, const PointList& rowPoints, const PointList& columnPoints, LineRecord out[4],
                  bool strict) {
    const double* sinCos = Engine().sinCos;
    if (diagonal <= 0 || !sinCos) return 0;
    // One byte per cell and 1800 cells per row: a diagonal of 1000 takes 3,600,000 bytes. The
    // product is formed in size_t so that it does not overflow 32-bit arithmetic.
    const size_t bytes = static_cast<size_t>(diagonal) * 2 * kThetaColumns;
    auto* acc = static_cast<uint8_t*>(AllocEngineBlock(bytes));
    if (!acc) return 0;
    HoughLinesVote(acc, diagonal, rowPoints, sinCos);
    HoughLinesVote(acc, diagonal, columnPoints, sinCos);
    PeakList peaks;
    RankPeaks(acc, diagonal, &peaks);
    FreeEngineBlock(acc);
    PolarLine lines[4];
    const int32_t n = strict ? GroupPeaksStrict(peaks, lines) : GroupPeaks(peaks, lines);
    // Records from index n on are left as the caller had them.
    for (int32_t i = 0; i < n; ++i) out[i] = LineFromPolar(lines[i].rho, lines[i].theta);
    return n;
}

}  // namespace

int32_t GroupPeaks(const PeakList& peaks, PolarLine out[4]) { return GroupInto(peaks, false, out); }

int32_t GroupPeaksStrict(const PeakList& peaks, PolarLine out[4]) { return GroupInto(peaks, true, out); }

LineRecord LineFromPolar(double rho, double theta) {
    LineRecord l{};
    constexpr double kDegree = kGorbPi / 180.0;
    if (theta == 0 || theta == 1800) {
        l.vertical = 1;
        l.x = rho;
    } else if (theta == 900 || theta == 2700) {
        l.intercept = -rho;
    } else if (rho == 0) {
        // A line through the origin needs its own case, because the general formula divides by
        // rho.
        l.slope = std::tan((theta - 900) / 10.0 * kDegree);
    } else {
        const double t = theta / 10.0 * kDegree;
        // The slope is taken between the foot of the normal and the crossing with the Y axis. For
        // rho 100 and theta -450 the foot is (70.7, -70.7) and the intercept -141.4, which gives
        // slope 1.
        l.intercept = rho / std::cos((90 - theta / 10.0) * kDegree);
        l.slope = (std::sin(t) * rho - l.intercept) / (std::cos(t) * rho);
    }
    return l;
}

int32_t HoughLines(int32_t diagonal, const PointList& rowPoints, const PointList& columnPoints, LineRecord out[4]) {
    return Transform(diagonal, rowPoints, columnPoints, out, false);
}

int32_t HoughLinesStrict(int32_t diagonal, const PointList& rowPoints, const PointList& columnPoints,
                         LineRecord out[4]) {
    return Transform(diagonal, rowPoints, columnPoints, out, true);
}

}  // namespace gorbcrop
