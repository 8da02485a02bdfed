// Photograph judgement of a region's blocks, and the removal of clusters of
// specks (halftone dots, noise) before they become characters. Images are
// 1-bit, rows of `row_bytes` bytes, most significant bit first, 1 black.
#pragma once

#include <cstdint>

struct AreaSet;
struct LabelRect;

// The unit size: resolution / 10, or the dominant size when it lies within
// 0.8 to 1.2 times that.
int photo_unit_size(int dominant, int resolution);

// Blocks judged photographs go to list 4 of the area set (kind 4) and are
// collapsed to their top-left point. Mode 1 and 2 use fixed thresholds, any
// other mode thresholds scaled by resolution. 0; 1 out of memory or a
// failed coverage; 8 a zero argument or a malformed rectangle; or a step's
// code.
int pad_judge_photographs(const uint8_t* image, int row_bytes, int height, const LabelRect* chars,
                          uint16_t char_count, LabelRect* blocks, uint16_t block_count, int dominant, AreaSet* set,
                          int resolution, int mode);
int pad_judge_photographs_scaled(const uint8_t* image, int row_bytes, int height, const LabelRect* chars,
                                 uint16_t char_count, LabelRect* blocks, uint16_t block_count, int dominant,
                                 AreaSet* set, int resolution);

// Drops the small rectangles (area below 0.1 U^2) that have 10 or more small
// ones (themselves included) within 0.6 U of their centre; the array holds
// the large ones, then the small ones kept. 0, 1, 8 (no count, dominant
// size 0 or a malformed rectangle), or the nesting code (array unchanged).
int pad_remove_abnormal_areas(LabelRect* rects, uint16_t* count, int resolution, int dominant);

// Selects the windows where the first set is denser than 3 per unit square
// and than the second set. `selected` holds room for every window. 0 or
// the nesting code.
int pad_dense_windows(const LabelRect* first, uint16_t first_count, const LabelRect* second, uint16_t second_count,
                      const LabelRect* windows, uint16_t window_count, int unit, uint16_t* selected,
                      uint16_t* selected_count);

// Appends the photographs of list 4 to the figures of list 2 (list 4 keeps
// them). 0, or 1 when list 2 cannot grow (it is then released and empty).
int pad_append_photographs(AreaSet* set);
