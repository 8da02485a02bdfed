#include "plugins/OnxipDeskewCropping/advanced/AnalysisImage.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t GetAnalyticalImage(OnxipImageInfo*, const OnxipImageInfo&, uint32_t, double* scale, bool* made) {
    if (scale) *scale = 1.0;
    if (made) *made = false;
    return onxdc::StepUnavailable("GetAnalyticalImage", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
