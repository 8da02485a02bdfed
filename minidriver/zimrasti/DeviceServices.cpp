// What the converter uses of the page transfer and calibration until those
// stages are built: a page start, an image read
// and the RGB optical adjustment are not offered yet and answer E_NOTIMPL,
// which the converter reports as a failed command.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"

#include <cstring>

namespace zimrasti {

std::string SystemDirectory() {
    // The system directory is machine state: it lives under the state root.
    return plat::StateFolder("System32");
}

std::string TuningFilePath(uint32_t modelId) {
    return plat::JoinPath(SystemDirectory(), modelId == kModelPirnoA ? "PirnoAMiniDrv.ini" : "ZimraMiniDrv.ini");
}

HRESULT StartPage(CScsiConverter&) { return plat::E_NOTIMPL; }
HRESULT ReadImage(CScsiConverter&, uint8_t*, uint32_t, uint32_t*) { return plat::E_NOTIMPL; }
HRESULT ReadPixelSize(CScsiConverter&, uint8_t*, uint32_t, uint32_t*) { return plat::E_NOTIMPL; }
void CancelPage(CScsiConverter&) {
    // No page is ever started yet, so there is none to cancel.
}
HRESULT AdjustRgbOptical(CScsiConverter&) { return plat::E_NOTIMPL; }

}  // namespace zimrasti
