// Short lines (fewer than 5 boxes) that lie across the writing direction
// next to other lines: the dot of an i or j, stacked parts of one
// character. Their boxes are combined with the neighbouring lines' boxes
// above or below them and merged into those lines when the combined boxes
// read as characters.
#pragma once

#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct OcrBitImage;
struct TextLineNode;

// Lines of fewer boxes than this are small strings.
inline constexpr int kSmallStringBoxes = 5;

// Merges small strings into their neighbours (*lines and *count may be
// replaced; merged lines leave the array). `height` and `width` are the
// character sizes, `image` the region as the text exports take it, with
// the caller's mode, category and language words. 0, 1 out of memory, or
// the code of the single-character recognition. With `dots` (Latin lines
// across) a dot over an upright stroke is merged as the parts of an i
// whatever the pair reads alone.
int integ_small_strings(TextLineNode** lines, int32_t* count, int height, int width, int direction,
                        const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t language,
                        OcrProgressFn callback, bool dots = false);

// Order of lines across the direction: by y1, y2, x1, x2 (horizontal), by
// x1, x2, y1, y2 (vertical) (qsort forms).
int integ_sort_lines_horizontal(const void* a, const void* b);
int integ_sort_lines_vertical(const void* a, const void* b);
