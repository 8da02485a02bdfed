// Reading order of a region's text lines: each line linked to the line that
// continues it, the links chained into line groups, groups cut where they
// would swallow lines of other groups, and the short groups gathered into
// one. Direction 1 is horizontal text; for direction 2 (vertical text) the
// boxes are turned a quarter so that the same rules serve columns.
#pragma once

#include <cstdint>

struct TextLineNode;

// The line order handed to the region result writer: single lines before
// the groups, the groups with their sizes, and single lines after them.
struct LineOrder {
    uint16_t leading;
    uint16_t group_count;
    uint16_t* sizes;  // group_count sizes, tracked block owned by the record
    uint16_t trailing;
};

// Sets each line's extent across the reading direction from its characters
// (each spanning [x, x + width + 2] and [y, y + height + 2]): direction 1
// the smallest top and largest bottom into y1 and y2; direction 2 the
// largest right end into x1 and the smallest left end into x2. Returns 0.
int newryouiki_line_boxes(TextLineNode* lines, int count, int direction);

// Orders the *count lines of *lines (one tracked block, chained) into line
// groups. Lines of at most 13 x 13 pixels are dropped (their characters
// freed); the others are written back in group order, relinked, with *count
// their number; sizes (room for one entry per line) receives the size of
// each group and *group_count their number; leading and trailing are 0.
// 0; 8 when there are no lines; 1 when memory runs out (the lines then as
// the line merge left them); or the line merge's code.
int newryouiki_order_lines(TextLineNode** lines, int32_t* count, int direction, uint16_t* leading,
                           uint16_t* group_count, uint16_t* sizes, uint16_t* trailing);
