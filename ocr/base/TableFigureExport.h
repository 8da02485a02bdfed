// The table and figure driver of a region and its export.
#pragma once

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct LabelRect;

// The labelled window of an area: the area's bytes of the page (a copy with
// the exclusion boxes erased when it has any), its components, and the
// labeller's bands; released with the record.
struct OcrAreaLabels {
    OcrImageWindow window{};
    const uint8_t* pixels = nullptr;
    uint8_t* copy = nullptr;
    LabelRect* labels = nullptr;
    int32_t* bands = nullptr;
    int32_t count = 0;
    OcrAreaLabels() = default;
    OcrAreaLabels(const OcrAreaLabels&) = delete;
    OcrAreaLabels& operator=(const OcrAreaLabels&) = delete;
    ~OcrAreaLabels();
};

// Labels the area of the image words (its exclusion boxes erased in a copy)
// into *out. 0; -1 when the copy cannot be made; or the labeller's codes
// (1 no memory, 8 no component).
int label_area(const OcrBitImage& image, OcrAreaLabels* out);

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
