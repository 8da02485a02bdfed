// The cropping-library path of pages on a white backing: the library
// Tz4Crppr beside the plug-in, bound on first use, drives the crop with the
// engine's records.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Binds the library's six entries: 0, 55 when the file cannot be loaded, 60
// when an entry is missing.
int32_t LoadTz4Crppr();
// Crops a page through the library. 0 cropped; -4 library entries missing;
// -2 parameter error; -1 no memory; -5 not croppable; or the code of a
// record check or of the output call-back.
int32_t GorbCrpWB_CropAll(GorbImageInfo* output, const GorbImageInfo* input, const GorbCropWBParam* param);
// Frees the library when it is loaded (the plug-in's tear-down).
void FreeTz4Crppr();

}  // namespace gorbcrop
