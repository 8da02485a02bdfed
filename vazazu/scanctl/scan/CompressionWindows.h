// The compression fields of the two window records of a scan start.
#pragma once

#include "platform/base/Types.h"

// Offsets in a window record: an 8-byte header, then the window descriptor.
inline constexpr size_t kWindowRecordHeader = 8;
inline constexpr size_t kWindowReverseImageByte = kWindowRecordHeader + 29;  // top bit: reverse image
inline constexpr size_t kWindowCompressionTypeByte = kWindowRecordHeader + 32;
inline constexpr size_t kWindowCompressionArgByte = kWindowRecordHeader + 33;
inline constexpr size_t kWindowRecordMinBytes = kWindowCompressionArgByte + 1;

// Writes the front slot's compression type and argument and the
// reverse-image bit into the front and back window records (each at least
// kWindowRecordMinBytes long). When a compression applies, *readReverse is
// consumed: it decides the reverse-image bit on models whose window takes it
// and is then set to 0.
void ApplyCompressionToWindows(DWORD* readReverse, BYTE* frontRecord, BYTE* backRecord);
