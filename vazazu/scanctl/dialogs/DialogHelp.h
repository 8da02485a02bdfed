// The help entry of scanctl's application object: a help topic of the
// module's help file ("kvrtw32.chm" beside scanctl), asked for by the
// dialogs' Help buttons and F1.
#pragma once

#include "platform/base/Types.h"

inline constexpr UINT kHelpContext = 1;

// Opens the topic; false when the help file cannot be opened.
bool ShowScanctlHelp(DWORD topic, UINT command);
