// The line transform of the GorbCrop engine: edge points vote for lines
// (rho, theta in tenths of a degree) in a byte accumulator, the strongest
// cells are grouped into at most four document sides.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// The strongest cells of the accumulator, highest first.
inline constexpr int32_t kPeakCount = 384;
struct PeakList {
    int32_t votes[kPeakCount];
    int32_t rho[kPeakCount];
    int32_t theta[kPeakCount];
};

// A grouped line: rho, theta (tenths of a degree) and mean votes.
struct PolarLine {
    double rho;
    double theta;
    double votes;
};

// Up to four lines from the edge points of the row scan and the column
// scan (image coordinates) of an image with the given diagonal: the number
// written (0 also when the accumulator cannot be had).
int32_t HoughLines(int32_t diagonal, const PointList& rowPoints, const PointList& columnPoints, LineRecord out[4]);
// The same with the stricter grouping of the folded-corner check.
int32_t HoughLinesStrict(int32_t diagonal, const PointList& rowPoints, const PointList& columnPoints,
                         LineRecord out[4]);

// Groups the ranked peaks (negative rho already folded) into up to four
// lines: the count.
int32_t GroupPeaks(const PeakList& peaks, PolarLine out[4]);
int32_t GroupPeaksStrict(const PeakList& peaks, PolarLine out[4]);

// The line record of a grouped line.
LineRecord LineFromPolar(double rho, double theta);

}  // namespace gorbcrop
