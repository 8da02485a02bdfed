// Handing the loaded settings to the support library's capabilities.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;

// The answer of PublishSettingsToCaps when nothing reached the support library.
inline constexpr int kNothingPublished = 0xFFFF;

// Publishes the settings of `record` as the current capability values and
// answers the library's last result, kNothingPublished when nothing was
// handed over. Its callers do not examine the answer. Least form: capability
// publishing does not exist yet; nothing is handed over.
int PublishSettingsToCaps(int first, int second, ImageSlotParam* record);

// Resets the capabilities that hold for one session only; answers a TWRC_
// code. Least form: the resets do not exist yet; the answer is TWRC_FAILURE.
WORD ResetVolatileCapabilities();
