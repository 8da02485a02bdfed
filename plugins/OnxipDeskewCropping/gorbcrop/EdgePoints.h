// Document edge points of the GorbCrop engine: profiles of 3x3 means along
// horizontal and vertical scan lines every 2 mm, their gradients, and the
// search for the place where the backing ends and the document begins. The
// same profile, gradient and peak routines serve the side checks that
// sample under a candidate line.
//
// Means are grey levels x 256 (0..65280) of pixels mapped through the
// engine's tone table; colour profiles hold three means per position,
// interleaved, and colour gradients three planes of n entries. The engine's
// state gives the thresholds, the backing (white-is-zero flag), the pixels
// per millimetre and the search width.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

#include <cstdint>
#include <vector>

namespace gorbcrop {

// Indices of the side-missing flags in the engine state.
inline constexpr int kMissingLeft = 0, kMissingRight = 1, kMissingTop = 2, kMissingBottom = 3;

// Row scan: edge points {column, row} of the left and right document edges
// appended to points; the flags are set when a scan row found no background
// at that end.
void ScanRowsForEdges(const WorkImage& image, uint32_t* profile, int32_t* gradient, PointList* points,
                      bool* leftMissing, bool* rightMissing);
// Column scan: edge points {column, row} of the top and bottom edges.
void ScanColumnsForEdges(const WorkImage& image, uint32_t* profile, int32_t* gradient, PointList* points,
                         bool* topMissing, bool* bottomMissing);

// Profile of one row (width positions) or one column (height positions);
// the row or column must lie inside the image's first and last.
void RowProfile(const WorkImage& image, int32_t row, uint32_t* profile);
void ColumnProfile(const WorkImage& image, int32_t column, uint32_t* profile);

// g[i] = p[i+1] - p[i-1] for i = 1..n-2, g[0] = g[n-1] = 0; colour: three
// planes of n from the interleaved profile.
void ComputeGradient(int32_t* gradient, const uint32_t* profile, int32_t n, bool colour);

// Whether g[i] (of a plane of n) is a local maximum or minimum; *isMax
// tells which. A neighbour equal to g[i] is replaced by the one beyond it;
// positions outside the plane count as 0.
bool IsGradientPeak(int32_t i, const int32_t* g, int32_t n, bool* isMax);

// +1 for a strong rising edge, -1 for a strong falling edge at i, else 0
// ("rising" is a maximum on a dark backing, a minimum on a light one;
// strong: |g| above the edge threshold).
int32_t StrongEdgeAt(int32_t i, const int32_t* g, int32_t n);

// The first background position from each end within the search width:
// left (0, or 1..count-1) and right (n-1, or n-2 down to n-count), -1 when
// none.
void FindBackgroundBorders(bool colour, const uint32_t* profile, int32_t n, int32_t* left, int32_t* right);

// Edge candidates between the borders from one gradient plane: 0, 1 or 2
// positions appended.
void FindEdgesByGradient(int32_t n, const int32_t* g, int32_t left, int32_t right, std::vector<int32_t>* out);
// The same from the levels of one profile channel (step: 1 grey, 3 colour).
void FindEdgesByLevel(int32_t n, const uint32_t* profile, int32_t step, int32_t left, int32_t right,
                      std::vector<int32_t>* out);

// Samples the means under a line between two positions (walked from the
// smaller to the larger; columns for a line no steeper than slope 1, else
// rows) into profile[index] (colour: index x 3 + channel). On return first
// and last are the first and last index inside the sampling window, -1 both
// when none.
void SampleAlongLine(const WorkImage& image, const LineRecord& line, int32_t* first, int32_t* last,
                     uint32_t* profile);

}  // namespace gorbcrop
