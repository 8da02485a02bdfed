#include "plugins/OnxipDeskewCropping/gorbcrop/TabsAndMargins.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t CheckDocumentTabs(TabCheckRequest*, const WorkImage&) {
    return onxdc::StepUnavailable("CheckDocumentTabs", kGorbFunctionMissing);
}

int32_t ApplyMargins(LineRecord*, int32_t, uint32_t, uint32_t) {
    return onxdc::StepUnavailable("ApplyMargins", kGorbFunctionMissing);
}

int32_t DescribeCropRectangle(const LineRecord*, GorbCropRect*, double) {
    return onxdc::StepUnavailable("DescribeCropRectangle", kGorbFunctionMissing);
}

}  // namespace gorbcrop
