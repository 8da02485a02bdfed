// The document search of the GorbCrop engine: edge points on scan lines,
// up to four document sides from the line transform, missing sides
// completed, and the skew angle.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Finds up to four document lines on the work image with the scan-line
// buffers (diagonal entries each): the number found and the skew angle
// (radians). Missing sides are completed across the document. Its step
// timings go to the engine's performance record. 0, or 0x8104 when no
// document outline can be established.
int32_t GetDocPos(LineRecord lines[4], const WorkImage& work, uint32_t* profile, int32_t* gradient,
                  int32_t diagonal, double* angle, int32_t* count);

// The same for the folded-corner check: the stricter grouping of lines;
// the edge points (row scan first) are copied to points and the step
// timings to timing when given.
int32_t GetDocPosForCheck(PointList* points, const WorkImage& work, uint32_t* profile, int32_t* gradient,
                          int32_t diagonal, LineRecord lines[4], double* angle, int32_t* count, _PRFMDATA* timing);

// The skew angle (radians) from a document line.
double SkewFromLine(const LineRecord& line);

}  // namespace gorbcrop
