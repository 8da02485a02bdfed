// The body passes a page on when its parameters ask for no work and fails
// the page otherwise: this build carries no processing for the unit.
#include "plugins/OnxipDeskewCropping/units/DeskewCropDuplex.h"

#include "plugins/LeastForm/LeastForm.h"

namespace DeskewCropDuplex {

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("DeskewCropDuplex::Process", pl, page, ext);
    if (call.Is(0x2001, 0) || call.Is(0x2005, 0)) return onxip_plugin::kNothingDone;
    return call.Refuse(0x2005);
}

}  // namespace DeskewCropDuplex
