// The GorbCrop engine's two page entries besides the crops: the removal of
// punch holes in a page image in place, and the RQMX check of whether a
// page was found and cropped well. The caller holds GorbCropLock.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Covers the punch holes found along the document's edges (or the image's
// borders when the page is already cropped) in the image's own pixels. 0
// done, holes or none; -1 no memory; the document search's code (0x8104
// among others) when the document could not be found; -2 a record check.
int32_t GorbCrp_PunchHoleRemove(GorbImageInfo* image, const GorbPunchParam* param);

// 0 the page passed; 0x8002 fewer than four sides found or a folded
// corner; -5 the test could not run (also with CropErrorMode set); -1 no
// memory; -2 a record check.
int32_t GorbCrp_RQMX(const GorbImageInfo* image, const GorbRQMXParam* param);

}  // namespace gorbcrop
