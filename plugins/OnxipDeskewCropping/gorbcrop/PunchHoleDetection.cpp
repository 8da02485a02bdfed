#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t DetectPHs(const LineRecord*, uint32_t*, const WorkImage&, int32_t*, int32_t, int32_t, HoleList*) {
    return onxdc::StepUnavailable("DetectPHs", kGorbFunctionMissing);
}

}  // namespace gorbcrop
