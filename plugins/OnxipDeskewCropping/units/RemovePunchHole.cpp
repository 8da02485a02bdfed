// The body passes a page on when its parameters ask for no work and fails
// the page otherwise: this build carries no processing for the unit.
#include "plugins/OnxipDeskewCropping/units/RemovePunchHole.h"

#include "plugins/LeastForm/LeastForm.h"

namespace RemovePunchHole {

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("RemovePunchHole::Process", pl, page, ext);
    return call.Is(0x14001, 0) ? onxip_plugin::kNothingDone : call.Refuse(0x14001);
}

}  // namespace RemovePunchHole
