#include "ocr/KeyWord/KeywordStages.h"

uint32_t extract_keyword_run(void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t ext_extract_keyword_run(const void*, const void*, DocumentStructure** doc) {
    if (doc) *doc = nullptr;
    return kKeywordStageNotSupported;
}
OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void*, void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t verify_data_area2(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t extract_word_evaluate2(void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t extract_data_run(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t recog_extract_data_run(void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t extract_item_run(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t recog_extract_item_run(void*, void*, void*) { return kKeywordStageNotSupported; }
