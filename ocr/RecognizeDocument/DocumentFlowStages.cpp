/*
 * Answers every logical-structure tagging request with kDocumentFlowNotSupported, ignoring all
 * arguments.
 */
#include "ocr/RecognizeDocument/DocumentFlowStages.h"

uint32_t recognize_logical_structure_run(void*, void*, uint32_t, void*, void*, void*) {
    return kDocumentFlowNotSupported;
}
