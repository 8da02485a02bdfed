// The process-wide colour theme of the settings windows: 0 "Black on Light
// gray" (the styled look), 1 "White on Black" (the platform's own look).
// Read by every control when it applies its style sheet.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

TWSOURCEGUI_API extern int ColorThemeIndex;
