// The JPEG level code of a quality percent.
#include "vazazu/scanctl/params/JpegLevel.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"

// Turns a quality percent into a level and picks the compression code for the device. A
// DownloadQTable of 1-3 fixes both; otherwise JpegSampleRate picks the code, and one the model's
// capabilities lack falls back to 129.
WORD LevelFromPercent(WORD percent) {
    if (percent <= 40) return 1;
    if (percent > 90) return 7;
    // Here percent is 41-90, so the integer division moves in steps of ten: 50 gives 1 + 19 / 10 =
    // 2, and 51 gives 3.
    return static_cast<WORD>(1 + (percent - 31) / 10);
}

void MapPercentToLevelCode(WORD percent, WORD* codeOut, WORD* levelOut, int send) {
    WORD level = LevelFromPercent(percent);
    WORD code = 129;
    const WORD caps = model::Row().CompressionCaps;
    switch (WorkingParamEx.DownloadQTable) {
    case 1: level = 8; code = 130; break;
    case 2: level = 8; code = 129; break;
    case 3: level = 8; code = 131; break;
    default:
        switch (WorkingParamEx.JpegSampleRate) {
        case 1: code = (caps & 0x80) != 0 ? 130 : 129; break;
        // The model record carries no per-level code table: sample rate 2
        // takes the plain code.
        case 2: code = 129; break;
        case 3: code = (caps & 0x100) != 0 ? 131 : 129; break;
        default: code = 129; break;
        }
    }
    if (codeOut) *codeOut = code;
    if (levelOut) *levelOut = level;
    if (send) supportlib::SC_SetEachSide(DeviceHandle, static_cast<int>(code));
}
