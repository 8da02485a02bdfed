#include "plugins/OnxipDeskewCropping/advanced/CropAndRotate.h"

#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

namespace advanced {

int32_t CropAndRotate(double*, double*, const OnxipImageInfo&, const DocLine*, const AdvancedCropParam&,
                      OnxipImageInfo*, double) {
    return onxdc::StepUnavailable("CropAndRotate", onxip_plugin::kUnitNotBuilt);
}

}  // namespace advanced
