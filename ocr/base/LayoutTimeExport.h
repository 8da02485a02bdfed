// The stage times of the last layout-structure recognition, for debugging.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

// Copies the nine stage durations (milliseconds) of the last layout-structure
// recognition into the 36 bytes at times when it is not null; 0.
OCR_EXPORT uint32_t yobl_ocr_debug_get_layout_structure_process_time(uint32_t* times);
