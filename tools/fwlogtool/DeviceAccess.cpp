#include "tools/fwlogtool/DeviceAccess.h"

#include "tools/fwlogtool/ErrorReporter.h"

namespace fwlogtool {

// Scanner detection is not part of this build yet: no scanner is found.
int DetectScanners() {
    ShowErrorMessage(5009);
    return 0;
}

void ReleaseDeviceAccess() {}

}  // namespace fwlogtool
