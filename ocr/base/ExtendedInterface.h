// The extended interface: the grey recogniser's start and end, and the
// versioned forwarders of the logical-structure and data-area calls, which
// take a parameter record naming its generation.
#pragma once

#include "ocr/GrayText/GrayTextStages.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>


struct OcrCharResult;

// The character image of yobl_ocr_char_ex: a 1-bit page and the window of
// the character on it.
struct OcrCharImage {
    uint16_t reserved;
    uint16_t row_bytes;
    uint16_t rows;
    uint16_t spare;
    const uint8_t* pixels;
    uint16_t x, y;            // the window's origin
    uint16_t last_x, last_y;  // width - 1 and height - 1 of the window
};
// The grey image of a character: a packed DIB and the character box in it
// (box start and end, x | y << 16); the recogniser rewrites the box.
using OcrGrayImageRecord = GreySourceRecord;
// The grey character request: the recogniser's four range words (the
// category word second), the grey image and its scale.
struct OcrGrayCharRequest {
    uint32_t range_words[4];
    OcrGrayImageRecord* gray;
    uint16_t scale;
};

// Binds the grey classifier with the first three words: 0, 0x10016 or
// 0x10017 when its libraries are missing, 0x10000 when it is not ready.
OCR_EXPORT uint32_t yobl_ocr_init_ex(void* w0, void* w1, void* w2, void* w3, void* w4);
// Ends the grey recogniser: 0.
OCR_EXPORT uint32_t yobl_ocr_end_ex();

// Re-ranks the candidates of one character with its grey image: the grey
// classifier's status (0, or 8 when it failed or is not bound; then the
// candidates stay), with both boxes set to the character box and the
// confidence 999. 0x10001 without a work record, 0x20002 for a null
// argument, 0x10000 when the grey window cannot be cut (the result left as
// it was).
OCR_EXPORT uint32_t yobl_ocr_char_ex(const OcrCharImage* image, const OcrGrayCharRequest* request,
                                     OcrCharResult* result);

// Each forwarder returns its target's status, or 0 doing nothing when the
// record is neither version 1 with first-generation parameters nor version
// 2 with second-generation ones.
OCR_EXPORT uint32_t yobl_ocr_extended_recognize_logical_tree(void* doc, void* page, void* layout, void** trees,
                                                              int32_t* count, const OcrExtendedParams* params);
// Version 1 is not offered: 0x10000.
OCR_EXPORT uint32_t yobl_ocr_extended_partial_recognize_logical_tree(void* doc, void* page, void* layout, void* tree,
                                                                      const OcrExtendedParams* params);
OCR_EXPORT uint32_t yobl_ocr_extended_recognize_data_area(void* w0, void* w1, void* w2, void* w3, void* w4,
                                                           const OcrExtendedParams* params);
OCR_EXPORT uint32_t yobl_ocr_extended_verify_data_area(void* w0, void* w1, void* w2, const OcrExtendedParams* params,
                                                        void* w4, void* w5, void* w6);
OCR_EXPORT uint32_t yobl_ocr_extended_extract_word_evaluate(void* w0, void* w1, void* w2,
                                                             const OcrExtendedParams* params, void* w4, void* w5);

// The data and item extraction, their words passed on unchanged.
OCR_EXPORT uint32_t yobl_ocr_extract_data(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
OCR_EXPORT uint32_t yobl_ocr_recog_extract_data(void* w0, void* w1, void* w2);
OCR_EXPORT uint32_t yobl_ocr_extract_item(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
OCR_EXPORT uint32_t yobl_ocr_recog_extract_item(void* w0, void* w1, void* w2);
