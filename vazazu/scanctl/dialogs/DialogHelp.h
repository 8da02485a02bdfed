// The help entry of scanctl's application object: a help topic of the
// module's help file ("kvrtw32.chm" beside scanctl), asked for by the
// dialogs' Help buttons and F1.
#pragma once

#include "platform/base/Types.h"

namespace plat {
using HWND = struct HWND__*;
}

inline constexpr UINT kHelpContext = 1;

// Opens the topic (with kHelpContext by its context number) for the window
// `owner`; false when the help file cannot be opened.
bool ShowScanctlHelp(DWORD topic, UINT command, plat::HWND owner = nullptr);
