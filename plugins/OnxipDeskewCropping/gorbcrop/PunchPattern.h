// The punch patterns of office punches: hole counts, spacings and sizes
// that a side's holes must form to count as punch holes.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Keeps of the holes only a set that matches a punch pattern, searching
// subsets one hole short when the whole set does not (sorted 0: the list is
// sorted first). sideParity 0 (left, right) sorts by y, 1 by x; u is the
// pixels per millimetre.
void CheckPunchPattern(HoleList* holes, int32_t sorted, int32_t sideParity, double u);
// Stable sort by centre x (parity 1) or centre y (parity 0), ascending.
void SortHolesByPosition(HoleList* holes, int32_t sideParity);
// Seven or more holes: grouped by size, small groups checked alone.
void CheckManyHoles(HoleList* holes, int32_t sideParity, double u);

}  // namespace gorbcrop
