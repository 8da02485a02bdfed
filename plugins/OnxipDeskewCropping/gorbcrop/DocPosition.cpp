#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t GetDocPos(LineRecord*, const WorkImage&, uint32_t*, int32_t*, int32_t, double*, int32_t* count) {
    if (count) *count = 0;
    return onxdc::StepUnavailable("GetDocPos", kGorbFunctionMissing);
}

}  // namespace gorbcrop
