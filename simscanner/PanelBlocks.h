// The operation panel's setting blocks as the device hands them out and
// takes them back: the settings block ("GET/PUT Xqp SET ..."), its form
// through the pass-through ("TPS THROUGH     ") and the stored multifeed
// patterns ("GET/PUT QMFS PTN ...").
//
// Settings block (length kXqpSettingsLength after its 4-byte length record):
// the device's product identification (16 bytes, blank-padded), then the
// setting memory from kXqpFirstByte to kXqpEndByte. A block of another
// product or of another length is refused (store answer 0x80) and nothing
// is changed.
//
// Multifeed patterns (length kQmfsLength after the record): the setting
// memory from kQmfsFirstByte; bytes 46-47 of the data hold the number of
// stored patterns (big-endian).
#pragma once

#include "simscanner/Device.h"

namespace simscanner {

inline constexpr uint32_t kXqpFirstByte = 64;
inline constexpr uint32_t kXqpEndByte = 512;
inline constexpr uint32_t kXqpSettingsLength = 16 + (kXqpEndByte - kXqpFirstByte);
inline constexpr uint32_t kQmfsFirstByte = 768;
inline constexpr uint32_t kQmfsLength = 100;

// Runs one of the block diagnostics; `handled` false for any other name.
bool RunPanelBlockDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled);

}  // namespace simscanner
