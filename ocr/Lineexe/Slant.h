// The inclination of a region's text lines, the join of line fragments that
// continue one another along it, and the merge of strongly different lines
// that overlap on a level page. Angles in radians (single precision); for
// vertical text (direction 2) an upright column is about pi/2.
#pragma once

#include <cstdint>

struct TextLineNode;

struct SlantPoint {
    int32_t x, y;
};

// Least-squares inclination of the points (0, pi/2 for direction 2, when
// their spread is too small to trust). *second is always 0.
void slant_fit_line_angle(const SlantPoint* points, int count, float* angle, float* second, int direction);
// Mean inclination over the lines with two or more characters of at least
// half the size. *error 1 out of memory (result 0), else 0.
float slant_estimate_angle(TextLineNode* lines, int32_t count, int size, int direction, int* error);
// Joins fragments along the angle (lines array and count may be replaced;
// absorbed lines leave the array). 0, or 1 out of memory.
int slant_join_lines(TextLineNode** lines, int32_t* count, float angle, int size, int direction);
// On a practically level page, merges a horizontal line into an overlapping
// line more than three times its height or less than a third of it. 0, or 1
// out of memory.
int slant_merge_stacked_lines(TextLineNode** lines, int32_t* count, float angle, int size, int direction);
