// Joining of two refined outlines at a document corner: a gap between the
// two ends is traced, followed from the one good end (CornerFollowing.h) or
// bridged straight; two outlines that run past each other are cut back.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

enum Corner : int32_t { kCornerTopLeft, kCornerBottomLeft, kCornerBottomRight, kCornerTopRight };

// The main flow's two work buffers, indexed by column or row.
struct CornerBuffers {
    int32_t* profile;
    int32_t* gradient;
};

// True when the two corner ends leave a gap towards the corner; a and b
// are the ends of the corner's first and second list: top-left top head and
// left head, bottom-left left tail and bottom head, bottom-right bottom tail
// and right tail, top-right right head and top tail.
bool HasCornerGap(int32_t corner, const EdgePoint& a, const EdgePoint& b);

// Closes the gap at a corner between its first and second list (as above),
// with the good-end status of each (lines in side order). Nothing is done
// when the ends touch, when there is no gap or a list is empty.
void CloseCorner(const OnxipImageInfo& image, const DocLine lines[4], int32_t corner, EdgeList* first,
                 uint8_t firstGood, EdgeList* second, uint8_t secondGood, const CornerBuffers& buffers);

// Cuts two lists that run past each other at the corner back to their first
// pair of touching points; a is the horizontal side's list (top or bottom),
// b the vertical side's.
void TrimCorner(int32_t corner, EdgeList* a, EdgeList* b);

}  // namespace advanced
