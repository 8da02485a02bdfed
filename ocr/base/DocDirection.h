// The quarter-turn orientation of a 1-bit page, decided by votes of a few
// body-text windows recognised in all four rotations.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// 0 with *direction set (0 upright, 1 content turned 90 degrees clockwise,
// 2 turned 180, 3 turned 90 counter-clockwise); 0x2xxxx for bad image
// words; 1 when memory runs out; 0x30000 when a window cannot be cropped;
// a failing segmentation, table/figure or fetch status unchanged; the
// recognition's status when windows were found but none could be read.
OCR_EXPORT uint32_t yobl_ocr_doc_direction(OcrBitImage image, uint32_t* direction);

// The rotation (0-3, clockwise quarter turns of the window) whose
// recognition costs least; -1 when no rotation could be recognised, with
// the last recognition failure's status in *failure when it is given.
int doc_direction_best_rotation(const uint8_t* bits, int row_bytes, int rows, uint32_t* failure = nullptr);
