// The resolution setter of every slot.
#include "vazazu/scanctl/params/ScanWindowSteps.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"

#include <initializer_list>

// Splits a packed resolution and writes it to the working record, both side stores and, while the
// output mode carries a code, the multi-image slots. For example, 0x00C8012C gives X 300 and Y
// 200. If neither low resolution flag is set, the high word is dropped and Y keeps its value until
// SetYResolutionAllSlots writes it.
void SetResolutionAllSlots(DWORD resolution) {
    const WORD x = static_cast<WORD>(resolution & 0xFFFF);
    const WORD y = static_cast<WORD>(resolution >> 16);
    const bool slotMode = (GetImageOutputMode() & kOutputModeCodeMask) != 0;
    const bool yFollows = (model::ResolutionFlags() & 0x3) != 0;
    for (ImageSlotParam* r : {&WorkingParam, &BackSideStore.param, &FrontSideStore.param}) {
        r->XResolution = x;
        if (yFollows) r->YResolution = y;
    }
    if (slotMode) {
        SetMultiImageSlotsXResolution(x);
        if (yFollows) SetMultiImageSlotsYResolution(y);
    }
}


void SetYResolutionAllSlots(WORD y) {
    for (ImageSlotParam* r : {&WorkingParam, &BackSideStore.param, &FrontSideStore.param}) r->YResolution = y;
    if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) SetMultiImageSlotsYResolution(y);
}
