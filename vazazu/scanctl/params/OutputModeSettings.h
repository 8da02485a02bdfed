// The multi-image output step: the window descriptors of the multi-image
// slots after the image-output mode or the detected paper size changed, and
// the device-information read of the sheet start.
#pragma once

#include "platform/base/Types.h"

// The multi-image output step, ApplyOutputModeSettings, is declared with
// the window descriptors.
#include "vazazu/scanctl/params/WindowDescriptor.h"

// Reads the device information block (escape 0x2860, 32 bytes) for the read
// kind (0 bilevel, 2 gray, 5 colour) into DeviceInfoBlock(); the escape's
// status, which the sheet start does not test.
WORD ReadDeviceInfoEscape(WORD kind);

// The last device information block and the kind it was read for.
struct DeviceInfoRecord {
    WORD kind = 0xFFFF;  // 0xFFFF: not read yet
    BYTE block[32] = {};
};
DeviceInfoRecord& DeviceInfoBlock();
