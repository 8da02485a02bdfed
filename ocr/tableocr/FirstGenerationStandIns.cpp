// Stand-ins for the first generation's entry and result release, weak so
// that the first generation's own definitions replace them in the library.
#include "ocr/tableocr/FirstGeneration.h"

#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"

// The first-generation extraction is not in this build: 14 (not supported),
// nothing appended.
extern "C" __attribute__((weak)) int32_t TableMain1(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                                    HyouResultSet*, int32_t, const void*, const void*, const void*,
                                                    int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 14;
}

extern "C" __attribute__((weak)) void FreeHYOUALL(HyouResultSet set) { freeHyouResultSet(&set); }
