// The advanced engine's tab check: each document side is pushed outward, by
// bisection, to the outermost position where a probe along it still meets
// the document. A side that moves more than 2 mm is a tab (or, for a seed of
// a missing side, the real side) and is kept inside the crop.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Writes the tab lines: the document lines in their order, each replaced by
// its pushed position when that lies more than 2 mm out. count is the
// number of lines found (the rest are seeds). True when a side moved.
bool CheckTabs(DocLine tabLines[4], int32_t* profile, const OnxipImageInfo& image, int32_t* gradient, int32_t t,
               const DocLine lines[4], int32_t count);

// Moves one side of a work set in side order (left, bottom, right, top)
// outward to the last probe position that still meets the document.
void PushSideLeft(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t);
void PushSideRight(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t);
void PushSideTop(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t);
void PushSideBottom(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t);

// True when the probe, sampled between its crossings with the two
// neighbouring sides (widened by 16 pixels), shows only background.
bool ProbeSide(const DocLine& probe, const DocLine& firstNeighbour, const OnxipImageInfo& image, int32_t* profile,
               int32_t* gradient, int32_t t, const DocLine& secondNeighbour);

}  // namespace advanced
