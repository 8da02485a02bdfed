// The model group of a scanner model id, which decides the GUI's choices.
#pragma once

#include <cstdint>

#include "gui/twsourcegui/TwsourceGui.h"

namespace twsourcegui {
// 17 -> 2; 20, 27, 29 -> 1; 21-23 -> 5; 36-39 -> 4; any other id -> 3.
TWSOURCEGUI_API int32_t GetScannerFamily(uint16_t scannerId);
// The family of the connected scanner (the source's model id).
TWSOURCEGUI_API int32_t GetScannerFamily();
}  // namespace twsourcegui
