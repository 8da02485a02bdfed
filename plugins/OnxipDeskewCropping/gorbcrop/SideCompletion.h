// The content test under a line and the completion of missing document
// sides of the GorbCrop engine: when the line search found fewer than four
// sides, provisional sides are placed across the document, to be pushed
// out to its border by the tab check.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// True when the sampled profile between first and last shows background
// only (no edge into content, and no content at its start). Clears the
// gradient at the ends of the range.
bool CheckNoContent(int32_t* gradient, bool isColour, int32_t last, int32_t first, const uint32_t* profile, int32_t n);

// The line moved perpendicular to itself by shift pixels: copy 0 and copy 1
// (a vertical line by -shift then +shift in X, any other by +shift then
// -shift in intercept, stretched by the slope).
LineRecord ShiftedCopy(const LineRecord& line, int32_t shift, int copy);

// Samples the line between two positions (rows for a steep line, else
// columns) and tells whether it crosses document content. No sampled point:
// false.
bool LineCrossesContent(const WorkImage& image, const LineRecord& line, int32_t from, int32_t to, uint32_t* profile,
                        int32_t* gradient, int32_t n);
// The same between the line's crossings with two other lines, widened by
// 16 pixels at each end.
bool SegmentCrossesContent(const WorkImage& image, const LineRecord& line, const LineRecord& endA,
                           const LineRecord& endB, uint32_t* profile, int32_t* gradient, int32_t n);

// One side found (lines[0]): the nearest parallel copy, 50 down to 10 mm
// away, that crosses content becomes lines[1]. False when none does.
bool CompleteFromOneSide(uint32_t* profile, const WorkImage& image, LineRecord lines[4], int32_t* gradient,
                         int32_t n);
// Two or three sides found: the missing ones placed across the document.
// False when no placement crosses content.
bool CompleteMissingSides(LineRecord lines[4], int32_t count, const WorkImage& image, uint32_t* profile,
                          int32_t* gradient, int32_t n);
// Sides 0 and 1 parallel: one perpendicular line across the document
// between them becomes sides 2 and 3.
bool CompleteParallelPair(LineRecord lines[4], const WorkImage& image, uint32_t* profile, int32_t* gradient,
                          int32_t n);
// Sides 0 and 1 perpendicular: a parallel copy of each across the document
// becomes side 2 and side 3.
bool CompletePerpendicularPair(LineRecord lines[4], const WorkImage& image, uint32_t* profile, int32_t* gradient,
                               int32_t n);

}  // namespace gorbcrop
