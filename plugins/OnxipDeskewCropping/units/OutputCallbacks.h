// The output call-backs the deskew-and-crop units hand to the engines, and
// the size limits they enforce.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "plugins/OnxipDeskewCropping/SizeLimits.h"
#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace onxdc {

// The size limits of a page's output at the image's resolution:
// ONXIP_PAGE_PARAM_WIDTH and _LENGTH in pixels (0: no limit), replaced by
// the image's own size when useImageSize is set, each non-zero limit then
// growing by twice the sensor offset (1/100 mm). The page-size limits
// before the image-size rule go to *pageLimits when it is given.
SizeLimits ComputeSizeLimits(uint32_t page, const OnxipImageInfo& image, bool useImageSize, int32_t sensorOffset,
                             SizeLimits* pageLimits);

// A page dimension (1/100 mm) in pixels at a resolution.
uint32_t PagePixels(uint32_t page, uint32_t id, int32_t dpi);

// The advanced engine's record of a window of the paper size at the area
// origin (page parameters at the resolution), white first on a white
// backing; the paper size goes to *pageSize, which the record's call-back
// gets as its limits.
advanced::AdvancedCropParam PaperWindowParam(uint32_t page, const OnxipPageInfo& record, int32_t dpi,
                                             SizeLimits* pageSize);

}  // namespace onxdc

namespace DeskewCropping {

// The GorbCrop engine's output call-back: lowers width and height to their
// non-zero limits, then allocates stride x height bytes (stride = (width x
// bits + 7) / 8) in pipeline memory. 0, or -1 when no block can be had.
int32_t NotifyOutImgInfo(gorbcrop::GorbImageInfo* output, const onxdc::SizeLimits* limits);

}  // namespace DeskewCropping

namespace AdvancedCropping {

// The advanced engine's output call-back: lowers width and height to their
// non-zero limits and allocates the image (OnxipCommonAllocImage), not
// cleared: the engine clears the bytes it does not write. Its result.
int32_t NotifyOutImageInfo(OnxipImageInfo* output, const onxdc::SizeLimits* limits);

}  // namespace AdvancedCropping
