// The body passes a page on when its parameters ask for no work and fails
// the page otherwise: this build carries no processing for the unit.
#include "plugins/OnxipDeskewCropping/units/RQMXCheck.h"

#include "plugins/LeastForm/LeastForm.h"

namespace RQMXCheck {

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("RQMXCheck::Process", pl, page, ext);
    return call.Is(0x3001, 0) ? onxip_plugin::kNothingDone : call.Refuse(0x3001);
}

}  // namespace RQMXCheck
