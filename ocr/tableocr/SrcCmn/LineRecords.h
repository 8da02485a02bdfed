// The run and line records of the table-frame extraction: the dark runs cut
// from a candidate's band masks and the ruled lines chained from them. All
// fields are 32-bit; coordinates are pixels of the labelling image, boxes
// inclusive. The lists hold fixed capacities per candidate.
#pragma once

#include <cstdint>

inline constexpr int kMaxTableRuns = 6000;
inline constexpr int kMaxTableLines = 3000;

// One dark run of the horizontal band mask.
struct YokoRun {
    int32_t xs, xe;       // x start, x end
    int32_t top, bottom;  // row range
    int32_t used;         // taken into a line, absorbed or excluded
    int32_t valid;        // 1 confirmed, 0 not yet, -1 part of a larger dark area
    int32_t line;         // owning line index, -1 for none
    int32_t rightReach;   // where the run really ends on the right
    int32_t leftReach;    // and on the left
    int32_t yRight;       // row at the right end
    int32_t yLeft;        // row at the left end
    int32_t flag;         // 1 taken from a dotted line, 2 hollow
};
static_assert(sizeof(YokoRun) == 48);

// One dark run of the vertical band mask.
struct TateRun {
    int32_t left, right;
    int32_t top, bottom;
    int32_t used;         // absorbed or taken
    int32_t valid;        // 1 confirmed
    int32_t line;         // owning line index, -1 for none
    int32_t validity;     // -1 invalid (removed)
    int32_t bottomReach;  // where the run really ends below
    int32_t topReach;     // and above
    int32_t xBottom;      // column at the bottom end
    int32_t xTop;         // column at the top end
    int32_t kind;         // 0, 1 from a dotted line, 2 hollow
};
static_assert(sizeof(TateRun) == 52);

// A horizontal ruled line. Its start point is (xs, yStart), its end point
// (xe, yEnd).
struct YokoLine {
    int32_t xs, top, xe, bottom;
    int32_t number;      // index when chained; rank top to bottom once ranked
    int32_t rightReach;  // largest right reach of its runs
    int32_t leftReach;   // smallest left reach of its runs
    int32_t yEnd;        // row at the right end
    int32_t yStart;      // row at the left end
    int32_t deleted;     // -1 deleted
    int32_t usable;      // 1
    int32_t kind;        // 0 plain, 1 dotted, 2 hollow, 3 diagonal; +8 marked corner line
    int32_t merge[2];    // work words of the merging steps
    int32_t state;       // 1 kept (bounds a cell)
    int32_t link;        // non-zero: the line has no segment record
    int32_t roundEnd;    // 1 when a rounded corner was traced at an end
    int32_t meanThickness;
    float thickness;     // measured on the reference page
    int32_t hollow;      // 2 when hollow runs were met
};
static_assert(sizeof(YokoLine) == 80);

// A vertical ruled line. Its start point is (xTop, top), its end point
// (xBottom, bottom).
struct TateLine {
    int32_t left, right, top, bottom;
    int32_t number;  // index when chained; rank left to right once ranked
    int32_t deleted;
    int32_t topReach, bottomReach;
    int32_t xTop, xBottom;
    int32_t kind;  // 0 plain, 1 dotted, 2 hollow; +8 marked corner line
    int32_t merge[2];
    int32_t state;
    int32_t link;
    int32_t roundEnd;
    int32_t meanWidth;
    float thickness;
    int32_t hollow;  // 2 when a hollow run was met
};
static_assert(sizeof(TateLine) == 76);
