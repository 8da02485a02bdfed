// Document edges from the edge points: a Hough vote over 1800 directions,
// the strongest cells grouped into edges parallel or perpendicular to the
// strongest one, snapped to a rectangle, and the skew angle from their
// directions. Angles are in tenths of a degree.
#include "imaging/QuasorDnC/DnC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace dnc {

namespace {

constexpr int32_t kPeaks = 384;
constexpr int32_t kMaxClusters = 8;
constexpr int32_t kMaxEdges = 4;
constexpr int32_t kMinVotes = 7;
// A peak with 7 to 9 votes can open a cluster but not join one.
constexpr int32_t kMinMemberVotes = 10;
constexpr double kEdgeLinesPi = 3.141592654;

// The representative is the peak that opened the cluster and stays fixed for matching, while the
// sums yield the means. The opening index survives sorting and ties the cluster to its peak
// labels.
struct Cluster {
    int32_t repTheta = 0, repRho = 0;
    int64_t sumTheta = 0, sumRho = 0, sumCount = 0;
    int32_t members = 0;
    int32_t opened = 0;  // index in opening order
};

bool Between(int32_t v, int32_t low, int32_t high) { return v > low && v < high; }

double Radians(double degrees) { return degrees * kEdgeLinesPi / 180.0; }

// The line of an edge from its distance and direction (tenths).
DnCLine LineFromPolar(double rho, double theta) {
    // The edge satisfies x cos + Y sin = rho. Axis directions are split off because the general
    // formulas divide by the sine and the cosine. A horizontal edge at row 40 arrives as rho 40,
    // theta -900 and gives b = -40.
    DnCLine line{};
    if (theta == 900.0 || theta == 2700.0 || theta == -900.0) {
        line.a = 0.0;
        line.b = -rho;
    } else if (theta == 0.0 || theta == 1800.0 || theta == -1800.0) {
        line.vertical = 1;
        line.c = rho;
    } else if (rho == 0.0) {
        line.b = 0.0;
        line.a = std::tan(Radians((theta - 900.0) / 10.0));
    } else {
        // b is rho / sin. The slope then runs from (0, b) to the foot of the perpendicular, (rho
        // cos, rho sin); with rho 0 both points coincide, hence the separate case above.
        line.b = rho / std::cos(Radians(90.0 - theta / 10.0));
        line.a = (std::sin(Radians(theta / 10.0)) * rho - line.b) / (std::cos(Radians(theta / 10.0)) * rho);
    }
    return line;
}

// Deviation of an edge direction from the nearest axis, folded.
double Fold(double theta, bool diagonal) {
    // Near 45 degrees the usual limits would split at the skew itself, so here the ranges change
    // at the axes. Directions 460 and -440 of perpendicular edges both give -460.
    if (diagonal) {
        if (theta <= -900) return -1800 - theta;
        if (theta <= 0) return -900 - theta;
        return -theta;
    }
    if (theta <= -1350) return -1800 - theta;
    if (theta <= -450) return -900 - theta;
    if (theta <= 450) return -theta;
    return 900 - theta;
}

}  // namespace

// Finds the first peak at least one degree away from being parallel, opposite or perpendicular to
// the strongest one. Returns length when there is none, which the caller takes as no second
// attempt.
int32_t FirstOffAxisPeak(const int32_t* theta, int32_t length) {
    if (length < 2) return 1;
    for (int32_t i = 1; i < length; ++i) {
        const int32_t d = std::abs(theta[i] - theta[0]);
        if ((d >= 10 && d <= 890) || (d >= 910 && d <= 1790)) return i;
    }
    return length;
}

// Forces each direction to theta[0] plus a multiple of 900, keeping the side it was on: with
// theta[0] = 12, a direction of -885 differs by 897 and becomes -888. theta[0] itself is the
// reference and stays.
void SnapAngles(double* theta, int32_t number) {
    for (int32_t i = 1; i < number; ++i) {
        const double d = std::fabs(theta[i] - theta[0]);
        if (d < 100)
            theta[i] = theta[0];
        else if (d > 1700)
            theta[i] = theta[i] > theta[0] ? theta[0] + 1800 : theta[0] - 1800;
        else
            theta[i] = theta[i] > theta[0] ? theta[0] + 900 : theta[0] - 900;
    }
}

