/*
 * Counts the dark pixels of a grey image and calls it blank when they are rare enough.
 */
#include "platform/outside/TZ4JDGWP/TZ4JDGWP.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"

#include <cstddef>

KORVANE_MODULE_ORDINALS({kTz4jdgwpOrdinalJudge, "Tz4jdgwpJudge"});

TZ4JDGWP_API int32_t Tz4jdgwpJudge(const Tz4ImageInfo* grey, int32_t*, int32_t*, int32_t*) {
    if (!grey || !grey->data || grey->bitsPerPixel != 8 || grey->width <= 0 || grey->height <= 0) return -1001;
    int64_t dark = 0;
    for (int32_t y = 0; y < grey->height; ++y) {
        const uint8_t* row = grey->data + static_cast<ptrdiff_t>(y) * grey->stride;
        for (int32_t x = 0; x < grey->width; ++x) dark += row[x] < 128;
    }
    const int64_t area = static_cast<int64_t>(grey->width) * grey->height;
    // Integer form of the share test: at 1000 x 1000 pixels, 999 dark ones give 1 and 1000 give 0.
    return dark * 1000 < area ? 1 : 0;
}
