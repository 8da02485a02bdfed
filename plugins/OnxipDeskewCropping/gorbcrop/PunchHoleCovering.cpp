#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleCovering.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t ScaleHolesToOutput(HoleList*, int32_t, int32_t, double) {
    return onxdc::StepUnavailable("ScaleHolesToOutput", kGorbFunctionMissing);
}

int32_t CoverPHs(WorkImage*, const HoleList&, uint32_t) {
    return onxdc::StepUnavailable("CoverPHs", kGorbFunctionMissing);
}

}  // namespace gorbcrop
