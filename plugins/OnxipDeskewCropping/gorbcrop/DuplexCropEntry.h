// The GorbCrop engine's duplex crop: the two sides of one sheet cropped with
// one common geometry. The caller holds GorbCropLock.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// inputs: front and back image; block: the two settings and the sides to
// crop; outputs: two cleared records (front, back), each filled through its
// settings' call-back. 0 both selected sides cropped; -1 no memory; -5 no
// side found, or a selected side could not be cropped; -2 a record check.
int32_t GorbCrp_DupCropAll(const SizeLimits* limits, const GorbImageInfo* const inputs[2],
                           const GorbDupCropBlock* block, GorbImageInfo outputs[2]);

}  // namespace gorbcrop
