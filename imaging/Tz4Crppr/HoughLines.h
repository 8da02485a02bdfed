// Document edges from edge points by a Hough search: every point votes for
// the lines through it over 1800 directions of 0.1 degree (coarse: every
// degree, fine: every 0.2 degree); the 384 strongest cells are grouped into
// clusters, and at most four lines are chosen, parallel or perpendicular to
// the strongest one. The thresholds T and Q of the module state apply.
#pragma once

#include "imaging/Tz4Crppr/EdgePoints.h"
#include "imaging/Tz4Crppr/LineGeometry.h"

#include <cstdint>

namespace tz4 {

inline constexpr int32_t kPeakCount = 384;
inline constexpr int32_t kMaxClusters = 8;

// A cell of the accumulator: votes, distance rho and direction theta
// (tenths of a degree).
struct HoughPeak {
    int32_t votes;
    int32_t rho;
    int32_t theta;
};

// A chosen line: means over its cluster.
struct SelectedLine {
    double rho;
    double theta;
    double votes;
};

// The lines through the points of both lists (points as {x, row}; the row
// points vote first) into lines[0..n-1]: n = 0 to 4, or -2 when the
// accumulator cannot be had. larger is the larger side of the image the
// points lie in. Each chosen distance is multiplied by scale. With n = 0 the
// records stay untouched.
int32_t HoughEdgeLines(int32_t larger, const EdgePoints& columnPoints, bool fine, EdgeLine lines[4], bool strict,
                       double scale, const EdgePoints& rowPoints);

// Chooses up to four lines from the peaks (strongest first, rho >= 0).
// In the fine search it sets the module flag for two comparable horizontal
// edges. Returns the count.
int32_t SelectEdgeLines(const HoughPeak peaks[kPeakCount], bool fine, bool strict, SelectedLine selected[4]);

// The line record of a chosen (rho, theta).
EdgeLine LineFromNormal(double rho, double theta);

}  // namespace tz4
