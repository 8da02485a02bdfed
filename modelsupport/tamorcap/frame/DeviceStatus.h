// Device queries shared by the status exports, model identification and
// the escape interface. Each runs with the command mutex already held.
#pragma once

#include "platform/base/Types.h"

class CScanFunc;

namespace tamorcap {

// Lengths of the vendor INQUIRY page 0xF0 that the library asks for.
inline constexpr WORD kVendorPageMinimum = 100;
inline constexpr WORD kVendorPageMaximum = 144;
// Length of a vendor diagnostic's command name.
inline constexpr WORD kDiagNameLength = 16;

// Reads `length` bytes (100 to 144) of INQUIRY page 0xF0 into `page`.
// False when the command fails or the device's page (its byte 4 + 5) is
// shorter than `length`; `page` is then not to be read beyond what the
// caller checks itself (it is zeroed first, never stale).
bool ReadVendorPage(CScanFunc* scanner, WORD length, BYTE* page);

// The scanner's image memory in MB from page 0xF0 bytes 34-35; 0xFFFFFFFF
// when the page does not report it (byte 4 below 95); 0 when INQUIRY fails
// (with an event-trace report).
DWORD MemorySizeLocked(CScanFunc* scanner);

// Bit 0x20 of page 0xF0 byte 89 (image-processing option board); 0 on failure.
DWORD CheckIpc3Locked(CScanFunc* scanner);

// The 8-byte button record: a vendor READ (data type 0xA1) on models that
// list function 0x80000039, else the connection's own query. False when
// the command fails.
bool ReadButtonRecord(CScanFunc* scanner, BYTE record[8]);

}  // namespace tamorcap
