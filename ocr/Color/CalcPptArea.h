// Large landscape areas near 4:3 in a grey page (height / width between 0.7
// and 0.8, at least 320 pixels wide, at most nine tenths of the page each
// way), found among the component boxes of four 1-bit edge images, with the
// lean of their left, right and top sides.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct LabelRect;
struct OcrBox;

// Finds the areas: grey pixels width x height, rows padded to 4 bytes when
// `padded` is 1, else packed. The boxes (groups in the order of their
// edge images) and their three slopes are new arrays the caller hands to
// yobl_ocr_end_CalcPptArea; no box: four nulls and count 0. 0, 1 when
// memory runs out, or the code of the failing step (nothing left allocated).
OCR_EXPORT int32_t yobl_ocr_CalcPptArea(const uint8_t* grey, int32_t width, int32_t height, int32_t padded,
                                        OcrBox** boxes, float** left, float** right, float** top, uint16_t* count);
// Frees the four arrays when count is not 0. Always 0.
OCR_EXPORT int32_t yobl_ocr_end_CalcPptArea(OcrBox* boxes, float* left, float* right, float* top, uint16_t count);

// The 4:3 test of a page width x height over count boxes: the kept boxes,
// whole and in input order, in a new array (null when none). 0, or 1.
int ppt_candidate_boxes(int width, int height, const LabelRect* in, int count, LabelRect** out, int* out_count);

// Scan directions.
enum PptScanDirection { kPptScanForward = 0, kPptScanBackward = 1 };

// From the start pixel along its row (column), over at most `length`
// pixels: the offset of the first pixel of `colour` that follows a pixel of
// the other value, -1 when none does before the scan ends or leaves the row
// (the image). 0, or 9 when the scan would reach outside the buffer.
int scan_row_transition(const uint8_t* image, int stride, int height, int colour, int length, int direction,
                        int column, int row, int* offset);
int scan_column_transition(const uint8_t* image, int stride, int height, int colour, int length, int direction,
                           int column, int row, int* offset);

// The dominant slope of a side from the offsets of its n samples: -0.1 ..
// 0.099 in steps of 0.001, 0 when no slope gathers more than half the
// samples. 0, or 1 when memory runs out.
int hough_side_slope(int n, const int* offsets, float* slope);

// The left, right and top slopes of one box on a 1-bit image (rows of
// `stride` bytes); a slope is stored as soon as it is measured. 0, 9 from a
// scan, or 1 when memory runs out.
int measure_box_sides(const uint8_t* image, int stride, int height, int colour, int x1, int y1, int x2, int y2,
                      float out[3]);
