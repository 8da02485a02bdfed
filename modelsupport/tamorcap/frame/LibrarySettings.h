// The library-wide settings that the small SC_* setters store and the scan
// and window code reads. Process-wide; single aligned words, written
// without a lock.
#pragma once

#include "platform/base/Types.h"

namespace tamorcap {

struct LibrarySettings {
    int32_t colorXferOrder = 1;
    WORD readPixelType = 0;
    WORD wasteReadMode = 0;
    BYTE jpegType = 0;
    int32_t eachSide = 0;
    int32_t readReverse = 0;
    BYTE hwRotation = 0;
    int32_t objPosTimeout = 0;
    int32_t connectionKind = -1;
};

// The one settings record of the process.
LibrarySettings& Settings();

}  // namespace tamorcap
