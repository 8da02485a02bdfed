#include "ocr/kkcall/Segment4Result.h"

#include "ocr/base/OcrStatus.h"

uint32_t segment4_release(Segment4Result* result) {
    if (!result) return kOcrOk;
    return kOcrCatLayout | kOcrNotSupported;
}
