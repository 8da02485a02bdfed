#include "ocr/RecognizeDocument/DocumentFlowStages.h"

namespace {

uint32_t NoDocument(DocumentStructure** doc) {
    if (doc) *doc = nullptr;
    return kDocumentFlowNotSupported;
}

}  // namespace

uint32_t tag_run(void*, void*, void*, void*, void*) { return kDocumentFlowNotSupported; }
uint32_t recognize_logical_structure_run(void*, void*, uint32_t, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
uint32_t segment_color_recognition_run(const void*, const uint32_t*, DocumentStructure** doc) {
    return NoDocument(doc);
}
