// The resolution parameter sets of the table library: one process-wide base
// set of thresholds read by the dotted-line chaining, the ruled-line masks
// and the line merging, filled at once from one of seven fixed sets.
#pragma once

#include <cstdint>

struct TableTuningParams {
    int32_t resolution;  // nominal resolution of the set
    int32_t hDotWidthMax, hDotWidthMin;
    int32_t hDotHeightMax, hDotHeightMin;
    int32_t hGapMax, hGapMin;
    int32_t hOffsetMax;
    int32_t hDotCountMin;
    int32_t hClipLengthMin;
    int32_t vDotWidthMax, vDotWidthMin;
    int32_t vDotHeightMax, vDotHeightMin;
    int32_t vGapMax, vGapMin;
    int32_t vOffsetMax;
    int32_t vDotCountMin;
    int32_t vClipLength2;
    int32_t hEndMargin;
    int32_t vEndMargin;
    float lengthRatio;       // ruled-line masks and line-density tests
    int32_t coverageTenths;  // a ratio in tenths applied to a length
    int32_t mergeStep;       // unit of the merge reach
};

// The base set. Not per thread and not locked: selecting a set changes the
// thresholds every table step sees.
extern TableTuningParams g_tableTuning;

// Fills every field from the set of the code (0, 1, 100, 150, 200, 300, 400
// or 600; 150 is set 1) and returns 0; any other code returns 1 and changes
// nothing.
int select_tuning_set(int code);
