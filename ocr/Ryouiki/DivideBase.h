// The division of character nodes over the base areas of the page layout
// analysis, and the nodes' dominant height.
#pragma once

#include <cstdint>

struct PtrList;

// A base area: its box and a mark (-1: merged into another area).
struct BaseArea {
    uint16_t x1, y1, x2, y2;
    int32_t mark;
    uint32_t spare;
};
static_assert(sizeof(BaseArea) == 16);

// The areas (indices into the base areas) whose nodes an area leaves out.
struct BaseExclusion {
    uint16_t count;
    uint16_t* indices;
};

// Merges overlapping areas aligned within 4 pixels on both vertical or both
// horizontal edges (the later one marked -1), then gives each area a list
// of new nodes (kind 2, type 1) copied from the nodes lying inside the area
// scaled by the factor and inside none of its exclusion areas; merged areas
// get empty lists. *count = area_count, *lists the caller's (release with
// divide_base_free). 0, or the code folded with category 0x20000 (nothing
// left allocated). exclusions may be null.
int divide_base_set(const PtrList* nodes, const BaseExclusion* exclusions, BaseArea* areas, int area_count,
                    double factor, int* count, PtrList** lists);
void divide_base_free(PtrList* lists, int count);

// The dominant height of the nodes' boxes (extents of 8 pixels and more):
// 0, 55 for an empty list, or the histogram's code.
int divide_base_dominant_height(const PtrList* nodes, int* height);
