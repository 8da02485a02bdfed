// Reading the unit parameters of the plug-in (OnxipParamIds.h names them)
// and the pipeline values its units read.
#pragma once

#include "pipeline/include/OnxipParamIds.h"
#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace onxdc {

// The log level of algorithm detail lines.
inline constexpr uint32_t kLogDetail = 0x40;

// Crop kinds (ONXIP_PARAM_CROP_FLAGS bits 0-1).
inline constexpr int32_t kCropKindMask = 3;
inline constexpr int32_t kCropKindFixedWindow = 1;

// The value word of a numeric unit parameter for the stream and side of the
// call; 0 when it cannot be read.
int32_t ReadUnitParam(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext);

// Length of the model text buffer: the 36-byte text of the model record and
// its terminating zero.
inline constexpr uint32_t kModelTextSize = 37;
// The scanner model text; empty when the pipeline holds none.
void ReadModelText(uint32_t pl, const OnxipIpunitExtInfo* ext, char (&text)[kModelTextSize]);

// Device parameter index (1-6) of a model, in 1/100 mm for the offsets.
int32_t ReadDevParam(const char* model, int32_t index);

// A page's 32-bit parameter; 0 when unset or unreadable.
int32_t ReadPageParam(uint32_t page, uint32_t id);

// The stream index of a call (0 for a null ext-info).
uint32_t StreamOf(const OnxipIpunitExtInfo* ext);

}  // namespace onxdc
