#include "plugins/OnxipDeskewCropping/gorbcrop/WorkImage.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t GetWorkImg(const WorkImage&, WorkImage*, double*, bool* allocated) {
    if (allocated) *allocated = false;
    return onxdc::StepUnavailable("GetWorkImg", kGorbFunctionMissing);
}

int32_t ExpandBinaryImage(const WorkImage&, WorkImage*) {
    return onxdc::StepUnavailable("ExpandBinaryImage", kGorbFunctionMissing);
}

int32_t ClipOuterFrame(WorkImage*, int32_t*, const WorkImage&, const LineRecord*, int32_t*) {
    return onxdc::StepUnavailable("ClipOuterFrame", kGorbFunctionMissing);
}

int32_t CropImg(const SizeLimits*, const GorbCropParam&, const WorkImage&, GorbImageInfo*, const LineRecord*, bool,
                double) {
    return onxdc::StepUnavailable("CropImg", kGorbFunctionMissing);
}

}  // namespace gorbcrop
