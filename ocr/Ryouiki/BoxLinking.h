// Box neighbour linking, the first step of line building: every free box
// gets its nearest mutual neighbour to the right (link) and below (link2),
// found through a grid of 256-pixel buckets. The aligned variant also asks
// the two boxes to stand on a common line.
#pragma once

struct LineGroup;
struct PtrList;

// Replaces link and link2 of every record of the list; back is null on
// return. 0, or 1 when memory runs out (the links then as they were).
int boxes_link_neighbours(PtrList* list);
int boxes_link_neighbours_aligned(PtrList* list);
// 1 when q continues p's line in direction 1 (horizontal) or 2 (vertical).
int boxes_aligned(const LineGroup* p, const LineGroup* q, int direction);
