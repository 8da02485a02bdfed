// The operations of the support library's scanner object that have no SC_*
// entry point: the counter reset and the counter block. DeviceHandle is
// that object; its operations are reached through the object itself.
#pragma once

#include "platform/base/Types.h"

// Resets the device's wear counters (CScanFunc::ReadWriteEEPROMBlock with
// pad, brake, separator, the ink bits, pick and commit). Non-zero when done;
// 0 without a device or when the device refused.
int ResetDeviceCounters(DWORD pad, DWORD brake, DWORD separator, DWORD inkBits, DWORD pick, DWORD commit);

// Reads `length` bytes of the device's counter block (CScanFunc::ReadCount).
// Non-zero when read; 0 without a device or when refused.
int ReadDeviceCountBlock(void* out, WORD length);
