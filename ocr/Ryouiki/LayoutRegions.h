// The working operations of the page layout analysis: the reverse-text pass
// (white text on dark ground), the distribution of components over the
// page's white regions and the re-segmentation of each region with its
// white gutters as separators, the builders of document blocks from
// segments, and the colour test of 1-bit pages.
#pragma once

#include <cstdint>

#include "ocr/base/OcrRecords.h"

struct ContainList;
struct DocBlock;
struct LabelRect;
struct LineGroup;
struct PtrList;

// The document-block kind of a segment kind (by its high nibble): text 0,
// 0x10 1, figures 2, cells 3, horizontal ruled and separator lines 4,
// vertical ruled lines 5; 0x70 and above 0.
uint32_t layout_block_kind(uint16_t segment_kind);

// Labels the inverted work image (with its map), clears its largest white
// area and segments the rest: components into *components, the figures
// that look like text (as text blocks, kind 4) into reverse_text, the
// labels into *labels / *label_count (the caller's). Too many labels for
// the map: plain labels, no reverse text. 0 or an error code (labelling
// failures folded with 0x20000).
int layout_find_reverse_text(PtrList** components, PtrList* reverse_text, const uint8_t* inverted, int width,
                             int height, int row_bytes, uint8_t mode, LabelRect** labels, uint16_t* label_count);

// Copies of each segment into the groups of the regions whose box holds it
// but none of whose contained labels does. 0, or 1.
int layout_assign_segments_to_regions(const PtrList* segments, int region_count, const LabelRect* labels,
                                      const ContainList* contain, PtrList* groups);
// Per figure, a new list of copies of the components inside it. 0 or 1.
int layout_group_segments_by_block(int figure_count, LineGroup* const* figures, const PtrList* components,
                                   PtrList** lists, int* list_count);
// Each region group re-segmented into text blocks with the group list's
// records (clipped to the region) and its white gutters as separators; the
// blocks are appended to out. 0 or the extraction's code.
int layout_resegment_regions(const PtrList* region_groups, int region_count, const PtrList* group_list,
                             const LabelRect* labels, const ContainList* contain, PtrList* out);
// Separator segments (0x40 wider than tall, else 0x50) of the rectangles. 0 or 1.
int layout_segments_from_rects(const OcrBox* rects, int count, PtrList* out);
// Clears every pixel whose map value is the label index plus one.
void layout_clear_label_pixels(int height, uint8_t* image, int width, int row_bytes, const uint16_t* map,
                               int label_index);

// One block per segment (kind, box, direction byte); the append form
// divides the boxes by the factor and grows the array. 0, or 1 (nothing
// made by the call is left).
int layout_make_blocks(int count, LineGroup* const* segments, DocBlock*** blocks, uint32_t* block_count);
int layout_append_blocks(uint32_t* block_count, int count, LineGroup* const* segments, double factor,
                         DocBlock*** blocks);
// Text blocks (kind 0) whose one-pixel ring outside the box is black on
// more than 40 % get white text on black, the others black on white.
void layout_block_colours(uint32_t count, DocBlock* const* blocks, const uint8_t* image, int width, int height,
                          int row_bytes);
