// The exports of the first-generation table extraction: TableMain1 with its
// result release FreeHYOUALL (TableMain, the engine's entry, forwards to
// TableMain1 from the library's settings file), the three debug hooks, and
// newlb_xy2_api, the label-map labeller for the OCR engine. They are bound by
// name.
#include "ocr/tableocr/FirstGeneration.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/gen1/TableDriver.h"

#include <cstdint>

#define TABLEOCR_EXPORT extern "C" __attribute__((visibility("default")))

TABLEOCR_EXPORT int32_t TableMain1(const uint8_t* reference, uint8_t* working, int32_t width, int32_t height,
                                   int32_t w5, int32_t resolution, HyouResultSet* result, int32_t keepEmpty,
                                   const void* greyHeader, const void* greyPixels, const void* w11, int32_t w12,
                                   int32_t w13, int32_t w14, int32_t method, int32_t mode) {
    return table_main1(TableMainArgs{reference, working, width, height, w5, resolution, result, keepEmpty, greyHeader,
                                     static_cast<const uint8_t*>(greyPixels), w11, w12, w13, w14, method, mode});
}

TABLEOCR_EXPORT void FreeHYOUALL(HyouResultSet result) { free_hyou_all(result); }

TABLEOCR_EXPORT void Tableocr_debug_init() {}
TABLEOCR_EXPORT void Tableocr_debug_end() {}
TABLEOCR_EXPORT void Tableocr_debug_set(int32_t) {}

TABLEOCR_EXPORT int32_t newlb_xy2_api(const uint8_t* image, int32_t* map, int32_t* work, int32_t width, int32_t x1,
                                      int32_t y1, int32_t x2, int32_t y2, int32_t* count, LblRect** labels) {
    return newlb3_xy2(image, map, work, width, x1, y1, x2, y2, count, labels);
}
