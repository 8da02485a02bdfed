// Reduction of a page image to its size limits, for pages that could not be
// cropped.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace onxdc {

// A limit of 0, or one not below the image's dimension, keeps that
// dimension: 1 when both are kept (nothing changes). Otherwise the record is
// replaced by one of the reduced size, its rows the first bytes of the old
// rows: in a new block (pipeline memory, the record's own stride), or, when
// none can be had, compacted inside the old block (the record then keeps the
// old address and size). 0 then.
int32_t ClampImageSize(uint32_t widthLimit, OnxipImageInfo* image, uint32_t heightLimit);

}  // namespace onxdc
