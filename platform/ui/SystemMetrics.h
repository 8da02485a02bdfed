// Screen measures as the GUI places its windows by them.
#pragma once

#include "platform/base/Api.h"

namespace plat {

inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CXSMSIZE = 52;
inline constexpr int SM_CYSMSIZE = 53;

// SM_CXFULLSCREEN / SM_CYFULLSCREEN: the width and height of the primary
// screen's area for application windows; SM_CXSMSIZE / SM_CYSMSIZE: the size
// of a button in a small caption (the widget style's title-bar button, which
// needs the widget application). 0 for other indexes or when there is no
// screen (no application object or platform yet).
PLAT_API int GetSystemMetrics(int index);

// SPI_GETWORKAREA: the primary screen's area outside task bars (left, top,
// right, bottom); false when there is no screen.
PLAT_API bool GetWorkArea(int* left, int* top, int* right, int* bottom);

}  // namespace plat
