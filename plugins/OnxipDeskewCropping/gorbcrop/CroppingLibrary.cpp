#include "plugins/OnxipDeskewCropping/gorbcrop/CroppingLibrary.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"
#include "pipeline/include/OnxipRecords.h"

namespace gorbcrop {

int32_t LoadTz4Crppr() { return onxdc::StepUnavailable("LoadTz4Crppr", ONXIP_ERR_LOAD_LIBRARY); }

int32_t GorbCrpWB_CropAll(GorbImageInfo*, const GorbImageInfo*, const GorbCropWBParam*) {
    return onxdc::StepUnavailable("GorbCrpWB_CropAll", kGorbFunctionMissing);
}

// No library is ever loaded by this build: nothing to free.
void FreeTz4Crppr() {}

}  // namespace gorbcrop
