#include "ocr/kkcall/Segment4Result.h"

#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/OcrStatus.h"

uint32_t segment4_release(Segment4Result* result) {
    free_segment4_result(result);
    return kOcrOk;
}

void free_segment4_result(Segment4Result* result) {
    if (!result) return;
    segment4_free_blocks(result->blocks, result->block_count);
    *result = Segment4Result{};
}

uint32_t segment4_run(OcrBitImage, uint32_t, int32_t, int32_t, Segment4Result* result, int32_t) {
    if (result) *result = Segment4Result{};
    return kOcrCatLayout | kOcrNotSupported;
}

uint32_t segment4_emf_run(OcrBitImage, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                          Segment4Result* result) {
    if (result) *result = Segment4Result{};
    return kOcrCatLayout | kOcrNotSupported;
}
