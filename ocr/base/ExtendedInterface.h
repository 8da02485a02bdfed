// The extended interface: the grey recogniser's start and end, and the
// versioned forwarders of the logical-structure and data-area calls, which
// take a parameter record naming its generation.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

// The versioned parameter record: version 1 uses the first-generation
// parameters, version 2 the second-generation ones.
struct OcrExtendedParams {
    uint32_t version;
    uint32_t reserved;
    void* firstGeneration;
    void* secondGeneration;
};

// The grey recogniser's start-up status for the five words.
OCR_EXPORT uint32_t yobl_ocr_init_ex(void* w0, void* w1, void* w2, void* w3, void* w4);
// Ends the grey recogniser: 0.
OCR_EXPORT uint32_t yobl_ocr_end_ex();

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
