// Page images as the units read, store and hand them to the GorbCrop
// engine.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

#include <cstdint>

namespace onxdc {

// A page image with no pixel data.
inline constexpr int32_t kNoPixels = 51;

// The stream's image of a kind (the main image: ONXIP_KIND_SOURCE): 0, the
// page-data error, or 51 when it has no pixels.
int32_t ReadPageImage(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image);
int32_t StoreMainImage(uint32_t page, uint32_t stream, OnxipImageInfo* image);

// The engine's record of a page image: colour kind 0 for 1 bit, 1 for 8
// bits, 2 for 24 bits.
gorbcrop::GorbImageInfo ToGorbImage(const OnxipImageInfo& in);
// The pipeline record of an engine output made from the input page image.
OnxipImageInfo FromGorbOutput(const OnxipImageInfo& input, const gorbcrop::GorbImageInfo& out);

// Frees a block of pipeline memory when there is one and clears the
// pointer.
void FreeBlock(void** block);

// The model text the engine is given: "Vemor" for a text shorter than 4
// characters.
const char* EngineModelText(const char* model);

}  // namespace onxdc
