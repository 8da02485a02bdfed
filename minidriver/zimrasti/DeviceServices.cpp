// The system directory and the tuning file of each model.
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


}  // namespace zimrasti
