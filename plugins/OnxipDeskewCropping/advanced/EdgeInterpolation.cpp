#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t InterpolateEdges(EdgeLists*, int32_t*, const OnxipImageInfo&, const DocLine*, int32_t, int32_t*) {
    return onxdc::StepUnavailable("InterpolateEdges", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
