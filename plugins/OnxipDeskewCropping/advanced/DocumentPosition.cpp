#include "plugins/OnxipDeskewCropping/advanced/DocumentPosition.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t GetDocumentPosition(const OnxipImageInfo&, DocLine*, int32_t*, int32_t*, int32_t, double*, int32_t* count,
                            EdgeLists*) {
    if (count) *count = 0;
    return onxdc::StepUnavailable("GetDocumentPosition", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
