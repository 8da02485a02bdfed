// The setting dialogs the 32-bit Device Set page opens: "Detail" (154,
// magnification and read start), "Offset" (205, scan offsets and vertical
// magnification) and the power-saving mode dialog (110). They edit the
// page's copy of the setting bytes and write what they change with setting
// write and commit (the power dialog sends the power-mode command).
// Controls carry their ids as object names; each returns its end code.
#pragma once

#include "platform/base/Types.h"

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext32 {

INT_PTR ShowMagnificationDialog32(plat::HWND parent);
INT_PTR ShowOffsetDialog32(plat::HWND parent);
INT_PTR ShowPowerModeDialog32(plat::HWND parent);

// The offset range of a device type in the Offset dialog: main and sub.
void OffsetRange32(WORD type, int* mainLow, int* mainHigh, int* subLow, int* subHigh);

}  // namespace shellext32
