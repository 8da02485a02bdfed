/*
 * Two plain mappings: an engine code becomes a unit result, possibly marking the page's crop
 * state, and a second step filters results for the core.
 */
#include "plugins/OnxipDeskewCropping/units/CropResults.h"

#include "pipeline/include/OnxipRecords.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace onxdc {

int32_t MapGorbCropResult(int32_t engineResult, uint8_t* cropState) {
    switch (engineResult) {
        case gorbcrop::kGorbOk: return 0;
        case gorbcrop::kGorbNotCropped: *cropState = kCropFailed; return 1;
        case gorbcrop::kGorbNoMemory: return ONXIP_ERR_NO_MEMORY;
        default: *cropState = kCropFailed; return engineResult + 2058;
    }
}

int32_t FilterCropResult(int32_t result, int32_t cropErrorReport) {
    // With a report setting of 0, 2061 becomes 1 while 34 passes.
    if (result == ONXIP_ERR_NO_MEMORY || result <= 16 || cropErrorReport == 2) return result;
    return 1;
}

}  // namespace onxdc
