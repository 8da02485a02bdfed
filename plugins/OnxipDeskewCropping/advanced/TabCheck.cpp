#include "plugins/OnxipDeskewCropping/advanced/TabCheck.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t CheckTabs(DocLine*, int32_t*, const OnxipImageInfo&, int32_t*, int32_t, const DocLine*, int32_t,
                  bool* tabFound) {
    if (tabFound) *tabFound = false;
    return onxdc::StepUnavailable("CheckTabs", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
