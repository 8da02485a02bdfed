// The export of Tz4ERSDW: eraseShadow, ordinal 2.
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"

#define TZ4ERSDW_API extern "C" __attribute__((visibility("default")))

TZ4ERSDW_API int32_t eraseShadow(Tz4ImageInfo* image, int32_t edgeType, int32_t position) {
    return ersdw::EraseShadow(image, edgeType, position);
}

// Callers may bind by number instead of name, as the bench does with MAKEINTRESOURCEA(2), so the
// ordinal must stay 2.
KORVANE_MODULE_ORDINALS({2, "eraseShadow"});
