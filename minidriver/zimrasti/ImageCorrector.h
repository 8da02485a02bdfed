// CImageCorrector: turns the raw lines of the page buffer into the lines the
// window asks for.
#pragma once

#include "minidriver/zimrasti/ScanSetup.h"

#include <cstdint>

namespace zimrasti {

class CImageCorrector {
public:
    // Corrects target.lines lines from target.top into `out` (target
    // bytesPerLine apart): 0 done, 1 the last piece of a whole-page
    // correction, -1 too few raw lines yet, -2 out of memory, -3 a null argument.
    int CorrectLines(const uint8_t* raw, const ScanImageDesc* rawDesc, const ImageCorrectionParams* params,
                     uint8_t* out, uint32_t outSize, const ScanImageDesc* target);
    // Loads the deskew-and-crop filter; false when it cannot be loaded.
    bool LoadDnCFilter();
    // Reduces a block of raw lines in place; the number of lines kept.
    uint32_t AverageLines(uint8_t* lines, uint32_t count, uint32_t bytesPerLine);
    // Frees the stored page of the whole-page path.
    void ReleasePage() {}
    void ResetPage() {}

    uint32_t modelId = 0;
    int busPowered = 0;
    uint32_t totalRawLines = 0;
    int32_t downConvert = 0;
    int32_t grayFromColor = 0;
    int32_t noColorShift = 0;
    uint8_t filterLevel = 0;
    uint8_t polarity = 0;
    bool dncLoaded = false;
};

}  // namespace zimrasti
