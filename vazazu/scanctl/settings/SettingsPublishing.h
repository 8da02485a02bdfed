// Handing the loaded settings to the support library's capabilities.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;

// Publishes the settings of `record` as the current capability values.
// Least form: capability publishing does not exist yet; nothing is handed
// over and the answer is 0 (success).
int PublishSettingsToCaps(int first, int second, ImageSlotParam* record);

// Resets the capabilities that hold for one session only. Least form: there
// are none yet; the answer is TWRC_SUCCESS (0).
WORD ResetVolatileCapabilities();
