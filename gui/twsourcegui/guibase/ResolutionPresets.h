// The resolution presets of the settings windows, shared by every window of
// the process: 150, 200, 240, 300, 400, 500, 600, 1200 and the custom
// resolution (entry 8, 0 until set).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

// Entry index 0-8; 0 for any other index.
TWSOURCEGUI_API int32_t GetPresetResolution(int32_t index);
// Stores value as the custom entry; any index but 8 is ignored.
TWSOURCEGUI_API void SetCustomResolution(int32_t index, int32_t value);
