// Measurement of hole candidates: across the edge and along it through the
// candidate's centre, shape limits, and size outliers of one scan line
// dropped.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"

namespace gorbcrop {

// Empties holes, then appends a record for each run that measures as a
// hole (mode 0: the scan index is a row, left and right sides; 1: a column,
// bottom and top sides) and drops the size outliers.
void MeasureHoles(const WorkImage& image, int32_t mode, int32_t patternCheck, const HoleRunList& runs,
                  HoleScanParams params, HoleList* holes);

// The size-outlier pass of MeasureHoles: first on the along sizes, then on
// the across sizes, records whose rounded size lies more than the pixels
// per millimetre (truncated) from the mean are dropped. Nothing is done for
// an empty list, or a single record with patternCheck 1.
void DropSizeOutliers(HoleList* holes, int32_t patternCheck);

// One candidate at (x, row): 1 with the record filled when it measures at
// least 2 mm across, at most 12 mm along and at most 1.5 times as long
// across as along; else 0. The params' buffers serve as scratch.
int32_t MeasureHoleGrey(HoleRecord* record, const WorkImage& image, int32_t x, int32_t row, HoleScanParams params,
                        int32_t open, int32_t close);
int32_t MeasureHoleColour(HoleRecord* record, const WorkImage& image, int32_t x, int32_t row,
                          HoleScanParams params, int32_t open, int32_t close);

}  // namespace gorbcrop
