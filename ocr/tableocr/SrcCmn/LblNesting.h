// The nesting analysis of a labelled page: which labels' boxes meet which,
// and for a label whose box holds others, what its box encloses (the
// components inside it, the pieces of itself seen through their boxes, and
// references to smaller labels already described). Drawing one component
// of the page (sel_copy_label_image) reads the tables made here.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"

#include <cstddef>
#include <cstdint>

// Capacities of the caller's buffers.
inline constexpr size_t kLblMapWords = 65536;        // label map of one small box
inline constexpr size_t kLblRowWords = 65536;        // run rows of the labeller
inline constexpr size_t kLblWorkBoxes = 0x100000;    // the nested labellings' boxes
inline constexpr int kLblWorkBoxLimit = 0x80000;     // offset past which a labelling fails
inline constexpr int kLblRegionCapacity = 20000;     // region entries of one container

// The sort index and area arrays (count + 1 int32 each), set by the caller
// before lbl_label; process-wide, so one analysis runs at a time.
extern int32_t* g_lblSortIndex;
extern int32_t* g_lblSortArea;

// Analyses the labels 1..count of the page (rows of width / 8 bytes, width a
// multiple of 8). Labels are named by their index in the array: info,
// overlap, solo and nest (count + 1 entries each) are filled, the overlap
// lists and the nests' region lists are the caller's to free. work: the
// labellers' work area (kLabelWorkBytes); workBoxes: kLblWorkBoxes records;
// regionWork: kLblRegionCapacity entries; cross and inside: count + 1 int32.
// 0, or 20 on any failure (then the outputs are not to be used).
int lbl_label(const uint8_t* image, const void* unused, int32_t* mapBuf, int32_t* rowBuf, void* work, int width,
              int height, int count, LblRect* labels, LblRect* workBoxes, LblInfo* info, LblOverlap* overlap,
              LblSolo* solo, LblNest* nest, LblRegion* regionWork, int32_t* cross, int32_t* inside, int* soloCount,
              int* nestCount);

// Sorts index[lo..hi] by area ascending with a fixed partition, so that
// equal areas come out in a fixed order.
void lbl_sort_by_area(int lo, int hi);
