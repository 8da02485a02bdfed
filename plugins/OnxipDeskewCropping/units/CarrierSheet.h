// The unit "Carrier-Sheet" (ip code 0x002, order 0x11000): pages scanned in
// a carrier sheet are detected, joined or cropped by the carrier-sheet
// engine carrierip.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace CarrierSheet {

// The carrier-sheet job record of parameter CarrierSheetJob (size word, job
// flags, the custom size, the job callback, 16 reserved bytes) on this
// platform.
struct CarrierSheetJob {
    uint32_t size;
    // Bit 0 a carrier sheet is required; bit 1 always call the callback;
    // bits 8 and 9 the engine's option bits 0 and 1.
    uint32_t jobFlags;
    uint32_t customHeight;  // of size code 100 (the custom size)
    uint32_t customWidth;
    int32_t (*callback)(uint32_t pl, uint32_t page);
    uint8_t reserved[16];
};

// The engine's size code and process kind (0 join, 1 crop) of a mode.
struct CarrierModeRow {
    int32_t mode;
    int32_t sizeCode;
    int32_t proc;
};
// The row of a mode, or null for a mode not in the table.
const CarrierModeRow* FindCarrierMode(int32_t mode);

// Writes the engine's job file: 0, or 1793 when a write failed.
int32_t SetTz4unisetCfg(int32_t proc, int32_t sizeCode, int32_t height, int32_t width);
// Loads the carrier-sheet engine ("CS/carrierip.dll" under the module
// folder) once and builds the job-file path: 0, 55 when it cannot be
// loaded, 60 when an entry is missing.
int32_t LoadEngineCarrierSheet();

// The job file's path ("" until the engine is loaded).
const char* JobFilePath();

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace CarrierSheet

namespace onxdc::SysDep {

// Unloads the carrier-sheet engine when it is loaded (its entry points
// cleared, the library freed and forgotten). Returns 0.
int32_t UnloadLib();

}  // namespace onxdc::SysDep
