// Ruled-line components (long thin horizontal strokes) moved out of a box
// array before lines are built.
#pragma once

#include <cstdint>

struct LabelRect;

// True when a box of this size is a ruled line for character size `size`
// and the KeisenHeightMax limit (<= 0: none).
bool is_ruled_line_box(const LabelRect& box, int size, int height_limit);

// Moves the ruled-line boxes of *rects into a new array (*ruled, *ruled_count,
// the caller frees it); *rects becomes a new array of the kept boxes (the
// old one freed). 0, or 1 out of memory (the caller's arrays unchanged).
int split_off_ruled_lines(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled, uint16_t* ruled_count);
// The same for a labelling in groups (group k covers start[k] .. start[k+1]-1):
// the group list is rewritten for the kept boxes, groups left empty removed.
int split_off_ruled_lines_per_line(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled,
                                   uint16_t* ruled_count, int32_t* group_count, int32_t* group_start);
