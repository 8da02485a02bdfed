// The search text hand-over of lattice mode, the release exports of layout
// results and the text-evaluation export.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct OcrLayoutResult;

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

// Export: yobl_ocr_result, then the search text cut at whole lines into the
// request. 0, or the fetch's status; 0x10001 without thread state.
OCR_EXPORT uint32_t yobl_ocr_result_search(OcrResultSet* set, OcrSearchRequest* request);
// Export: the search text's length (0 without one).
OCR_EXPORT uint32_t yobl_ocr_get_searchword_size();
// Export: releases a layout result; 0.
OCR_EXPORT uint32_t yobl_ocr_free_segment_result(OcrLayoutResult* result);
// Releases a result of the nested (segment4) segmentation: the status of its
// release (0 for a null result).
struct Segment4Result;
OCR_EXPORT uint32_t yobl_ocr_free_segment4_result(Segment4Result* result);
// Export: the lines of a region rated by the line evaluator into the record;
// status as the text driver's (0x30008 for a blank region).
OCR_EXPORT uint32_t yobl_ocr_eval_text(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t ignored,
                                       OcrProgressFn callback, OcrTextEvaluation* evaluation);
