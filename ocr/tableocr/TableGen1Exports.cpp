// The exports of the first-generation table extraction besides TableMain1 and
// FreeHYOUALL (gen1/FirstGenEntry.cpp): the three debug hooks and
// newlb_xy2_api, the label-map labeller for the OCR engine. They are bound by
// name.
#include "ocr/tableocr/SrcCmn/BlockLabel.h"

#include <cstdint>

#define TABLEOCR_EXPORT extern "C" __attribute__((visibility("default")))

TABLEOCR_EXPORT void Tableocr_debug_init() {}
TABLEOCR_EXPORT void Tableocr_debug_end() {}
TABLEOCR_EXPORT void Tableocr_debug_set(int32_t) {}

TABLEOCR_EXPORT int32_t newlb_xy2_api(const uint8_t* image, int32_t* map, int32_t* work, int32_t width, int32_t x1,
                                      int32_t y1, int32_t x2, int32_t y2, int32_t* count, LblRect** labels) {
    return newlb3_xy2(image, map, work, width, x1, y1, x2, y2, count, labels);
}
