// Alignment of the two sides of a sheet cropped together: seen through the
// paper the back is the front mirrored left to right and moved by the
// offset between the two sensors. The offset is learned from pairs whose
// sides agree, a side one image found poorly is replaced by the matching
// side of the other, and a side without a document takes the other's.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// One side's document: its four lines (left, bottom, right, top once
// ordered) and how many were found (0: no document).
struct SideDocument {
    LineRecord lines[4];
    int32_t count;
};

// Aligns the documents of the front and the back work image in place and
// updates the learned gaps of the engine: 0 when both were found but did
// not agree, else 1.
int32_t AlignDuplexSides(const WorkImage& front, SideDocument* frontDoc, const WorkImage& back,
                         SideDocument* backDoc);

// Reflects sides about the vertical centre of an image (x -> width - x);
// the second form also moves every reflected point by (-gapX, +gapY).
void MirrorSides(const LineRecord sides[4], int32_t height, int32_t width, LineRecord out[4]);
void MirrorAndShiftSides(const LineRecord sides[4], int32_t height, int32_t width, int32_t gapX, int32_t gapY,
                         LineRecord out[4]);

// The mean corner offset of the mirrored sides b from the sides a, when
// every corner agrees within the slices (pixels): 1 with the gaps set, else
// 0 with them unchanged.
int32_t MeasureGap(int32_t* gapX, int32_t* gapY, const LineRecord a[4], const LineRecord b[4], int32_t sliceX,
                   int32_t sliceY);

// Compares the sides a with the other side's mirrored, shifted sides b
// (left and right exchanged) role by role: flags[i] is 1 where b's side
// lies farther out by more than the limit (pixels). 1 when the two agree,
// 0 when they could not be matched (all flags 0 then).
int32_t MergeSides(int32_t flags[4], const LineRecord a[4], const LineRecord b[4], double limit);

// Whether the point (x, Y) lies inside the four sides.
bool PointInsideSides(const LineRecord sides[4], int32_t x, int32_t y);

}  // namespace gorbcrop
