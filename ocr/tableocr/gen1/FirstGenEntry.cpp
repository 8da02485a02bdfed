// The first generation's entry TableMain1 and its result release FreeHYOUALL.
// They live in the first generation's archive so that the second generation's
// fallback and the library's exports bind the same definitions.
#include "ocr/tableocr/FirstGeneration.h"
#include "ocr/tableocr/gen1/TableDriver.h"

extern "C" int32_t TableMain1(const uint8_t* reference, uint8_t* working, int32_t width, int32_t height, int32_t w5,
                              int32_t resolution, HyouResultSet* result, int32_t keepEmpty, const void* greyHeader,
                              const void* greyPixels, const void* w11, int32_t w12, int32_t w13, int32_t w14,
                              int32_t method, int32_t mode) {
    return table_main1(TableMainArgs{reference, working, width, height, w5, resolution, result, keepEmpty, greyHeader,
                                     static_cast<const uint8_t*>(greyPixels), w11, w12, w13, w14, method, mode});
}

extern "C" void FreeHYOUALL(HyouResultSet result) { free_hyou_all(result); }
