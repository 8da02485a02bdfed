#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t FillTornEdges(int32_t, EdgeLists*, OnxipImageInfo*) {
    return onxdc::StepUnavailable("FillTornEdges", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
