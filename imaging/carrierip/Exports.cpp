// The exports of the carrier-sheet engine and its load-time set-up.
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/include/Tz4ImageInfo.h"
#include "platform/base/Paths.h"

#include <cstdint>

#define CARRIERIP_API extern "C" __attribute__((visibility("default")))

static_assert(sizeof(UniteImage) == sizeof(Tz4ImageInfo), "the export record keeps the callers' layout");

namespace {

// Any result other than 0 (success) and -1002: rebuilding a page is not
// available in this engine yet.
constexpr int32_t kNotProcessed = -1;

[[gnu::constructor]] void AttachEngine() { EngineAttach(plat::ThisModulePath()); }

}  // namespace

CARRIERIP_API int32_t tz4unite_isCarrierSheet(const UniteImage* image, int32_t* proc, int32_t* size) {
    return isCarrierSheetNew(image, proc, size, nullptr);
}

CARRIERIP_API int32_t tz4unite_isCarrierSheetNew(const UniteImage* image, int32_t* proc, int32_t* size,
                                                 const JobOverride* job) {
    return isCarrierSheetNew(image, proc, size, job);
}

CARRIERIP_API int32_t tz4unite_isCarrierSheet2(const UniteImage* image, int32_t* proc, int32_t* size,
                                               const SheetArea* area, int32_t gamma10) {
    return isCarrierSheet2New(image, proc, size, area, gamma10, nullptr);
}

CARRIERIP_API int32_t tz4unite_isCarrierSheet2New(const UniteImage* image, int32_t* proc, int32_t* size,
                                                  const SheetArea* area, int32_t gamma10, const JobOverride* job) {
    return isCarrierSheet2New(image, proc, size, area, gamma10, job);
}

CARRIERIP_API int32_t tz4unite_processCarrierSheetImageNew_StructureMode(Tz4ImageInfo*, void**, int32_t*,
                                                                         Tz4ImageInfo, Tz4ImageInfo, int32_t, int32_t,
                                                                         int32_t, int32_t, int32_t*,
                                                                         const uint32_t* const*, int32_t*) {
    return kNotProcessed;
}
