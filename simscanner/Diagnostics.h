// SEND DIAGNOSTIC / RECEIVE DIAGNOSTIC RESULTS: the vendor diagnostics by
// their 16-character names. A diagnostic's answer is kept in the device
// state until the next SEND DIAGNOSTIC and read with RECEIVE DIAGNOSTIC.
#pragma once

#include "simscanner/Device.h"

namespace simscanner {

inline constexpr uint32_t kDiagNameLength = 16;

// Runs the diagnostic whose parameter block is given (name first). False
// with the sense to report for an unknown name or malformed parameters.
bool RunDiagnostic(Device& dev, const uint8_t* block, uint32_t length, Sense& error);

}  // namespace simscanner
