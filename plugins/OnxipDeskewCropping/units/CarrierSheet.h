// The unit "Carrier-Sheet" (ip code 0x002, order 0x11000): pages scanned in
// a carrier sheet are detected, joined or cropped by the carrier-sheet
// engine carrierip.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace CarrierSheet {

// The carrier-sheet job record of parameter CarrierSheetJob (size word,
// mode, clipping length and width, the job callback, 16 reserved bytes) on
// this platform.
struct CarrierSheetJob {
    uint32_t size;
    uint32_t mode;
    uint32_t clipLength;
    uint32_t clipWidth;
    int32_t (*callback)(uint32_t pl, uint32_t page);
    uint8_t reserved[16];
};

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace CarrierSheet

namespace onxdc::SysDep {

// Unloads the carrier-sheet engine when it is loaded (its entry points
// cleared, the library freed and forgotten). Returns 0.
int32_t UnloadLib();

}  // namespace onxdc::SysDep
