// The result record of the nested (segment4) segmentation: its release, the
// merge of the per-area results into one record, and the centre tests of
// the metafile-style text blocks.
#pragma once

#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// Frees each cell's content boxes, then the array (nothing for a null array
// or count 0).
void segment4_free_cells(int count, LinkedCell* cells);

// Frees the block array (not the blocks' character lists), the cells with
// their content boxes, the line and frame arrays, the table image's pixels
// and the table image, and zeroes the record (null accepted).
void segment4_free_result_arrays(Segment4Result* result);
// The same with every block's character list freed first.
void free_segment4_result(Segment4Result* result);
// The release behind yobl_ocr_free_segment4_result: free_segment4_result
// (the blocks of a segment4 result hold no characters); 0.
uint32_t segment4_release(Segment4Result* result);

// Merges the per-area results into *out (zeroed first): for each area its
// text blocks, then its classification blocks; then the cells, lines and
// frames of all areas in the same order. The blocks' links point into the
// merged arrays; every cell has its own copy of its content boxes, and its
// nonzero line and head numbers are raised by the lines and cells merged
// before it. The text blocks' character lists move to *out: on success the
// caller releases the text results with segment4_free_result_arrays. 0, or
// 1 when memory runs out (*out is then empty and the inputs keep all).
int segment4_merge_pairs(const Segment4Result* texts, const Segment4Result* classes, int pairs, Segment4Result* out);

// True when the centre of other ((x2 - x1) x 0.5 + x1, and so in y) lies
// inside box, bounds included; center_outside_span is its negation.
bool center_within_span(const OcrBox& box, const OcrBox& other);
inline bool center_outside_span(const OcrBox& box, const OcrBox& other) { return !center_within_span(box, other); }
