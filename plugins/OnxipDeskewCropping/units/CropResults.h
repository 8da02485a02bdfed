// How the deskew-and-crop units turn engine results into unit results; the
// duplex unit maps its GorbCrop results the same way.
#pragma once

#include <cstdint>

namespace onxdc {

// A GorbCrop result as the unit's result, with the page's crop state: -5
// (not croppable) -> crop state failed, result 1; -1 (no memory) -> 34, crop
// state unchanged; any other failure v -> crop state failed, result
// v + 2058; 0 -> 0.
int32_t MapGorbCropResult(int32_t engineResult, uint8_t* cropState);

// The unit's result to the core: 34 and anything of 16 or below pass, as
// does every result when CropErrorReport is 2; any other result becomes 1
// (the page goes on, its crop state telling the failure).
int32_t FilterCropResult(int32_t result, int32_t cropErrorReport);

}  // namespace onxdc