// Counts the edges parallel to the first, itself included: a rectangle has two of four, and a
// subset at most two. The exact comparison works because SnapAngles wrote copies of theta[0] or
// fixed offsets from it.
bool AnglesConsistent(const double* theta, int32_t number) {
    const double opposite = theta[0] < 0 ? theta[0] + 1800 : theta[0] - 1800;
    int32_t p = 1;
    for (int32_t i = 1; i < number; ++i)
        if (theta[i] == theta[0] || theta[i] == opposite) ++p;
    return number == 4 ? p == 2 : p <= 2;
}

int32_t ClusterPeaks(const int32_t* rho, const int32_t* theta, const int32_t* count, int32_t length, double* rhoOut,
                     double* thetaOut, double* countOut) {
    // The peaks must come sorted by falling count: this test and the loop below both stop at the
    // first weak one. The output arrays need room for kMaxEdges values.
    if (length < 1 || count[0] < kMinVotes) return 0;
    // The resolution must be in State() before this call; it sets how far apart, in pixels, two
    // parallel edges must lie to count as separate.
    const int32_t tolerance = State().resolution;
    const int32_t half = tolerance >> 1;
    std::vector<Cluster> clusters;
    std::vector<int32_t> label(static_cast<size_t>(length), -1);
    const auto open = [&](int32_t k) {
        Cluster c;
        c.repTheta = c.sumTheta = theta[k];
        c.repRho = c.sumRho = rho[k];
        c.sumCount = count[k];
        c.members = 1;
        c.opened = static_cast<int32_t>(clusters.size());
        label[k] = c.opened;
        clusters.push_back(c);
    };
    open(0);
    for (int32_t k = 1; k < length && count[k] >= kMinVotes; ++k) {
        const int32_t t = theta[k], r = rho[k], at = std::abs(t);
        // A line through the image corner along a border.
        if (r == 0 && (at < 20 || Between(at, 880, 920) || Between(at, 1780, 1820))) continue;
        // The first fitting cluster wins. The second condition joins lines on either side of the
        // origin: rho 3 at 5 and rho -3 at 5, the latter stored as 3 at -1795, differ by 1800 in
        // direction but are only 6 pixels apart.
        int32_t match = -1;
        for (size_t j = 0; j < clusters.size() && match < 0; ++j) {
            const int32_t dt = std::abs(t - clusters[j].repTheta);
            if ((dt < 50 && std::abs(r - clusters[j].repRho) < tolerance) ||
                (Between(dt, 1750, 1850) && r <= half && clusters[j].repRho <= half))
                match = static_cast<int32_t>(j);
        }
        if (match >= 0) {
            if (count[k] < kMinMemberVotes) continue;
            Cluster& c = clusters[static_cast<size_t>(match)];
            // Opposite directions are shifted by 1800 before summing, or the mean would land
            // between them: -1793 joining representative 5 adds 7. A matching peak one degree or
            // more off is dropped; it neither shifts the mean nor opens a cluster.
            const int32_t dt = t - c.repTheta;
            if (Between(std::abs(dt), 1790, 1810))
                c.sumTheta += dt < 0 ? t + 1800 : t - 1800;
            else if (std::abs(dt) < 10)
                c.sumTheta += t;
            else
                continue;
            c.sumRho += r;
            c.sumCount += count[k];
            ++c.members;
            label[k] = match;
            continue;
        }
        if (clusters.size() >= kMaxClusters) continue;
        // New clusters are judged against cluster 0 alone: parallel but farther away, or
        // perpendicular, each within five degrees. Other directions are discarded.
        const int32_t dt0 = std::abs(t - clusters[0].repTheta);
        if ((dt0 < 50 && std::abs(r - clusters[0].repRho) >= tolerance) ||
            (Between(dt0, 1750, 1850) && (r > half || clusters[0].repRho > half)) || Between(dt0, 850, 950))
            open(k);
    }

    // Cluster 0 first, the others by their votes.
    std::stable_sort(clusters.begin() + 1, clusters.end(),
                     [](const Cluster& p, const Cluster& q) { return p.sumCount > q.sumCount; });
    const int32_t r = std::min(static_cast<int32_t>(clusters.size()), kMaxEdges);
    std::vector<double> meanTheta(clusters.size());
    for (size_t j = 0; j < clusters.size(); ++j)
        meanTheta[j] = static_cast<double>(clusters[j].sumTheta) / clusters[j].members;
    // Consistency: how many of the other edges are parallel or perpendicular.
    std::vector<int32_t> consistency(static_cast<size_t>(r), 0);
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < r; ++j) {
            if (i == j) continue;
            const double d = std::fabs(meanTheta[i] - meanTheta[j]);
            if (d < 10 || (d > 890 && d < 910) || (d > 1790 && d < 1810)) ++consistency[i];
        }
    std::vector<int32_t> order(static_cast<size_t>(r));
    for (int32_t i = 0; i < r; ++i) order[i] = i;
    // The edge that agrees with most others moves to the front, since SnapAngles takes entry 0 as
    // its reference. Ties keep the order by votes.
    std::stable_sort(order.begin(), order.end(), [&](int32_t p, int32_t q) { return consistency[p] > consistency[q]; });
    // Where each cluster (by opening index) ends up.
    std::vector<int32_t> position(clusters.size(), -1);
    for (int32_t i = 0; i < r; ++i) {
        const Cluster& c = clusters[static_cast<size_t>(order[i])];
        position[static_cast<size_t>(c.opened)] = i;
        rhoOut[i] = std::fabs(static_cast<double>(c.sumRho) / c.members);
        thetaOut[i] = meanTheta[static_cast<size_t>(order[i])];
        countOut[i] = static_cast<double>(c.sumCount) / c.members;
    }
    if (r > 1) SnapAngles(thetaOut, r);
    // The other edges' distances from their peaks of the snapped direction.
    for (int32_t j = 1; j < r; ++j) {
        // Snapping turned the direction, so the old mean distance may no longer fit. Only peaks
        // within half a degree count: for -888, those from -893 to -883. Without such a peak the
        // earlier mean stays.
        const int32_t low = static_cast<int32_t>(thetaOut[j] - 5.0), high = static_cast<int32_t>(thetaOut[j] + 5.0);
        int64_t sum = 0;
        int32_t members = 0;
        for (int32_t k = 0; k < length; ++k) {
            if (label[k] < 0 || position[static_cast<size_t>(label[k])] != j) continue;
            if (theta[k] < low || theta[k] > high) continue;
            sum += rho[k];
            ++members;
        }
        if (members > 0) rhoOut[j] = static_cast<double>(sum / members);
    }
    return r;
}

