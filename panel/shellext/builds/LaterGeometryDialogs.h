// The magnification ("Detail", 154) and offset ("Offset", 205) dialogs of
// the later builds, on the Device Set context's setting image. Each runs
// modally and returns its end code.
#pragma once

#include "platform/base/Types.h"

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {

INT_PTR LaterShowMagnificationDialog(plat::HWND parent);
INT_PTR LaterShowOffsetDialog(plat::HWND parent);

}  // namespace shellext
