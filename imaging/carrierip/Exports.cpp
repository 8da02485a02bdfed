// The exports of the carrier-sheet engine and its load-time set-up.
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageDrivers.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/include/Tz4ImageInfo.h"
#include "platform/base/Paths.h"

#include <cstdint>

// Gives callers the engine's C entry points and runs its set-up when the library is loaded. Every
// export hands its arguments to an internal function and returns that function's result unchanged.
// The shorter forms differ from the longer ones only in passing null or 0 for what their callers
// cannot supply.
#define CARRIERIP_API extern "C" __attribute__((visibility("default")))

// Image records cross this boundary by value, so a size change would shift the arguments that
// follow. Only the size is compared: a reordering of fields has to be matched by hand.
static_assert(sizeof(UniteImage) == sizeof(Tz4ImageInfo), "the export record keeps the callers' layout");

namespace {

// A constructor function runs while the library is being loaded, so the engine's folder and
// detection settings are in place before a caller can reach an export.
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

// The by-value records become references inside, so the processing works on this call's copies of
// them, while their bits still point at the caller's pixels.
CARRIERIP_API int32_t tz4unite_processCarrierSheetImageNew_StructureMode(UniteImage* page, void** handle,
                                                                         int32_t* kind, UniteImage front,
                                                                         UniteImage back, int32_t side, int32_t join,
                                                                         int32_t reserved, int32_t optionFlags,
                                                                         const JobOverride* job,
                                                                         ToneParam* const* tones,
                                                                         UniteResult* result) {
    return processCarrierSheetImage(page, handle, kind, front, back, side, join, reserved, optionFlags, job, tones,
                                    result);
}

// With a null job, PROC comes from the job file; with null tones, the tone range check is skipped.
CARRIERIP_API int32_t tz4unite_processCarrierSheetImageNew(UniteImage* page, void** handle, int32_t* kind,
                                                           UniteImage front, UniteImage back, int32_t side,
                                                           int32_t join, int32_t reserved, int32_t optionFlags) {
    return processCarrierSheetImage(page, handle, kind, front, back, side, join, reserved, optionFlags, nullptr,
                                    nullptr, nullptr);
}

// Flags of 0 leave both options off: A6 as postcard and B4 as a double-size candidate.
CARRIERIP_API int32_t tz4unite_processCarrierSheetImage(UniteImage* page, void** handle, int32_t* kind,
                                                        UniteImage front, UniteImage back, int32_t side, int32_t join,
                                                        int32_t reserved) {
    return tz4unite_processCarrierSheetImageNew(page, handle, kind, front, back, side, join, reserved, 0);
}

// The two unnamed parameters only hold their places in the argument list; nothing is written
// through the pointer.
CARRIERIP_API int32_t tz4unite_processCarrierSheetImage2(UniteImage* page, void** handle, int32_t, UniteImage front,
                                                         UniteImage back, int32_t side, int32_t twoSided, int32_t,
                                                         const SheetArea* area, int32_t gamma10, int32_t* noContent) {
    return processCarrierSheetImage2(page, handle, front, back, side, twoSided, area, gamma10, noContent);
}
