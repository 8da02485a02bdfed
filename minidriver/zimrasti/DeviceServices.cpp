// What the converter uses of the calibration until it is built: the RGB
// optical adjustment is not offered yet and answers E_NOTIMPL, which the
// converter reports as a failed command.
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

HRESULT AdjustRgbOptical(CScsiConverter&) { return plat::E_NOTIMPL; }

}  // namespace zimrasti
