// The table and figure driver of a region and its export.
#pragma once

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

// Finds the tables and figures of the region into the caller's result
// (cleared first; boxes in page coordinates, clamped into the region). A
// cancel seen by the callback sets *cancelled and returns 0 with an empty
// result. The table extraction appends its working images to table_list
// (a TableResultList, or null). 0; 0x10001; 0x2xxxx argument and labelling
// failures (0x20008: nothing to label); 0x4xxxx failures of the table and
// figure search (the table extraction's too).
uint32_t ocr_tablefigure_regions(OcrBitImage image, OcrCancelFn cancel, int limit, int* cancelled,
                                 OcrLayoutResult* result, void* table_list);

// The driver with no cancel callback and the limit 50; when tables were
// found, the table-region record at result->table (0x20001, nothing left,
// when it cannot be made).
OCR_EXPORT uint32_t yobl_ocr_tablefigure(OcrBitImage image, OcrLayoutResult* result);
