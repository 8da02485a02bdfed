// Frame check of a region's large candidate areas: each framed area is
// peeled down through nested frames, text lines are built from the
// components inside it, and it is judged to hold running text (list 3,
// its inside components handed back to be segmented again) or not (list 2:
// figures and empty frames).
#pragma once

#include <cstdint>

struct AreaSet;
struct LabelRect;

// The size above which a frame counts as large: 1500 at 400 dpi and above,
// 375 at 100 dpi and below, else trunc(dpi / 400 x 1500).
int ry_frame_size_limit(int resolution);

// Checks every candidate of list 1 of the set, writing lists 2 (kind 2)
// and 3 (kind 3), whose arrays hold one slot per candidate. The outer
// rectangles of the text areas go to `inside` (room for `count`
// rectangles), their number to *inside_count. Direction mode 2 finds the
// text direction, 0 and 1 choose horizontal and vertical. 0; 1 when memory
// runs out; or the code of a failed step.
int ry_frame_check(const LabelRect* components, uint16_t count, AreaSet* set, LabelRect* inside,
                   uint16_t* inside_count, int direction_mode, int resolution, int width, int height,
                   int max_nesting);
