// Edge points of the document on scan lines of the analysis image (dark
// background, brighter document): every 2 mm a row gives at most one left
// and one right point, a column one top and one bottom point. The profile,
// gradient, peak and streak rules here serve every side search of the
// engine.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

#include <vector>

namespace advanced {

struct ScanPoint {
    int32_t x;  // column
    int32_t y;  // row
};
using PointList = std::vector<ScanPoint>;

// A gradient peak stronger than this (16 grey levels in 1/256 units) is an
// edge.
inline constexpr int32_t kStrongEdge = 4096;
// Both neighbours at least this bright (3 x 3 means above 128) end a search.
inline constexpr int32_t kBrightStop = 32769;

// The 3 x 3 mean around (x, y) in 1/256 grey units, truncated.
int32_t MeanAt(const OnxipImageInfo& image, int32_t x, int32_t y);

// Profiles of a whole row or column (values 1..n-2, the ends copying their
// neighbours) and of the positions first..last only (inside the image, off
// its border; no end copies). profile is indexed by position.
void BuildRowProfile(const OnxipImageInfo& image, int32_t row, int32_t* profile);
void BuildColumnProfile(const OnxipImageInfo& image, int32_t column, int32_t* profile);
void BuildRowProfileRange(int32_t first, const OnxipImageInfo& image, int32_t row, int32_t last, int32_t* profile);
void BuildColumnProfileRange(int32_t first, const OnxipImageInfo& image, int32_t column, int32_t last,
                             int32_t* profile);

// gradient[i] = profile[i + 1] - profile[i - 1] for i = first + 1..last - 1;
// gradient[first] = gradient[last] = 0.
void BuildGradient(const int32_t* profile, int32_t first, int32_t last, int32_t* gradient);

// True when position is a local maximum (isMax) or minimum of the gradient
// within lo..hi; an equal neighbour is passed over once, on both sides.
bool IsLocalPeak(const int32_t* gradient, int32_t position, int32_t lo, int32_t hi, bool isMax);

// True when the gradient at position is a local maximum or minimum within
// lo..hi (an equal neighbour passed over once on the side of the search
// direction); *isMaximum says which.
bool IsExtremum(int32_t position, const int32_t* gradient, bool forward, int32_t lo, int32_t hi, bool* isMaximum);

// The streak test: true when the edge at position (a maximum when edgeIsMax)
// is followed, within 7 positions in the search direction, by a peak of the
// opposite kind at least half as strong with the same level on both sides
// (a thin line or speck); *skip is the distance to that peak.
bool IsStreak(int32_t position, const int32_t* profile, const int32_t* gradient, int32_t low, int32_t high,
              bool forward, bool edgeIsMax, int32_t* skip);

// The near and far edge of a scan line of n + 2 positions (-1 when none);
// a far edge closer than minGap to the near one is dropped.
void FindEdgePair(const int32_t* gradient, const int32_t* profile, int32_t n, int32_t minGap, bool streakTest,
                  int32_t* nearEdge, int32_t* farEdge);

// Every 2 mm: left and right points of rows, top and bottom points of
// columns.
void FindRowEdges(const OnxipImageInfo& image, int32_t* profile, int32_t* gradient, PointList* left,
                  PointList* right);
void FindColumnEdges(const OnxipImageInfo& image, int32_t* profile, int32_t* gradient, PointList* top,
                     PointList* bottom);

}  // namespace advanced
