// The stage drivers of region segmentation with the discrimination passes
// (the segmentation exports' flavour, ending with the tree line extraction,
// and the layout flavour), their entries that write a region table, and the
// region steps of the discrimination share that they call.
#pragma once

#include <cstdint>

#include "ocr/Ryouiki/RegionResults.h"

struct AreaSet;
struct LabelRect;
struct PtrList;
struct RegionBox;
struct SegComponent;
struct SeparatorSet;

// The region table of the entries is the region-result list: its records
// (kind, box, direction and subkind bytes, line count and lines) are written
// by the region-result step from the six region lists.
using RegionTable = RegionResultList;

// The lists a driver fills: component records, region groups (separators),
// the six region lists (text blocks, figures, regions, ruled lines, cells,
// separator lines), and the characters and lines of the tree step.
struct SegmentationLists {
    PtrList* components;
    PtrList* groups;
    PtrList* regions[6];
    PtrList* chars;
    PtrList* lines;
};

// The discrimination passes (layout: the layout flavour with its two
// control words), then the tree line extraction (not in the layout
// flavour). *dominant the dominant character height. 0; 1 no memory; 8 no
// usable component; a stage's code.
int docseg_stages(const uint8_t* image, int width, int height, int mode, const SegComponent* components, int count,
                  int resolution, int* dominant, const SegmentationLists& lists, bool layout, int control1,
                  int control2);

// Entries: the driver, then the region table from the six lists; codes
// folded with 0x20000.
int doc_segment_blocks_and_lines(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                                 const SegComponent* components, int count, int resolution, int* dominant);
int doc_segment_for_layout(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                           const SegComponent* components, int count, int resolution, int* dominant,
                           PtrList** component_list, PtrList* group_list, int control1, int control2);
int doc_segment_region(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                       const SegComponent* components, int count, int resolution, const RegionBox* given,
                       int given_count, int origin_x, int origin_y, int new_textblock);

// Region steps of the discrimination share. The abnormal-area removal over
// the merged boxes with the size estimate: 0, 1 no memory, 8 bad input.
int pad_del_abnormal_boxes(LabelRect* boxes, uint16_t* count, int resolution, int estimate);
// The frame step (the frame check with `limit` nesting steps): the inside
// components of the framed text areas, as the next pass's boxes (*frames,
// tracked, the caller's). 0, 1 no memory, or the check's code.
int ry_frame_extract(const LabelRect* components, int count, AreaSet* kinds, LabelRect** frames, uint16_t* frame_count,
                     int mode, int resolution, int width, int height, int limit);
// The layout form of the discrimination: that of the photo-area steps
// (ryoiki_discriminate_ex) with the region's dominant character height as
// the fallback for an implausible block size and the first control word as
// its frame-test choice (nonzero: candidates go through the table
// extraction; 0: every candidate to list 1 with its edge flags). 0, 1 out
// of memory, or a stage's code (the table extraction's included).
int ryoiki_discriminate_layout(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                               const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set,
                               int height, int resolution, int* estimate, int control1, int dominant);
// The region records from the six region lists (text blocks, figures,
// regions of kind 0x10, ruled lines, cells, separator lines) into the
// table (records allocated for their total, count 0): figures 2, tables 1,
// ruled lines 4 or 5 by their kind, separator lines 4, cells 3 with their
// subtype, text blocks 0 (6 for hand text). No line arrays are made. 0 or 1.
int ryouiki_res_build(RegionTable* table, int mode, PtrList* const regions[6]);

// Post-processing of a region table: text regions (kind 0) that are long
// and thin and lie among characters of the size f become figures (kind 2),
// widened by 3 pixels across their shorter direction within the window
// width x height. f outside 0.8 to 1.2 x resolution / 10 is replaced by
// resolution / 10. 0; 1 when memory runs out; or the selection step's code.
int doc_segment_filter_blocks(RegionTable* table, const SegComponent* components, int count, int resolution,
                              int window_width, int window_height, int char_size);
// Its parts: the character size used, whether a record is a candidate at
// that size, and the widening of a selected record.
int docseg_filter_size(int resolution, int char_size);
bool docseg_filter_candidate(const RegionRecord& r, int size);
void docseg_filter_widen(RegionRecord* r, int window_width, int window_height);
// Selects, among the candidate regions, those that become figures (their
// indexes into `candidates`): the regions where the small components are
// denser than 3 per square of the size and outnumber the character-like
// ones (pad_dense_windows). 0, 1 out of memory, or 8 for more than 65535
// entries of a set.
int pad_select_abnormal_regions(const SegComponent* small, int small_count, const SegComponent* chars, int char_count,
                                const RegionRecord* candidates, int candidate_count, int resolution, int size,
                                int* selected, int* selected_count);

