// Drops one block of the model's drain length from the device.
//
// The support library offers no export to switch its transport's read phase
// or to read without a destination, so the block is read through the device
// strip reader into a scratch buffer of the drain length that is then freed.
#include "vazazu/scanctl/scan/PageDrain.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include <vector>

WORD DrainPageData() {
    if (!DeviceHandle) return 0;
    const DWORD length = CurrentModelRecord.DrainLength;
    std::vector<BYTE> scratch(length ? length : 1);
    DWORD delivered = 0;
    const WORD status = ReadDeviceStrip(scratch.data(), length, &delivered);
    ShowDeviceError(status, nullptr, ScanState().CurrentErrorKind, ScanState().EndOfBatch,
                    FrontSideStore.param.OutErrorMsg);
    return status;
}
