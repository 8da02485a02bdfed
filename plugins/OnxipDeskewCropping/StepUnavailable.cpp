/*
 * Logs the step's name and code as an error, then returns that code unchanged.
 */
#include "plugins/OnxipDeskewCropping/StepUnavailable.h"

#include "pipeline/include/OnxLog.h"

namespace onxdc {

int32_t StepUnavailable(const char* step, int32_t code) {
    OnxLog(ONXLOG_ERROR, "%s is not available in this build ec=0x%08X", step, static_cast<uint32_t>(code));
    return code;
}

}  // namespace onxdc
