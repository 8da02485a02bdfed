// The multi-image output step: the window descriptors of the multi-image
// slots after the image-output mode or the detected paper size changed, and
// the device-information read of the sheet start.
#pragma once

#include "platform/base/Types.h"

// Re-stores the edited slot and refreshes the main dialog (not for output
// mode 0x16), tells the support library the compression state on models
// that ask for it (escape 13, without a device handle), then builds the
// derived window descriptors of the multi-image slots: front primary (3) and
// back primary (5), then front secondary (4) and back secondary (6) unless
// the mode is 0x16, on a duplex-capable model reading both sides from the
// feeder; else front primary (3) and front secondary (4).
void ApplyOutputModeSettings();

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
