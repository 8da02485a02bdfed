// Area discrimination of a region: its blocks (merged components) sorted
// into photographs, separator lines and large candidate areas, each
// candidate checked for a ruled frame. Images are 1-bit, rows of
// `row_bytes` bytes, most significant bit first, 1 black.
#pragma once

#include <cstdint>

struct AreaSet;
struct LabelRect;

struct SeparatorEntry {
    uint16_t x1, y1, x2, y2;
    uint16_t kind;  // 4 horizontal (wider than tall), 5 vertical
    uint16_t spare;
};
static_assert(sizeof(SeparatorEntry) == 12);

// The long thin components taken out as separator lines.
struct SeparatorSet {
    uint16_t count;
    SeparatorEntry* entries;
};
void separator_set_release(SeparatorSet* set);

struct AreaCandidate {
    uint16_t x1, y1, x2, y2;
    uint16_t index;  // of its block
    uint16_t spare;
};
static_assert(sizeof(AreaCandidate) == 12);

// Histogram of mean extents ((w + h) / 2) from 3 to 65355, its length (the
// largest counted extent; the array has one entry more) and its peak
// count. 0, or 1 when memory runs out. The histogram is the caller's.
int ryoiki_size_histogram(const LabelRect* rects, uint16_t count, uint16_t** histogram, uint16_t* length,
                          uint16_t* peak);

// Separators (collapsed to their top-left point) and candidate areas of the
// blocks. The number of candidates, or -1 when memory runs out; the
// candidate and separator arrays are the caller's.
int ryoiki_area_candidates(LabelRect* blocks, uint16_t count, int histogram_length, int unit, int percent,
                           AreaCandidate** candidates, SeparatorSet* separators, int resolution);

// The edge flags of a box: 4 top, 8 bottom, 1 left, 2 right rows or columns
// heavier than 3/4 of the box's heaviest. *error 1 when memory runs out.
int ryoiki_edge_flags(const uint8_t* image, int row_bytes, int x1, int y1, int x2, int y2, int* error);

// The discrimination of the region segmentation: photographs (list 4), the
// separator set, and lists 0 (framed) and 1 (other) of candidate areas; the
// blocks of candidates are cleared. 0, 1 out of memory, or a stage's code.
int ryoiki_discriminate(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                        const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set, int height,
                        int resolution, int* dominant);
// With the fallback size for implausible dominant sizes, and the frame test
// by corners (choice set) or none at all (every candidate to list 1).
int ryoiki_discriminate_ex(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                           const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set, int height,
                           int resolution, int* dominant, int frame_test, int fallback);
