// The constant tables of the OCR threshold method.
#pragma once

#include <cstdint>

namespace mondrel {

extern const uint8_t kGradationCurves[4][64];  // by quantised level, darkness 0-15
extern const uint8_t kThresholdTables[8][16];  // by local maximum, the threshold
extern const uint8_t kSmoothingOcr[1024];      // the "OCR" smoothing table
extern const uint8_t* const kSmoothingImage;   // the "IMAGE" smoothing table (1,024 bytes)

}  // namespace mondrel
