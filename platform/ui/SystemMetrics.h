// Screen measures as the GUI places its windows by them.
#pragma once

#include "platform/base/Api.h"

namespace plat {

inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;

// SM_CXFULLSCREEN / SM_CYFULLSCREEN: the width and height of the primary
// screen's area for application windows; 0 for other indexes or when there
// is no screen (no application object or platform yet).
PLAT_API int GetSystemMetrics(int index);

// SPI_GETWORKAREA: the primary screen's area outside task bars (left, top,
// right, bottom); false when there is no screen.
PLAT_API bool GetWorkArea(int* left, int* top, int* right, int* bottom);

}  // namespace plat
