// Device access of the collector: finding the connected scanners.
#pragma once

namespace fwlogtool {

// Finds the connected scanners. Returns 1 when at least one was found, else
// 0 after an error box.
int DetectScanners();

// Releases every device-access object at exit.
void ReleaseDeviceAccess();

}  // namespace fwlogtool
