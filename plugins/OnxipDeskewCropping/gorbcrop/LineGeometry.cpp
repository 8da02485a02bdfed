#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace gorbcrop {

int32_t OrderLines(LineRecord*) { return onxdc::StepUnavailable("OrderLines", kGorbFunctionMissing); }

int32_t TranslateLines(LineRecord*, int32_t, int32_t) {
    return onxdc::StepUnavailable("TranslateLines", kGorbFunctionMissing);
}

}  // namespace gorbcrop
