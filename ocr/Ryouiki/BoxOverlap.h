// Box overlap resolution: a character box clipped to its region and cut
// free of the obstacles the caller names, two overlapping records cut
// apart where that keeps most area, and every overlap of a list resolved
// by an x sweep, smallest overlap first. Boxes are inclusive at both ends.
#pragma once

#include <cstdint>

struct LineGroup;
struct PtrList;

// One overlap between a subject record and another one.
struct OverlapRecord {
    uint16_t ix1, iy1, ix2, iy2;  // the intersection box
    int16_t cx, cy;               // its centre
    LineGroup* other;
    double area;  // (iy2 - iy1) x (ix2 - ix1)
};

struct ObstacleRect {
    uint16_t x1, y1, x2, y2;
};

// The region a character box must stay in and the areas it must not cover.
struct ClipRegion {
    uint16_t x1, y1, x2, y2;
    const ObstacleRect* obstacles;
    int16_t obstacle_count;
};

// Fills the record for a and b (other = b); for boxes that do not overlap
// only other is set and every other field is 0.
void group_intersection(OverlapRecord* out, const LineGroup* a, LineGroup* b);
// Changes the boxes of two overlapping records so that they no longer
// overlap; when no cut is possible both become (0, 0, 0, 0).
void groups_split_overlap(LineGroup* a, LineGroup* b);
// box: x1, y1, x2, y2. Writes the box clipped to the region and cut free of
// its obstacles; 1 when it differs from the input, else 0.
int box_clip_to_region(const ClipRegion* region, const uint16_t box[4], uint16_t out[4]);
// Sets order 1 on every record of the array that overlaps the subject (0 on
// the others) and their number in *count. 0, 1 (no memory) or 14 (a record
// with an inverted box); *count is 0 unless the result is 0.
int group_find_overlapping(const LineGroup* subject, LineGroup* const* records, int n, int* count);
// Cuts the subject free of every record of the array whose order is 1,
// smallest overlap first. 0, 1 (no memory) or 14 (not exactly k of them).
int group_split_overlaps(LineGroup* subject, LineGroup* const* records, int n, int k);
// Sorts the list by x1 and y1 and resolves every overlap; 0, or the first
// nonzero result of the two operations above. Degenerate boxes stay.
int groups_resolve_overlaps(PtrList* list);
// qsort comparisons: LineGroup pointers by x1 then y1; sweep events; overlaps
// by area, then ix1, then iy1.
int group_cmp_x1_y1(const void* a, const void* b);
int sweep_event_cmp(const void* a, const void* b);
int overlap_cmp_area(const void* a, const void* b);
