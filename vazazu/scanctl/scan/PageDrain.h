// Drops one block of the model's drain length from the device.
#pragma once

#include "platform/base/Types.h"

// With an open device: reads the model's drain length from the device and
// throws it away; the status is reported through ShowDeviceError and
// returned. Without a device: 0.
WORD DrainPageData();