int32_t DetectLines(int32_t largerDimension, DnCLine lines[4], double* angle) {
    const DnCState& s = State();
    // No pixel lies farther from the origin than the diagonal of a square with the larger side, so
    // rho runs from -R to R and the table needs 2R rows.
    const int32_t R = static_cast<int32_t>(std::sqrt(2.0) * largerDimension);
    if (R < 1 || !s.sinCos) return 0;
    const size_t cells = static_cast<size_t>(2 * R) * kSinCosEntries;
    // Counters are 16 bits wide so that long edges keep their order.
    std::unique_ptr<uint16_t[]> acc(new (std::nothrow) uint16_t[cells]());
    if (!acc) return 0;
    const double* table = s.sinCos;
    const auto vote = [&](const EdgePoint& p) {
        for (int32_t i = 0; i < kSinCosEntries; ++i) {
            // The row enters with a minus sign because Y is minus the row. Adding R makes the
            // index non-negative, and a value rounded to R itself falls outside and is skipped.
            const double rho = p.x * table[2 * i + 1] - p.y * table[2 * i];
            const int64_t cell = static_cast<int64_t>(rho + 0.5) + R;
            if (cell < 0 || cell >= 2 * R) continue;
            uint16_t& c = acc[static_cast<size_t>(cell) * kSinCosEntries + i];
            if (c < UINT16_MAX) ++c;
        }
    };
    for (const EdgePoint& p : s.rowEdgePoints) vote(p);
    for (const EdgePoint& p : s.columnEdgePoints) vote(p);

    // The strongest cells, earlier cells first among equal counts.
    int32_t peakCount[kPeaks] = {}, peakTheta[kPeaks] = {}, peakRho[kPeaks] = {};
    for (int32_t cell = 0; cell < 2 * R; ++cell) {
        const uint16_t* row = acc.get() + static_cast<size_t>(cell) * kSinCosEntries;
        for (int32_t i = 0; i < kSinCosEntries; ++i) {
            const int32_t c = row[i];
            // Insertion into a list sorted by falling count. Because c exceeds the last entry, the
            // search for its place ends inside the array; equal counts stay ahead of the newcomer.
            if (c <= peakCount[kPeaks - 1]) continue;
            int32_t at = 0;
            while (peakCount[at] >= c) ++at;
            for (int32_t k = kPeaks - 1; k > at; --k) {
                peakCount[k] = peakCount[k - 1];
                peakTheta[k] = peakTheta[k - 1];
                peakRho[k] = peakRho[k - 1];
            }
            peakCount[at] = c;
            peakTheta[at] = i;
            peakRho[at] = cell - R;
        }
    }
    acc.reset();
    // A negative distance becomes positive by turning the direction half a circle, which is the
    // same line: rho -40 at 900 becomes 40 at -900. Direction 0 is left at 0, the vertical case of
    // LineFromPolar.
    for (int32_t k = 0; k < kPeaks; ++k) {
        if (peakRho[k] >= 0) continue;
        peakRho[k] = -peakRho[k];
        if (peakTheta[k] != 0) peakTheta[k] -= 1800;
    }

    double rho[kMaxEdges] = {}, theta[kMaxEdges] = {}, votes[kMaxEdges] = {};
    int32_t m = ClusterPeaks(peakRho, peakTheta, peakCount, kPeaks, rho, theta, votes);
    if (m == 0) return 0;
    // The strongest peak may belong to something other than the document. The second attempt
    // starts at the first peak off its axes and replaces the result only if it finds more edges.
    if (m < 3) {
        const int32_t k = FirstOffAxisPeak(peakTheta, kPeaks);
        if (k != kPeaks) {
            double rho2[kMaxEdges] = {}, theta2[kMaxEdges] = {}, votes2[kMaxEdges] = {};
            const int32_t m2 = ClusterPeaks(peakRho + k, peakTheta + k, peakCount + k, kPeaks - k, rho2, theta2, votes2);
            if (m2 > m) {
                m = m2;
                std::copy(rho2, rho2 + kMaxEdges, rho);
                std::copy(theta2, theta2 + kMaxEdges, theta);
            }
        }
    }

    // The skew averages all m edges, before the checks below may lower m, and is converted from
    // tenths to degrees.
    const double a0 = theta[0];
    const bool diagonal = (a0 > -1400 && a0 <= -1300) || (a0 > -500 && a0 <= -400) || (a0 > 400 && a0 <= 500);
    double sum = 0.0;
    for (int32_t j = 0; j < m; ++j) sum += Fold(theta[j], diagonal);
    *angle = sum / m / 10.0;

    if (m == 3 && !AnglesConsistent(theta, 3)) m = 2;
    // When four edges fail, the first three are tried alone, then two remain. Entries of lines
    // from m onward are not written.
    if (m == 4 && !AnglesConsistent(theta, 4)) m = AnglesConsistent(theta, 3) ? 3 : 2;
    for (int32_t j = 0; j < m; ++j) lines[j] = LineFromPolar(rho[j], theta[j]);
    return m;
}

}  // namespace dnc
