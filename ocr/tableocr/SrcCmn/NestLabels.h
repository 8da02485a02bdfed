// The nesting analysis of a labelled page: which components lie inside the
// bounding box of which others, and for a container what its box holds
// besides its own pixels (the components inside it, the pieces of it that
// reach into their boxes, references to labels already described). All work
// is done on a padded copy of the page with one white row above.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"

#include <cstdint>

// The caller's buffers of the analysis.
inline constexpr int kLblMapEntries = 65536;
inline constexpr int kLblRowEntries = 65536;
inline constexpr int kLblWorkBoxes = 1048576;
inline constexpr int kLblRegionEntries = 20000;

// The sort index and area arrays (count + 1 int32 each), set by the caller
// before lbl_label; one analysis at a time per process.
extern int32_t* g_lblSortIndex;
extern int32_t* g_lblArea;

// Analyses the page's labels (entries 1..count of *labels): one LblInfo and
// LblOverlap per label, the isolated labels in LblSolo, the containers in
// LblNest with their region lists (in ascending order of box area). The
// overlap and region lists are allocated for the caller. 0, or 20 on any
// failure (the outputs are then not to be used).
int lbl_label(const uint8_t* image, void* unused, int32_t* mapBuf, int32_t* rowBuf, void* work, int width, int height,
              int count, LblRect** labels, LblRect** workBoxes, LblInfo* info, LblOverlap* overlap, LblSolo* solo,
              LblNest* nest, LblRegion* regionWork, int32_t* crossBuf, int32_t* insideBuf, int* soloCount,
              int* nestCount);
// Sorts g_lblSortIndex[lo..hi] by g_lblArea ascending (a fixed partition, so
// that equal areas come out in a fixed order).
void lbl_sort_by_area(int lo, int hi);
void lbl_shift_labels_y(LblRect* boxes, int count, int delta);
void lbl_shift_results_y(LblInfo* info, int count, LblSolo* solo, int soloCount, LblNest* nest, int nestCount,
                         int delta);
// 0 outside the box, 32 strictly inside, 2 on a corner, 8 on an edge.
int lbl_point_in_box(int x1, int y1, int x2, int y2, int x, int y);
// One bit a column of the box where the map holds value, rows padded to bytes.
void lbl_pack_label_bits(const int32_t* map, int stride, const LblRect& box, int value, uint8_t* out);
// count * 16 + 12 for every region entry of the lists (each up to and
// including the first whose x1 is 0).
int lbl_nest_bytes(const LblNest* nest, int count);
// Labels a box of a page copied into buf (the box shifted to the second
// byte of each row, a white row above and below), its map into map, boxes
// shifted back. The count, or -1.
int lbl_label_box_shifted(const uint8_t* page, int width, uint8_t* buf, int32_t* map, void* work, int* count,
                          LblRect** boxes, const LblRect& box);
