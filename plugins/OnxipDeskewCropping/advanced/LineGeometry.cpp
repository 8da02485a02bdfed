#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

#include <limits>

namespace advanced {

double DistanceToDocLine(const DocLine&, double, double) {
    onxdc::StepUnavailable("DistanceToDocLine", onxip_plugin::kUnitNotBuilt);
    return std::numeric_limits<double>::quiet_NaN();
}

int32_t MakeRectangle(DocLine*, bool) { return onxdc::StepUnavailable("MakeRectangle", onxip_plugin::kUnitNotBuilt); }

int32_t MoveSidesByMargins(DocLine*, const int32_t*, int32_t) {
    return onxdc::StepUnavailable("MoveSidesByMargins", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
