// Model identification: SC_InitializeScannerTable refines the model entry
// that scanctl selected from what the device reports (INQUIRY, the vendor
// page 0xF0, the firmware version, EEPROM option bytes) and makes it the
// current model. The firmware-feature test and the 600-dpi clamp of the
// escape interface live here too.
#pragma once

#include "platform/base/Types.h"

struct ScannerTableEntry;

namespace tamorcap {

// Family 12: the two feature bits that vendor page bytes 90 (bit 3) and 91
// (bit 0) set in the entry's extra feature word.
inline constexpr DWORD kFamily12FeatureByte90 = 0x10000;
inline constexpr DWORD kFamily12FeatureByte91 = 0x20000;

// The buffer mode that a memory size gives for a memory kind (1, 2 or 4);
// `current` for any other kind. The comparisons are unsigned, so a device
// that reports no size (0xFFFFFFFF) counts as very large.
WORD BufferModeForMemory(WORD memoryKind, DWORD memoryMB, DWORD optionBoard, WORD current);

// Compares two four-character firmware versions as text: <0, 0, >0.
int CompareFirmware(const char* a, const char* b);

// 1 when the device has the firmware feature of page 0xF0 byte 118 bit 7
// (after the model's firmware version test), else 0; 0 when a command
// fails or the handle is null.
int IsFirmwareFeatureSupported(void* handle);

// out[0], out[1]: 600 and 600 when the current model clamps (feature bit
// 0x20) and the resolution is 600 or more; otherwise the resolution twice.
void ClampResolution600(WORD out[2], WORD resolution);

}  // namespace tamorcap
