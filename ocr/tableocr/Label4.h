// 4-connected labelling of 1-bit images (rows most significant bit first, a
// set bit is foreground) into components with their runs.
#pragma once

#include <cstdint>

// One run of set pixels on a row.
struct ClabelRun {
    uint16_t row;
    uint16_t first;  // inclusive columns
    uint16_t last;
    uint16_t spare;
    int32_t provisional;  // the provisional label the run had while labelling
};
static_assert(sizeof(ClabelRun) == 12);

// One component: number, inclusive bounding box, runs.
struct ClabelComponent {
    uint16_t label;  // 1-based, in the order labels are finalised
    uint16_t xmin;
    uint16_t ymin;
    uint16_t xmax;
    uint16_t ymax;
    uint16_t unused[3];  // reserved, 0 (callers may mark components there)
    uint16_t runCount;
    ClabelRun* runs;
};
using ClabelLabel = ClabelComponent;

// The page columns of a labelling window: the left and the right column
// (the top row is not read).
struct ClabelWindow {
    uint16_t left;
    int16_t top;
    uint16_t right;
};

inline constexpr int kClabelOk = 0;
inline constexpr int kClabelNoMemory = 1;
inline constexpr int kClabelNone = 8;  // no component, or too many
inline constexpr int kClabelMaxLabels = 60000;

// Labels the 4-connected components of a window. image points at the byte
// that holds the window's left column in its top row; width covers whole
// bytes from that byte to the byte of the right column; coordinates count
// from the first pixel of that byte and from the top row. The window's left
// and right column (page x) mask the first and the last byte; null masks
// nothing (but a width off the byte grid masks the columns past it). On kClabelOk *labels holds *count records (tracked_calloc), each
// with its run array, and *groups the first label index of every band of
// rows between blank rows and, last, the total; the caller frees every run
// array, the labels and the groups with tracked_free. 1: memory exhausted or
// a working label with 65,535 runs; 8: no component, more than 60,000, more
// than 120,000 working labels in one band, or a failed flush. On failure
// nothing is returned. Images must be narrower and lower than 65536 pixels.
int clabel4_label(ClabelComponent** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const ClabelWindow* window);

// Releases what a successful clabel4_label returned.
void clabel4_free(ClabelLabel* labels, uint16_t count, int* groups);

inline constexpr int kClabel8MaxLabels = 1000;

// The 8-connected sibling of clabel4_label: runs of consecutive rows that
// overlap or touch diagonally belong together; at most 1000 labels (more, or
// more than 2000 provisional labels in one group, gives kClabelNone). Same
// records, groups, results and release (clabel4_free).
int clabel8_label(ClabelLabel** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const uint16_t* columnWindow);
