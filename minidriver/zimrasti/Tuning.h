// The service and adjustment values of the per-model tuning file. Nothing
// writes the file; without it every value keeps the default given here.
#pragma once

#include <cstdint>

namespace zimrasti {

struct DeviceScanningWidths {
    int32_t c600Ac = 2848, c300Ac = 2400, g600Ac = 864, g300Ac = 480;
    int32_t c600Bp = 2848, c300Bp = 2400, c200Bp = 2752, c150Bp = 3520, g600Bp = 1040, g300Bp = 480;
};

struct TuningValues {
    // Dumps: the prefix with the model code appended ("" = off) and the dump value.
    char dumpPrefix[256] = {};
    int32_t dumpValue = 0;
    int32_t dumpExecImg = 0, agcGainImg = 0, rgbOptImg = 0, eeprom256AllCopy = 0;
    int32_t readRetryNum = 0, scanWaitTime = 0, scanDmaLine = 0;
    int32_t pellet300 = 0, pellet600 = 0;
    int32_t noneIrozure = 0, noneShading = 0, noneLut = 0, motorOff = 0, zebra = 0;
    int32_t whiteLevelMode = 0, whiteLevel[3] = {100, 100, 100};
    int32_t gainValueMode = 0, gainValueLow = 176;
    int32_t manualAgcMode = 0, manualAgc[6] = {};  // offsets R, G, B, gains R, G, B
    int32_t tgtValueMode = 0, tgtValue[3] = {20480, 25600, 25600};
    int32_t remapTblCopyMode = 0;
    int32_t bpGrayFromColor = 5, bpGrayOver300dpi = 0, bpGrayFrom600dpiGray = 1;
    DeviceScanningWidths widths;
    int32_t zebraLineStart = -1;  // 0..3, or -1 automatic
    int32_t useRfid = 0;
    int32_t noneOffsetAndMagnification = 0;
    int32_t pageNumber = 0;
};

// Parses a [DUMPData] File value: the prefix (model code appended) and the
// dump value (number + 1 when the number is above 0, else 1); an empty value
// turns dumps off.
void ParseDumpFile(const char* value, const char* modelCode, TuningValues& t);

}  // namespace zimrasti
