// The records of the result search and the text evaluation.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

// The caller's search request: its buffer, and the buffer's capacity on
// entry / the length delivered on return.
struct OcrSearchRequest {
    char* buffer;
    uint16_t length;
};

// One line's rating by the line evaluator.
struct OcrLineRating {
    int16_t x1, y1, x2, y2;
    int32_t values[3];
    void* detail;
};

// The ratings of yobl_ocr_eval_text (caller-owned record).
struct OcrTextEvaluation {
    uint16_t x1;  // region x1 & ~7
    uint16_t y1;
    uint16_t x2;  // region x2 - (x1 & 7)
    uint16_t y2;
    uint8_t direction;  // 1 horizontal, 2 vertical
    int32_t line_count;
    OcrLineRating* lines;
};
