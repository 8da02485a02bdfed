// The checks every GorbCrop entry makes on its records before any work
// (0, or -2 on any breach), and the conversions between an image record and
// the engine's work form.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

int32_t CheckImageRecord(const GorbImageInfo* image);
// Crop settings: the fields, the LUT set and the four margins.
int32_t CheckCropSettings(const GorbCropParam* param);
int32_t CheckPunchHoleSettings(const GorbPunchParam* param);
int32_t CheckRqmxSettings(const GorbRQMXParam* param);
// A LUT set for a LUT kind: kind 3 needs range 256 and count 256 or 1024;
// kind 0x83 also format 0 or 16; no set or any other kind: -2.
int32_t CheckToneBlock(uint8_t kind, const uint8_t* set);
// True when the first count bytes of a record are zero.
bool IsCleared(const void* record, size_t count);
// Removes the trailing spaces of a text field of at most length characters
// (it ends at its first zero or at length), writing zeros over them; false
// only for a missing text.
bool TrimTrailingSpaces(char* text, size_t length);

// The duplex crop: both images valid, the two settings equal in all but
// their model, call-back and LUT, the side selection at most 2, both
// settings valid, and both output records cleared (all but the last byte of
// the pair).
int32_t CheckDuplexCall(const GorbImageInfo* const images[2], const GorbDupCropBlock* settings,
                        const GorbImageInfo* outputs);
// The cropping-library path: image valid; settings with a size, side at most
// 2, sensor offset at least -1 and a call-back; output record cleared.
int32_t CheckLibraryCall(const GorbImageInfo* image, const GorbCropWBParam* settings, const GorbImageInfo* output);

// Work form of an image record: data, depth, size, stride, resolutions, the
// colour-order flag (channel order 6 of a colour image) and the clip box of
// the whole image.
void ToWorkForm(WorkImage* work, const GorbImageInfo& image);
// Image record of a work form: size, depth, colour kind and channel order,
// size, stride and resolutions; the data pointer and the white-is-zero flag
// stay as they were.
void FromWorkForm(GorbImageInfo* image, const WorkImage& work);

}  // namespace gorbcrop
