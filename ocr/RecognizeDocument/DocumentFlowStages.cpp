#include "ocr/RecognizeDocument/DocumentFlowStages.h"

namespace {

uint32_t NoDocument(DocumentStructure** doc) {
    if (doc) *doc = nullptr;
    return kDocumentFlowNotSupported;
}

}  // namespace

uint32_t recognize_logical_structure_run(void*, void*, uint32_t, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
uint32_t segment_color_recognition_run(const void*, const uint32_t*, DocumentStructure** doc) {
    return NoDocument(doc);
}
OCR_EXPORT uint32_t yobl_ocr_recognize_data_area(void*, void*, void*, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
uint32_t recognize_data_area2(void*, void*, void*, void*, void*, const void*) { return kDocumentFlowNotSupported; }
