// Label-table and window-frame utilities shared by the table-frame
// extractions (LabelImage.h), with the names the first generation's steps
// call them by.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelImage.h"

#include <cstdint>

inline void erase_label_boxes(const LblRect* labels, const int* list, int listCount, uint8_t* page, int rowBytes) {
    erase_labels(labels, 0, list, listCount, page, rowBytes);
}
inline void tbl_clear_border(uint8_t* image, int width, int rows) { border_clear_image(image, width, rows); }
