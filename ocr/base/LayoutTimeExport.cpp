/*
 * Hands out a copy of the recogniser's time record, so the caller's numbers stay fixed afterwards.
 */
#include "ocr/base/LayoutTimeExport.h"

#include "ocr/RecognizeDocument/NodeRecognition.h"

#include <cstring>

OCR_EXPORT uint32_t yobl_ocr_debug_get_layout_structure_process_time(uint32_t* times) {
    if (times) std::memcpy(times, &layout_process_time(), sizeof(LayoutProcessTime));
    return 0;
}
