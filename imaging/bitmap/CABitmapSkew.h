// Skew of the text on a 1-bit bitmap from projection profiles: the image of
// horizontal edges is projected along sheared lines for 21 coarse angles,
// then 21 fine angles around the best one; the angle whose profile varies
// most wins. Positive angles are lines that descend to the right.
#pragma once

#include <cstdint>

class CABitmap;
struct CABitmapInfo;

// Measures the skew of the 1-bit bitmap within -maxAngle..+maxAngle degrees
// (maxAngle below 90) into *angle. testDirection: first ask the line
// direction test and measure vertical text lines on the quarter-turned
// image. 0 when *angle was written (0 for images below 25 x 25 pixels or
// without edges); the direction test's 3 or negative result, or -1 when
// working memory cannot be had, with *angle untouched. The fifth argument
// is not used.
int EstimateSkew(const CABitmap& bitmap, int32_t dpi, double* angle, int32_t testDirection, const void* reserved,
                 int32_t maxAngle);
int EstimateSkewInfo(const CABitmapInfo& info, int32_t dpi, double* angle, int32_t testDirection,
                     const void* reserved, int32_t maxAngle);

// The edge image of a 1-bit source with margin empty rows above and below,
// in which a set bit marks a pixel that differs from the one below it. kind
// 8: every byte replaced by its bit count; 4: four counts per source byte
// (pixel pairs) in a destination four times as wide; 2: two (nibbles), twice
// as wide; 1: a debug form written to "c:\temp\NoPessHist.bmp". 0, -1 for
// another kind, or the negative result of the Create that failed.
int MakeEdgeCountImage(CABitmap* destination, const CABitmap& source, int32_t margin, int32_t kind);

// profile[i] for each of the n = height - 2 x margin rows: the set pixels at
// the even columns of the edge image along the line of the angle through
// row margin + i (column x read in row margin + i + trunc(tan(angle) x x)).
// offsets: scratch of width entries.
void ProjectSheared(const CABitmap& edgeImage, double angle, int32_t margin, uint16_t* profile, int32_t* offsets);
// The same over a count image: each byte column j read in the row sheared
// by trunc(tan(angle) x 8 x j), summing the counts.
void ProjectShearedCounts(const CABitmap& countImage, double angle, int32_t margin, uint16_t* profile,
                          int32_t* offsets);

// (sum v^2 - (sum v)^2 / n) / n over the first n values.
double ProfileVariance(const uint16_t* profile, int32_t n);
// out[i] = (current[i] + (previous[i] + next[i]) / 2) / 2.
void BlendProfiles(const uint16_t* previous, const uint16_t* current, const uint16_t* next, uint16_t* out,
                   int32_t n);
// The index of the largest value (the first of equals) with its
// neighbours in *low and *high, kept inside 0..count - 1.
void PickBestWithNeighbours(int32_t count, const double* values, int32_t* low, int32_t* high);
