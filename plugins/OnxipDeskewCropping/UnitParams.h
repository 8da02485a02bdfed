// The unit parameters of the plug-in and the pipeline values its units read.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace onxdc {

// The log level of algorithm detail lines.
inline constexpr uint32_t kLogDetail = 0x40;

// Parameter ids (ip code << 12 | index).
inline constexpr uint32_t kParamRemoveStreakNoise = 0x21001;
inline constexpr uint32_t kParamCropMode = 0x2001;             // 0 off, 1 crop, 2 crop with tab detection
inline constexpr uint32_t kParamCropErrorReport = 0x2002;      // 2 reports engine errors
inline constexpr uint32_t kParamCropFlags = 0x2003;            // bits 0-1 crop kind, bit 2 inner rectangle
inline constexpr uint32_t kParamOverUnderCropLength = 0x2004;  // 1/100 mm
inline constexpr uint32_t kParamDuplexCropSides = 0x2005;
inline constexpr uint32_t kParamTornEdgeFill = 0x2006;
inline constexpr uint32_t kParamTornEdgeFillMode = 0x2007;
inline constexpr uint32_t kParamCropEngine = 0x2008;           // 1 GorbCrop, 0 the advanced engine
inline constexpr uint32_t kParamCarrierSheetMode = 0x2015;
inline constexpr uint32_t kParamCarrierSheetJob = 0x2016;
inline constexpr uint32_t kParamRQMXCheck = 0x3001;
inline constexpr uint32_t kParamRQMXAction = 0x3002;
inline constexpr uint32_t kParamPunchHoleRemove = 0x14001;
inline constexpr uint32_t kParamPunchHoleOutputKindsOnly = 0x14002;
inline constexpr uint32_t kParamContentsDeskew = 0x23001;
// The scanner model name, a pipeline-level value (a 40-byte record).
inline constexpr uint32_t kParamModelName = 0xFFF001;

// Crop kinds (CropFlags bits 0-1).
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
