// The region segmentation of the page layout analysis: one window of a
// 1-bit image (rectangles cleared, busy pages' photo areas painted black
// first) segmented by the layout flavour of region segmentation into free
// component records and region groups (figures, cells, ruled and separator
// lines).
#pragma once

#include <cstdint>

#include "ocr/base/OcrRecords.h"

struct PtrList;
struct SegComponent;

struct LayoutSegmentRequest {
    int resolution;
    int row_bytes;
    const uint8_t* image;
    int height;
    uint16_t x0, y0, x1, y1;  // the window, inclusive
    const OcrBox* clear;       // rectangles cleared in the copy (window coordinates)
    int clear_count;
    uint8_t mode;              // must be 4
    PtrList** components;      // out: a new list of free component records
    PtrList* groups;           // out: the region groups (cleared first)
    int control1, control2;
    const SegComponent* given;  // optional precomputed components (first word 0: left out)
    int given_count;
};

// Segments the window. 0 with both lists (empty for a window with nothing
// to segment); 0x10001 without thread state or memory; 0x6000E for a mode
// other than 4; 0x2xxxx for labelling, 0x4xxxx for segmentation failures
// (no lists then). The thread's pending results
// are released first. Components and groups are in window coordinates.
uint32_t ocr_segment_region_for_layout(const LayoutSegmentRequest& request);
