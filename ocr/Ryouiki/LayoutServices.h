// The region steps of the page layout analysis over line-group records:
// the dominant character height of the components, their division over the
// page's white regions, the white gutters of a region as separator lines,
// and the nearest-pixel scaling of the work image.
#pragma once

#include <cstdint>

#include "ocr/base/OcrRecords.h"

struct ContainList;
struct LabelRect;
struct PtrList;

// The dominant height of the records' boxes (extents of 8 and more; all
// when none is). 0 with *size (55 for an empty list), or 1.
int divide_base_size(const PtrList* components, int* size);

// Merges overlapping labels aligned within 4 pixels on both vertical or
// both horizontal edges (the later one taken into the earlier), then gives
// each label a list of copies of the records lying inside its box (scaled)
// and inside none of the labels it contains; merged labels get empty lists.
// 0 with *count = label count and *groups (free each list's records and the
// array with divide_base_groups_free), or 1 (nothing left allocated).
int divide_base_groups(const PtrList* components, const ContainList* contain, LabelRect* labels, int label_count,
                       double scale, int* count, PtrList** groups);
void divide_base_groups_free(PtrList* groups, int count);

// A whole-record copy of a line-group record with its own (empty) lists and
// a fresh id; null without thread state or memory.
struct LineGroup;
LineGroup* layout_copy_record(const LineGroup* source);

// The empty rectangles among the obstacles inside the box whose shorter and
// longer sides reach the minimums (room for `capacity`). 0 (also for no
// obstacle: no rectangle), or 1 when memory runs out or the table is full.
int extract_cc0_whitespace(const OcrBox& box, const OcrBox* obstacles, int count, int min_short, int min_long,
                           OcrBox* out, int capacity, int* out_count);
// Flag 0 keeps the rectangles at least as tall as wide, each thinned to a
// 3-pixel-wide line on its centre column and shortened by 25 pixels at both
// ends when taller than 50; flag 1 the same across for wide ones.
void extract_cc0_thin_separators(OcrBox* table, int* count, int flag);

// Nearest-neighbour scaling of 1-bit images with rows 32-bit aligned (the
// destination cleared first). 0, 1 when memory runs out, or 14 when the
// two bit depths differ.
int bitimage_scale_nearest(const uint8_t* src, int src_width, int src_height, int src_bits, double scale,
                           uint8_t* dst, int dst_width, int dst_height, int dst_bits);
