// The text areas of a colour page cut into blocks of uniform text: the
// division of one area by its projection profiles (recursive over the grid
// of column and row groups), and the two passes that join the blocks of all
// areas into paragraphs and merge those that overlap.
#pragma once

#include <cstdint>

#include "ocr/base/OcrRecords.h"

// One text area or block: index (-1 removed), direction byte (0 horizontal
// text, 1 vertical, other values undetermined) and its box in page pixels.
struct TextAreaRecord {
    int32_t index;
    uint8_t dir;
    uint8_t spare[3];
    uint16_t x0, y0, x1, y1;  // inclusive
    uint32_t spare2;
};
static_assert(sizeof(TextAreaRecord) == 20);

// The arguments of one division, passed by value: the page record (its
// region words are overwritten from the area on entry), the area list, its
// count, the area to divide, and the three outputs (block count, boxes,
// one 32-bit character size a block; both arrays tracked, the caller's).
struct TextAreaDivision {
    OcrBitImage page;
    const TextAreaRecord* areas;
    int count;
    int index;
    int* out_count;
    OcrBox** out_boxes;
    int32_t** out_sizes;
};

// Divides the area into blocks. 0 with the outputs set; 1 on lack of
// memory; a labeller failure folded with 0x20000; or the code of a failing
// nested merge or histogram. On failure the outputs are 0 and null.
int divide_textarea2(TextAreaDivision division);

// Joins blocks that continue one another in reading direction (horizontal
// text: the next line below; vertical: the next column to the right), then
// returns new arrays of the blocks still valid, in order, with their sizes.
// 0, or 1 on lack of memory (nothing returned).
int divide_textarea2_join_lines(TextAreaRecord* blocks, int count, const int32_t* sizes, TextAreaRecord** out_blocks,
                                int* out_count, int32_t** out_sizes);
// Merges blocks that overlap or nearly touch and have similar character
// sizes, and blocks lying inside others, pass after pass until nothing
// changes; works on renumbered copies and returns the final arrays. 0 or 1.
int divide_textarea2_merge_overlaps(const TextAreaRecord* blocks, int count, const int32_t* sizes,
                                    TextAreaRecord** out_blocks, int* out_count, int32_t** out_sizes);
