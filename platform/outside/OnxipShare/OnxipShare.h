// OnxipShare: the family's image library beside the pipeline core. This
// header holds the JPEG functions of the platform JPEG layer (platform/ijl)
// under their plain names and the rotate-flags setter; the image primitives
// are declared in ImagePrimitives.h.
//
// ijlInit, ijlFree, ijlRead, ijlWrite: as plat::ijlInit ... (Ijl.h), with
//   the same properties record, read and write modes and results. The pipeline
//   core reaches ijlInit, ijlFree and ijlRead by the ordinals 2, 3 and 4; the
//   source takes ijlInit, ijlWrite and ijlFree by name.
// OnxipShareSetRotateFlags (ordinal 115): stores the flags and returns 0.
//   This form gives the flags no effect on its functions: none of them
//   rotates images.
#pragma once

#include "platform/ijl/Ijl.h"

#include <cstdint>

#define ONXIPSHARE_API extern "C" __attribute__((visibility("default")))

ONXIPSHARE_API int32_t ijlInit(plat::JPEG_CORE_PROPERTIES* props);
ONXIPSHARE_API int32_t ijlFree(plat::JPEG_CORE_PROPERTIES* props);
ONXIPSHARE_API int32_t ijlRead(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype);
ONXIPSHARE_API int32_t ijlWrite(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype);
ONXIPSHARE_API int32_t OnxipShareSetRotateFlags(uint32_t flags);

// Ordinals of the exports.
inline constexpr uint16_t kOnxipShareOrdinalIjlInit = 2;
inline constexpr uint16_t kOnxipShareOrdinalIjlFree = 3;
inline constexpr uint16_t kOnxipShareOrdinalIjlRead = 4;
inline constexpr uint16_t kOnxipShareOrdinalSetRotateFlags = 115;

using PFN_ijlInit = int32_t (*)(plat::JPEG_CORE_PROPERTIES*);
using PFN_ijlFree = int32_t (*)(plat::JPEG_CORE_PROPERTIES*);
using PFN_ijlRead = int32_t (*)(plat::JPEG_CORE_PROPERTIES*, plat::IJLIOTYPE);
using PFN_ijlWrite = int32_t (*)(plat::JPEG_CORE_PROPERTIES*, plat::IJLIOTYPE);
using PFN_OnxipShareSetRotateFlags = int32_t (*)(uint32_t);
