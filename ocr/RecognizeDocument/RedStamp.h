// Red seal stamps on colour pages: finding their boxes among the page's
// components by the share of red pixels, taking table and figure blocks
// that are really stamps out of the tree, cutting stamps out of the page
// through the optional form-recognition library, and pasting the kept stamp
// images back into a 1-bit page.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DocNode;
struct LabelRect;

// One stamp cut out of the page: a packed 1-bit DIB of the stamp and its
// box as two packed corners (x | y << 16).
struct StampEntry {
    void* image;
    uint32_t corner1;
    uint32_t corner2;
};
struct StampList {
    StampEntry* entries;
    uint32_t count;
};

// What extract_stamps hands the form-recognition library for one stamp
// (kind 2: a whole page with one box), and the seven parameters in order.
struct StampImageRecord {
    uint32_t kind;
    void* dib;             // a copy of the page; the library cleans it in place
    uint16_t corners[8];  // the box:  // (x2, y1), (x1, y1), (x2, y2), (x1, y2)
    uint32_t request;
};
struct StampParams {
    int32_t p0;    // 7
    float p1;      // -0.1
    int32_t p2;    // 230
    int32_t p3;    // 60
    int32_t p4;    // 130
    int32_t p5;    // 0
    int32_t p6;    // 1
};
// The library's answer for one stamp: a packed 1-bit DIB of the stamp (the
// library's own memory, released with FreeEstimatedOutput) and its corners
// relative to the box origin, in the order of the request.
struct StampResult {
    void* stamp_image;
    uint16_t corners[8];
};

// Status of detect_red_stamps when memory runs out.
inline constexpr uint32_t kStampNoMemory = 0x10001;

// Finds the stamp boxes among the components of the page record's window
// (window coordinates; their 32-bit spare word becomes a state word and the
// array is reordered, candidates first). *out gets a new array of page
// boxes ended by an all-zero entry (the caller frees it with OCR_FREE).
// 0; 0x10001 out of memory; a nesting error folded with 0x50000.
uint32_t detect_red_stamps(const void* dib, const OcrBitImage& page, LabelRect* components, int count, OcrBox** out);

// Takes out of the node the table and figure blocks that a stamp of the
// zero-ended list (count entries at most) covers. Always 1.
int remove_regions_under_stamps(DocNode* node, const OcrBox* stamps, int count);

// For each box of the zero-ended list, lets the form-recognition library
// take the stamp out of the page (*dib is cleaned in place) and keeps a copy
// of the stamp image in *list; the listed box becomes the stamp's own box.
// 1 on success (also for an empty list or without the library, when page
// and list stay as they are); 0 out of memory (stamps taken so far freed).
int extract_stamps(void* dib, uint32_t request, StampList* list, OcrBox* boxes);

// Pastes each stamp image into the page rows (row bytes, height, pixels of
// the record) at its top-left corner. 1; 0 out of memory or a failed paste,
// the page then unchanged.
int restore_stamp_images(OcrBitImage* page, const StampList* list);

// Frees the images and the array; both fields become 0.
void free_stamp_images(StampList* list);

// Number of the node's blocks of kind 1 (tables).
int count_table_blocks(const DocNode* node);
