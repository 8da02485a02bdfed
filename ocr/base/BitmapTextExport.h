// Text recognition of a page given as a packed 1-bit DIB.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

// The page record (its first word its own size; that many bytes are read,
// at most the record's size). The DIB is a 40-byte header, two palette
// entries and the rows; the region and boxes are top-down page coordinates.
struct OcrDibPage {
    uint32_t size;
    const uint8_t* dib;
    uint16_t resolution;
    uint32_t region_start;  // x | y << 16
    uint32_t region_end;    // x | y << 16, inclusive
    const OcrBox* exclusions;
    uint16_t exclusion_count;
};

// The request record (first word its own size, as above).
struct OcrDibTextRequest {
    uint32_t size;
    uint8_t mode;
    uint32_t category;
    uint8_t language;
    OcrProgressFn callback;
    int32_t width_hint;
    int32_t height_hint;
};

// 0x20002 for a null pointer, 0x20008 for a DIB that is not an
// uncompressed bilevel one, 0x10001 out of memory, else the text driver's
// status (a kind-1 pending result on success).
OCR_EXPORT uint32_t yobl_ocr_text2(const OcrDibPage* page, const OcrDibTextRequest* request, OcrTextCounts* counts);
