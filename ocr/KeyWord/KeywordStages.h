// The keyword, verification and data-extraction stages the engine's
// exports enter. Their full forms are not in this build yet: each answers
// "not supported" (14), sets a document it would make to null, and does no
// work; the exports pass that status on unchanged.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentStructure;

inline constexpr uint32_t kKeywordStageNotSupported = 14;

uint32_t extract_keyword_run(void* w0, void* w1, void* w2);
uint32_t ext_extract_keyword_run(const void* page, const void* options, DocumentStructure** doc);
// Verification and word evaluation: the first generation as exports of
// their own, the second generation with the second-generation parameters.
OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void* w0, void* w1, void* w2, void* params, void* w4, void* w5, void* w6);
uint32_t verify_data_area2(void* w0, void* w1, void* w2, void* params, void* w4, void* w5, void* w6);
OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void* w0, void* w1, void* w2, void* params, void* w4, void* w5);
uint32_t extract_word_evaluate2(void* w0, void* w1, void* w2, void* params, void* w4, void* w5);
uint32_t extract_data_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
uint32_t recog_extract_data_run(void* w0, void* w1, void* w2);
uint32_t extract_item_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
uint32_t recog_extract_item_run(void* w0, void* w1, void* w2);
