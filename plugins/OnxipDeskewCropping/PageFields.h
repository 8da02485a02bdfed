// The fields of the pipeline's page record that the units of this plug-in
// read and write, under the names the units give them.
#pragma once

#include "pipeline/include/OnxipRecords.h"

namespace onxdc {

// Crop state (byte 64).
inline constexpr uint8_t kCropToDo = 1;
inline constexpr uint8_t kCropDone = 2;
inline constexpr uint8_t kCropFailed = 3;

// State flags (u32 at byte 88).
inline constexpr uint32_t kStateStreakNoiseDone = 0x1;
inline constexpr uint32_t kStateTornEdgesFilled = 0x2;
inline constexpr uint32_t kStatePartnerMissing = 0x4;
// The duplex unit parked the page once to wait for its back page.
inline constexpr uint32_t kStateWaitedForBack = 0x8;

// Source (byte 61): 2 the flatbed, chosen by automatic medium sensing.
inline constexpr uint8_t kSourceFlatbed = 2;
// Background (byte 62): the backing colour.
inline constexpr uint8_t kBackgroundBlack = 1;
inline constexpr uint8_t kBackgroundWhite = 2;

// Writable and read-only views of the fields.
#define ONXDC_PAGE_FIELD(Type, Name, member)                               \
    inline Type& Name(OnxipPageInfo& p) { return p.member; }               \
    inline Type Name(const OnxipPageInfo& p) { return p.member; }
ONXDC_PAGE_FIELD(uint8_t, PageSide, side)                  // byte 60: 0 front, 1 back
ONXDC_PAGE_FIELD(uint8_t, PageSource, bytes61[0])          // byte 61
ONXDC_PAGE_FIELD(uint8_t, PageBackground, bytes61[1])      // byte 62
ONXDC_PAGE_FIELD(uint8_t, PageCarrierState, splitKind)     // byte 63
ONXDC_PAGE_FIELD(uint8_t, PageCropState, bytes64[0])       // byte 64
ONXDC_PAGE_FIELD(uint8_t, PageRqmxState, bytes64[1])       // byte 65
ONXDC_PAGE_FIELD(uint32_t, PageStateFlags, word88)         // byte 88
ONXDC_PAGE_FIELD(uint32_t, PagePartner, pipelineWord96)    // byte 96
ONXDC_PAGE_FIELD(uint32_t, PageOrderReached, word136)      // byte 136
#undef ONXDC_PAGE_FIELD

// Page parameters (1/100 mm), set by the data source or written here.
inline constexpr uint32_t ONXIP_PAGE_PARAM_STREAK_NOISE_COUNT = 0x383;
inline constexpr uint32_t ONXIP_PAGE_PARAM_WIDTH = 0x483;
inline constexpr uint32_t ONXIP_PAGE_PARAM_LENGTH = 0x583;
inline constexpr uint32_t ONXIP_PAGE_PARAM_CONTENTS_DESKEW_DONE = 0x683;
inline constexpr uint32_t ONXIP_PAGE_PARAM_AREA_LEFT = 0xD83;
inline constexpr uint32_t ONXIP_PAGE_PARAM_AREA_TOP = 0xE83;
inline constexpr uint32_t ONXIP_PAGE_PARAM_CROP_OVER_UNDER = 0x1283;

}  // namespace onxdc
