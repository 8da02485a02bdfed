// The carrier-sheet engine's two entries as this build carries them: the
// detection finds no carrier sheet on any page (so pages go on to the crop
// units unchanged), and the rebuild of a page is refused as a failure,
// without touching its arguments.
#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>

#define CARRIERIP_API extern "C" __attribute__((visibility("default")))

namespace {

// Any result other than 1 (a carrier sheet) and -1002 (no memory).
constexpr int32_t kNoCarrierSheet = 0;
// Any result other than 0 (success) and -1002.
constexpr int32_t kNotProcessed = -1;

}  // namespace

CARRIERIP_API int32_t tz4unite_isCarrierSheet2New(const Tz4ImageInfo*, int32_t*, int32_t*, const int32_t*, int32_t,
                                                  int32_t) {
    return kNoCarrierSheet;
}

CARRIERIP_API int32_t tz4unite_processCarrierSheetImageNew_StructureMode(Tz4ImageInfo*, void**, int32_t*,
                                                                         Tz4ImageInfo, Tz4ImageInfo, int32_t, int32_t,
                                                                         int32_t, int32_t, int32_t*,
                                                                         const uint32_t* const*, int32_t*) {
    return kNotProcessed;
}
