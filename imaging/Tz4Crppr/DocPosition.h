// Tz4GetDocPos's dispatch by detection mode: the flags of the mode, the
// edge-background level of modes 2 and 3, the flip of the image around the
// detection and the conversion of the result back to the unflipped image.
#pragma once

#include "imaging/Tz4Crppr/Tz4Crppr.h"

#include <cstdint>

namespace tz4 {

// Whether the record describes pixels the library can read: data, a size
// of at least one pixel, rows long enough and a resolution.
bool IsUsableImage(const Tz4ImageInfo& image);

// Runs the detection of settings.mode on image (turned upside down and back
// in the modes that flip). The table must be loaded.
int32_t GetDocumentPosition(Tz4ImageInfo* image, const CropSettings& settings, TZ4CRPINFO* result);

}  // namespace tz4
