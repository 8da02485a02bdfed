// The library-wide settings that the small SC_* setters store and the scan
// and window code reads. Process-wide; single words, written without a
// lock (the one the source's two threads share is atomic).
#pragma once

#include "platform/base/SharedWord.h"
#include "platform/base/Types.h"

namespace tamorcap {

struct LibrarySettings {
    // Set by the source's transfers on the application's thread and read
    // by the device reads of its read-ahead thread: an atomic word.
    SharedWord<int32_t> colorXferOrder = 1;
    WORD readPixelType = 0;
    WORD wasteReadMode = 0;
    BYTE jpegType = 0;
    int32_t eachSide = 0;
    int32_t readReverse = 0;
    BYTE hwRotation = 0;
    int32_t objPosTimeout = 0;
    int32_t connectionKind = -1;
    // Bytes of each device READ of the scan path; model identification sets
    // 65536 or 524288 by device.
    DWORD readBufferSize = 32768;
    // Set by model identification when the device can buffer pages in its
    // own memory (INQUIRY page 0xF0 byte 89 bit 3).
    int32_t cacheCapable = 0;
    // The alternative-memory switch (escape 16); read by model identification.
    int32_t alternativeMemory = 0;
};

// The one settings record of the process.
LibrarySettings& Settings();

}  // namespace tamorcap
