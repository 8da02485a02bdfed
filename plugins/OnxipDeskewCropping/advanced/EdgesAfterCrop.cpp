#include "plugins/OnxipDeskewCropping/advanced/EdgesAfterCrop.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t TransformEdgesAfterCrop(EdgeLists*, const OnxipImageInfo&, double, double, double) {
    return onxdc::StepUnavailable("TransformEdgesAfterCrop", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
