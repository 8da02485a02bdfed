// The working thresholds of the dotted-line extraction (a copy of the dot
// fields of the tuning set scaled to the working resolution) and the small
// routines over dot boxes that its chaining and its stability step use. A
// dotted line is a range of dot boxes.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

struct DottedWorkThresholds {
    int hDotWidthMax, hDotWidthMin, hDotHeightMax, hDotHeightMin, hGapMax, hGapMin, hOffsetMax, hDotCountMin,
        hClipLengthMin, hEndMargin;
    int vDotWidthMax, vDotWidthMin, vDotHeightMax, vDotHeightMin, vGapMax, vGapMin, vOffsetMax, vDotCountMin,
        vClipLength2, vEndMargin;
    int amitenMargin;    // the halftone test's margin
    int neighbourReach;  // the stability step's neighbour distance unit
};
// Process-wide, rewritten by every extraction.
extern DottedWorkThresholds g_dottedWork;

// Fills the working thresholds for resolution r: above 200 every value is
// scaled by r / 200 except the two dot counts; else copied, with 9 and 24.
void dotted_line_scale_thresholds(int r);
// The working thresholds as the chaining reads them.
DotThresholds WorkingDotThresholds();

// Moves each vertical dotted line's top reach up to the nearest black pixels
// above its first dot (within twice the dot's height, columns widened by
// half the dot's width) and its bottom reach down below its last dot.
void dotted_extend_tate_ends(const uint8_t* page, int width, int height, const DotBox* boxes, TateLine* lines,
                             int count, const int32_t* ranges);

// The largest dot height and the largest step of y0 between consecutive
// dots of line `line`. 0, or -1 for a line of one dot (pitch 0).
int dotted_pitch_height(const DotBox* boxes, const int32_t* ranges, int line, int* height, int* pitch);

// In-place sorts of index[first..last] (line numbers), keys ascending: the
// y1 of the last dot, the number of dots, the y0 of the first dot; and the
// number of dots, each group of equal number by the first dot's y0 (the
// position after the last group).
void dotted_sort_by_last(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges);
void dotted_sort_by_count(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges);
void dotted_sort_by_first(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges);
int dotted_sort_by_count_then_first(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges);

// Splits the dots of line `line` into groups of short dots (y1 - y0 below a)
// whose y0 steps are at most b; the groups of at least vDotCountMin dots go
// to groups (pairs of first and last dot). Returns their number.
int dotted_split_groups(const DotBox* boxes, const int32_t* ranges, int line, int a, int b, int32_t* groups);
