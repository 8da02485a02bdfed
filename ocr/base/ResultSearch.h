// The search text hand-over of lattice mode, the release exports of layout
// results and the text-evaluation export.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/SearchRecords.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct OcrLayoutResult;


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
