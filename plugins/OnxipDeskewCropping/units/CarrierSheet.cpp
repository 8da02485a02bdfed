// The body passes a page on when its parameters ask for no work and fails
// the page otherwise: this build carries no processing for the unit, and
// never loads the carrier-sheet engine.
#include "plugins/OnxipDeskewCropping/units/CarrierSheet.h"

#include "plugins/LeastForm/LeastForm.h"

namespace CarrierSheet {

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("CarrierSheet::Process", pl, page, ext);
    return call.Is(0x2015, 0) ? onxip_plugin::kNothingDone : call.Refuse(0x2015);
}

}  // namespace CarrierSheet

namespace onxdc::SysDep {

// The engine is never loaded by this build: nothing to unload.
int32_t UnloadLib() { return 0; }

}  // namespace onxdc::SysDep
