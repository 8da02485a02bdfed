// Merging of boxes that belong together: along a line's writing direction,
// pairwise when they share a pixel position, within band lists and within
// the bands of a band index. A box with id kDeletedRect is deleted.
#pragma once

#include "ocr/base/tools/Label.h"

#include <cstdint>

struct TextLineNode;

inline constexpr uint16_t kDeletedRect = 0xFFFF;

// Merges the line's character boxes whose projections on the writing
// direction overlap (x, or y for vertical lines), replacing the line's
// character array (a new tracked block, linked in order; the old one freed)
// and count. 0, or 1 when memory runs out (the line unchanged).
int merge_overlapping_rects(TextLineNode* line);

// Merges every pair of boxes whose x and y ranges both intersect, repeating
// passes until none does; the survivors go to `out` (room for `count`
// boxes) and *outCount. Input boxes with id kDeletedRect are dropped. 0, or
// 1 when memory runs out.
int merge_touching_rects(const LabelRect* rects, uint16_t count, LabelRect* out, uint16_t* outCount);

// Box i becomes the union of boxes i and j and box j is deleted; the new box
// of i is returned through the outputs.
void rect_merge_into(LabelRect* rects, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2);

// Copies the boxes that are not deleted, in order, to `out`; returns their
// number, also stored in *outCount. `out` may be `rects` itself.
int rect_array_compact(const LabelRect* rects, int count, LabelRect* out, uint16_t* outCount);

// The per-item release hook of rectangle arrays: nothing to release.
void rect_release_noop(void* item);

// merge_touching_rects where box i is compared only with the boxes of its
// two lists (rect_band_membership), in place: passes repeat until one merges
// nothing, then the survivors are compacted in the array and *count set.
void merge_rects_in_bands(LabelRect* rects, uint16_t* count, uint16_t* const* firstLists,
                          const uint16_t* firstCounts, uint16_t* const* secondLists, const uint16_t* secondCounts);

// Merges overlapping boxes within each band of a band index (bandCount + 1
// entries), in place, until a pass over all bands merges nothing; the
// survivors are written band by band and the index rewritten for them, bands
// left empty removed.
void merge_rects_by_band_index(LabelRect* rects, int32_t* count, int32_t* bandIndex, int32_t* bandCount);

// A box list with its output: merge_touching_rects from `rects` into `out`.
struct RectList {
    LabelRect* rects;
    uint16_t count;
    LabelRect* out;
    uint16_t outCount;
};
int merge_touching_rects_list(RectList* list);
