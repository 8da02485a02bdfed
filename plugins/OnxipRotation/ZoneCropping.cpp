#include "plugins/OnxipRotation/ZoneCropping.h"

#include "plugins/LeastForm/LeastForm.h"

namespace zone_cropping {

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("ZoneCropping::Process", pl, page, ext);
    return call.In(0x25001, 1, 2) ? call.Refuse(0x25001) : onxip_plugin::kNothingDone;
}

}  // namespace zone_cropping
