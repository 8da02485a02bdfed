#include "ocr/RecognizeDocument/DocumentFlowStages.h"

uint32_t recognize_logical_structure_run(void*, void*, uint32_t, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
OCR_EXPORT uint32_t yobl_ocr_recognize_data_area(void*, void*, void*, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
uint32_t recognize_data_area2(void*, void*, void*, void*, void*, const void*) { return kDocumentFlowNotSupported; }
