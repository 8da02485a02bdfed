// The GorbCrop engine's single-page crop: it finds the document's four sides
// and its skew on a work image, optionally checks index tabs and covers
// punch holes, and writes the deskewed, cropped document into an output
// image that the settings' call-back allocates. The caller holds
// GorbCropLock.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// 0 cropped; -1 out of memory; -2 a record check failed or the output record
// was not cleared; -5 the document could not be cropped (also below 50 dpi,
// with CropErrorMode set, after a second failed search, or when the crop or
// its call-back failed); or the code of a failed helper. The result record
// (may be null) receives the document's and the crop's rectangles; the
// limits (may be null) go to the call-back.
int32_t GorbCrp_CropAll2(const GorbCropParam* param, GorbCropInfo* result, const GorbImageInfo* input,
                         GorbImageInfo* output, const SizeLimits* limits);

// Writes the timings of a crop to the debugger output, one line each.
void WritePerfData(const _PRFMDATA& perf);

// Frees the sine/cosine table and, when the duplex settings were read in
// this process, writes the learned duplex gaps back.
void GorbCrpRelease();

}  // namespace gorbcrop
